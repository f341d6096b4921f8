#include "logger/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// A FIFO or a device never ends and a huge file is no file of ours: only a
// regular file is opened, and one byte past the limit is enough to refuse it.
std::optional<QByteArray> WholeFile::read(const QString &path, qint64 maxBytes, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("File not found.");
        return std::nullopt;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("%1 is not a regular file.").arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes, more than any file of this kind holds.")
                     .arg(path)
                     .arg(maxBytes);
        return std::nullopt;
    }
    return bytes;
}

bool WholeFile::write(const QString &path, const QByteArray &bytes, QString *error, Mode mode)
{
    if (mode == Mode::NewOnly) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.write(bytes) == bytes.size() && file.flush())
                return true;
            *error = file.errorString();
            file.remove();
            return false;
        }
        *error = file.errorString();
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}
