#include "logger/download/DownloadResume.h"

#include "wire/WireFormats.h"
#include "logger/HeaderMap.h"
#include "logger/LoggerHeader.h"
#include "logger/download/DownloadFiles.h"
#include "logger/download/DownloadRebuild.h"
#include "logger/download/RawText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The header lines come first; the serial number's line among them.
constexpr qint64 HeaderBytesAtMost = 64 * 1024;

QString dateText(const QDateTime &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QStringLiteral("none");
}

// The serial number a RAW file's header line holds ("c0200#" and its data),
// read from the file's start only, so that files of other loggers cost little.
QString serialOf(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    const HeaderFieldSpec &serial = HeaderMap::spec(HeaderField::SerialNumber);
    const QByteArray prefix = 'c' + fnHex4(serial.address).toLatin1() + '#';
    const QByteArray start = '\n' + file.read(HeaderBytesAtMost);
    const qsizetype line = start.indexOf('\n' + prefix);
    if (line < 0)
        return QString();
    const qsizetype end = start.indexOf('\n', line + 1);
    const QString written = QString::fromUtf8(start.mid(line + 1, end < 0 ? -1 : end - line - 1)).trimmed();
    return RawText::reply(written, RawDownloadFile::HeaderLineLength).mid(prefix.size() + serial.offset, serial.width);
}

// The logger records its last download to the minute: a download made in
// that minute or before it is older, and so is the download a finished
// resume took its place of.
bool notAfter(const QDateTime &download, const QDateTime &lastDownload)
{
    const QDateTime minute(download.date(), QTime(download.time().hour(), download.time().minute()));
    return minute <= lastDownload;
}
} // namespace

// The newest download of this logger that ended early and kept its RAW
// file, unless the logger recorded a complete download after it (a download
// afresh then took its place). Every file of this logger is looked at.
std::optional<DownloadResume::Candidate> DownloadResume::find(const QString &folder, const LoggerHeader &header,
                                                              quint32 pointer)
{
    const QDir dir(folder);
    const QDateTime lastDownload =
        QDateTime::fromString(header.lastDownloadTime.trimmed(), QStringLiteral("yyyy/MM/dd hh:mm"));
    const QFileInfoList files =
        dir.entryInfoList({u'*' + DownloadFiles::AbortedSuffix + QStringLiteral(".RAW")}, QDir::Files, QDir::Time);
    for (const QFileInfo &file : files) {
        if (serialOf(file.absoluteFilePath()) != header.serialNumber)
            continue;
        Candidate candidate{file.absoluteFilePath(), RawDownloadFile::read(file.absoluteFilePath()), QString()};
        if (!candidate.raw.refusal.isEmpty()
            || DownloadRebuild::header(candidate.raw).serialNumber != header.serialNumber)
            continue;
        if (lastDownload.isValid() && notAfter(candidate.raw.downloadTime, lastDownload))
            return std::nullopt;
        candidate.refusal = mismatch(candidate.raw, header, pointer);
        if (candidate.refusal.isEmpty() && candidate.raw.dataLines.isEmpty())
            candidate.refusal = QStringLiteral("its RAW file holds no data line.");
        return candidate;
    }
    return std::nullopt;
}

QString DownloadResume::mismatch(const RawDownloadFile &raw, const LoggerHeader &header, quint32 pointer)
{
    const LoggerHeader saved = DownloadRebuild::header(raw);
    if (saved.serialNumber != header.serialNumber)
        return QStringLiteral("it is of logger %1, not of logger %2.").arg(saved.serialNumber, header.serialNumber);
    if (saved.initDate != header.initDate || saved.totalInits != header.totalInits)
        return QStringLiteral("the logger was initialized again since (that test: %1, this test: %2).")
            .arg(dateText(saved.initDate), dateText(header.initDate));
    if (raw.live.active.pointer.value != pointer)
        return QStringLiteral("the logger's memory pointer moved since (then %1, now %2).")
            .arg(raw.live.active.pointer.value)
            .arg(pointer);
    return QString();
}

QString DownloadResume::note(const Candidate &candidate)
{
    return QStringLiteral("Resumed from file: %1 at address %2 (%3 lines taken from it).")
        .arg(QDir::toNativeSeparators(candidate.rawPath), fnHex6(qint32(candidate.address())))
        .arg(candidate.raw.dataLines.size());
}
