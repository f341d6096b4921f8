/*
 * Turns a download's inputs into the JSON object saved beside its files. build() gathers the
 * sections from private helpers, each of which maps one input struct to an object or array. The
 * time-zone section comes from a TestZones built from the header's initialization zone and the
 * PC's offset, and test() builds the same TestZones again to get the clock its dates are read in.
 * times() runs on its own, and its result comes back in through Inputs::times. fileList() reads
 * every listed file to hash it, so those files should be written and closed before it runs.
 */
#include "logger/download/DownloadMetadata.h"

#include "logger/LoggerHeader.h"
#include "logger/download/FixedOffsetTime.h"
#include "logger/download/TestZones.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Empty text becomes JSON null rather than an empty string, so a date whose readingText or isoText
// comes back empty is written as "startDate": null.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonArray lines(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

} // namespace

// QJsonObject keeps its keys sorted, so the saved object lists its sections alphabetically, not in
// the order written here.
QJsonObject DownloadMetadata::build(const Inputs &in)
{
    // The zones are serialized with the header's zone and the download's present offset in hours;
    // test() builds its own copy to date its fields.
    const TestZones zones = TestZones::of(in.header.initTimeZone, in.block.pcUtcOffsetSeconds);
    return QJsonObject{
        {"format", "datalogger-download"},
        {"formatVersion", 2},
        {"program", QStringLiteral(DATALOGGER_VERSION)},
        {"logger", logger(in.header)},
        {"test", test(in)},
        {"channels", channels(in.columns)},
        {"timeZones", zones.json(in.header.initTimeZone, in.block.presentOffsetHours)},
        {"times", in.times},
        {"capture",
         QJsonObject{{"eventLines", lines(in.capture.eventLines)},
                     {"statusByte", in.capture.statusByte},
                     {"statusText", in.capture.statusText},
                     {"firstScanNote", in.capture.firstScanNote},
                     {"csvEventLines", lines(in.capture.csvEventLines)},
                     {"statusLine", in.capture.statusLine}}},
        {"download", download(in.download)},
        {"files", fileList(in.files)},
    };
}

// The computed case is checked first, so when both counts are positive only that explanation is
// written. When both are zero the reason stays empty and is written as null. For example, computed
// 0, untimed 12 and firstScan 340 give the untimed text naming scan 340 and the status byte text.
QJsonObject DownloadMetadata::times(const Times &t, const QString &statusByte)
{
    QString reason;
    if (t.computed > 0)
        reason = QStringLiteral("The logger noted a status event before scan %1; the spreadsheet file leaves the "
                                "times of the scans from there on empty. The status byte at download (%2) shows "
                                "no supply low, stop, pause or time-base error, which could change the scan "
                                "timing, so their times are worked out from the start and the scan period and "
                                "marked in the time_computed column.")
                     .arg(t.firstScan)
                     .arg(statusByte);
    else if (t.untimed > 0)
        reason = QStringLiteral("The logger noted a status event before scan %1 and the status byte at download "
                                "(%2) shows a supply low, stop, pause or time-base error, which may have changed "
                                "the scan timing: the scans from there on carry no time.")
                     .arg(t.firstScan)
                     .arg(statusByte);
    // A firstScan of zero or less means no scan lacked its logged time, and it is written as null.
    return QJsonObject{
        {"computedScans", t.computed},
        {"untimedScans", t.untimed},
        {"firstScanWithoutLoggedTime", t.firstScan > 0 ? QJsonValue(t.firstScan) : QJsonValue()},
        {"reason", reason.isEmpty() ? QJsonValue() : QJsonValue(reason)},
    };
}

