/*
 * Reads the logger's whole header through a HeaderLineWriter and saves it as a header data file
 * under a name in the data folder that no file holds yet. readWholeHeader stops at the first line
 * it cannot read and shows a box. writeFile hands the text to WholeFile and reports any failure in
 * a box. keep chains the two, writing with NewOnly so a backup never lands on an existing file.
 */
#include "logger/HeaderBackup.h"

#include "wire/WireFormats.h"
#include "logger/HeaderLineWriter.h"
#include "logger/LoggerConnection.h"
#include "logger/WholeFile.h"
#include "logger/download/SafeFileName.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

HeaderBackup::HeaderBackup(const Parts &parts) : m_p(parts)
{
}

// The serial number is the logger's text: made safe, it can neither leave
// the folder nor name a file elsewhere, and a name in use gets a counter.
QString HeaderBackup::proposedPath(const QString &kind) const
{
    const QDir folder(m_p.dataFolder());
    const QString stem = SafeFileName::part(m_p.connection.header.serialNumber.trimmed()) + u'-'
        + m_p.now().toString(QStringLiteral("yyyyMMdd-hhmmss")) + u' ' + kind;
    QString path = folder.filePath(stem + QStringLiteral(".txt"));
    // The counter starts at 2 and is padded to three digits, so the names tried are "stem.txt",
    // then "stem 002.txt", "stem 003.txt"; the loop ends at the first free name.
    for (int counter = 2; QFileInfo::exists(path); ++counter)
        path = folder.filePath(stem + QStringLiteral(" %1.txt").arg(counter, 3, 10, QChar(u'0')));
    return path;
}

std::optional<QList<HeaderDataFile::Record>> HeaderBackup::readWholeHeader()
{
    LoggerConnection &c = m_p.connection;
    HeaderLineWriter reader(c.transport, c.state);
    // Clears any earlier gave-up or interrupted state before the first read.
    reader.begin();
    QList<HeaderDataFile::Record> records;
    for (int address : HeaderDataFile::addresses()) {
        const std::optional<QString> data =
            address < HeaderDataFile::HexLinesEnd ? reader.readHex(address) : reader.readText(address);
        // Once a read fails the writer has given up, and every later read would fail too, so
        // stopping here loses nothing.
        if (!data) {
            m_p.dialogs.Message_Box(QStringLiteral("Line ") + fnHex4(address)
                                        + QStringLiteral(" could not be read from the logger, so no header file was written."),
                                    int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Header Not Saved"));
            return std::nullopt;
        }
        records << HeaderDataFile::Record{address, *data};
    }
    return records;
}

bool HeaderBackup::writeFile(const QString &path, const QList<HeaderDataFile::Record> &records,
                             WholeFile::Mode mode)
{
    QString error;
    if (WholeFile::write(path, HeaderDataFile::text(records), &error, mode))
        return true;
    m_p.dialogs.Message_Box(path + QStringLiteral("\r\n") + error, int(Dialogs::OkOnly) | Dialogs::Exclamation,
                            QStringLiteral("Header Not Saved"));
    return false;
}

std::optional<QString> HeaderBackup::keep()
{
    // The header is read before the path is proposed, so the time in the name is taken after the
    // read; a failed read still proposes a path but writes nothing.
    const std::optional<QList<HeaderDataFile::Record>> records = readWholeHeader();
    const QString path = proposedPath(QStringLiteral("HEADER BACKUP"));
    if (!records || !writeFile(path, *records, WholeFile::Mode::NewOnly))
        return std::nullopt;
    return path;
}