// Each text field is trimmed of surrounding white space. memoryInstalled is cast to qint64 so that
// QJsonValue takes it as a number.
QJsonObject DownloadMetadata::logger(const LoggerHeader &h)
{
    return QJsonObject{
        {"serialNumber", h.serialNumber.trimmed()},
        {"model", h.modelVersion.trimmed()},
        {"factoryId", h.factoryId.trimmed()},
        {"firmwareVersion", h.firmwareVersion.trimmed()},
        {"headerVersion", h.headerVersion.trimmed()},
        {"memoryInstalled", qint64(h.memoryInstalled)},
        {"installedChannels", h.installedChannels},
    };
}

QJsonObject DownloadMetadata::test(const Inputs &in)
{
    const LoggerHeader &h = in.header;
    // The init, start and stop dates are all rendered by one fixed-offset clock: the stated zone
    // of the test's zones, given the start date.
    const FixedOffsetTime clock(TestZones::of(h.initTimeZone, in.block.pcUtcOffsetSeconds).stated(), h.startDate);
    QJsonArray columns;
    // Only the active column indices are listed. extrasBeside() in the rebuild reads this array
    // back to restore the selection.
    for (int column : in.block.columns.activeList())
        columns.append(column);
    return QJsonObject{
        {"initializedBy", h.initializedBy.trimmed()},
        {"initDate", textOrNull(clock.readingText(h.initDate))},
        {"startDate", textOrNull(clock.readingText(h.startDate))},
        {"stopDate", textOrNull(clock.readingText(h.stopDate))},
        {"scanPeriodSeconds", qint64(h.scanPeriod)},
        {"waitSeconds", qint64(h.waitTime)},
        {"scanCount", qint64(h.scanCount)},
        {"activeChannels", h.activeChannelCount},
        {"monitorChannel", in.block.columns.hasMonitor() ? in.block.columns.monitorChannel : 0},
        {"channelConfig", in.capture.channelConfig},
        {"columns", columns},
        {"description", h.description.trimmed()},
    };
}

// One object per tidy column, in the given order. Slope and offset are written as their text
// forms, not as numbers.
QJsonArray DownloadMetadata::channels(const QList<TidyColumn> &columns)
{
    QJsonArray array;
    for (const TidyColumn &c : columns) {
        array.append(QJsonObject{
            {"column", c.column},
            {"tag", c.tag},
            {"channel", c.channel},
            {"location", c.location},
            {"model", c.model},
            {"serial", c.serial},
            {"units", c.units},
            {"slope", c.slopeText},
            {"offset", c.offsetText},
            {"calDue", c.calDue},
        });
    }
    return array;
}

QJsonObject DownloadMetadata::download(const Download &d)
{
    // resumedFrom is null unless a RAW file was taken up again; in that case it pairs that file's
    // name with the address it gave up to.
    return QJsonObject{
        {"started", textOrNull(FixedOffsetTime::isoText(d.started))},
        {"ended", textOrNull(FixedOffsetTime::isoText(d.ended))},
        {"outcome", d.outcome},
        {"addressReached", d.addressReached},
        {"endAddress", d.endAddress},
        {"scans", d.scans},
        {"events", d.events},
        {"resumedFrom", d.resumedFrom.isEmpty()
                            ? QJsonValue()
                            : QJsonValue(QJsonObject{{"file", d.resumedFrom}, {"address", d.resumedAddress}})},
    };
}

// Each path is stat'd and then read in full for its hash. A file that cannot be found or opened
// still gets an entry, with size 0 from QFileInfo and an empty sha256.
QJsonArray DownloadMetadata::fileList(const QStringList &paths)
{
    QJsonArray array;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        array.append(QJsonObject{
            {"name", info.fileName()},
            {"bytes", info.size()},
            {"sha256", sha256(path)},
        });
    }
    return array;
}

QString DownloadMetadata::sha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData(QIODevice*) reads the file to its end. A failed open or read returns an empty string
    // rather than a hash of part of the file.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    // toHex gives 64 lower-case hexadecimal digits for the 32-byte SHA-256 result.
    return QString::fromLatin1(hash.result().toHex());
}
