/*
 * Builds a status report of the connected logger as nested JSON, from three sources: its header,
 * the values the event capture read and the decoded status byte. The result has identity, test,
 * memory, battery, status and download sections. Each date goes through one LoggerClock. Its
 * FixedOffsetTime comes from the header's initialization time zone, resolved against the PC's UTC
 * offset at the test's start date. text() reads only the finished object, never the connection,
 * and lays it out as fixed-width lines for a person.
 */
#include "cli/StatusReport.h"

#include "logger/LoggerConnection.h"
#include "logger/download/FixedOffsetTime.h"
#include "logger/download/TestZones.h"
#include "platform/GmtDelta.h"
#include "platform/StartupSettings.h"

#include <QJsonArray>

namespace {

// A date of the logger's clock, with the offset of its zone when that is
// known (TestZones); without one when it is not.
struct LoggerClock
{
    // Shared by operator() and by test(), which also asks it whether the zone offset is known and
    // for its text.
    FixedOffsetTime clock;

    QJsonValue operator()(const QDateTime &date) const
    {
        // An invalid date, such as one the logger never set, becomes JSON null rather than an
        // empty or bogus reading text.
        return date.isValid() ? QJsonValue(clock.readingText(date)) : QJsonValue();
    }
};

// A text field the logger never filled (erased memory reads as 'x' or
// blanks) is no value.
QJsonValue filledText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Null when nothing is left after trimming, or when every character is 'x': "xxxx" has four x
    // in four characters and is null, while "x1x" keeps its value.
    if (trimmed.isEmpty() || trimmed.count(u'x') == trimmed.size())
        return QJsonValue();
    return trimmed;
}

QJsonObject flags(const StatusByteState &s)
{
    // One status bit means two things, told apart by stoppedOrPaused, so it is split into two
    // flags that are never both true; with stopOrTimeBase clear both are false.
    return QJsonObject{
        {"supplyLow", s.supplyLow},
        {"batteryLow", s.batteryLow},
        {"stoppedOrPaused", s.stopOrTimeBase && s.stoppedOrPaused},
        {"timeBaseError", s.stopOrTimeBase && !s.stoppedOrPaused},
        {"eepromInvalid", s.eepromInvalid},
        {"loggingActive", s.loggingActive},
        {"memoryFull", s.memoryFull},
        {"loggingDone", s.loggingDone},
        {"dumpOn", s.dumpOn},
    };
}

QJsonObject identity(const LoggerHeader &h)
{
    return QJsonObject{
        {"serialNumber", h.serialNumber.trimmed()},
        {"model", h.modelVersion.trimmed()},
        {"firmwareVersion", h.firmwareVersion.trimmed()},
        {"headerVersion", h.headerVersion.trimmed()},
        {"installedChannels", h.installedChannels},
        {"memoryBytes", qint64(h.memoryInstalled)},
        {"clientInfo", h.clientInfo.trimmed()},
    };
}

QJsonObject test(LoggerConnection &c, const LoggerClock &dateValue)
{
    const LoggerHeader &h = c.header;
    // The channel layout comes from the captured channel configuration, not the header;
    // active[0..7] stands for channels 1..8, so active[0] and active[2] set give the list [1,3].
    const DownloadColumns columns = DownloadColumns::fromChannelConfig(c.capture.values().channelConfig);
    QJsonArray channels;
    for (int channel = 1; channel <= 8; ++channel)
        if (columns.active[channel - 1])
            channels.append(channel);
    return QJsonObject{
        {"logging", c.statusByte.loggingActive()},
        {"description", h.description.trimmed()},
        {"initializedBy", h.initializedBy.trimmed()},
        {"periodSeconds", qint64(h.scanPeriod)},
        {"waitSeconds", qint64(h.waitTime)},
        {"scanCount", qint64(h.scanCount)},
        {"channels", channels},
        {"monitorChannel", columns.monitorChannel},
        {"initialized", dateValue(h.initDate)},
        {"start", dateValue(h.startDate)},
        {"stop", dateValue(h.stopDate)},
        {"timeZone", h.initTimeZone.trimmed()},
        {"utcOffset", dateValue.clock.offsetKnown() ? QJsonValue(dateValue.clock.offsetText()) : QJsonValue()},
    };
}

QJsonObject memory(LoggerConnection &c)
{
    // Used memory is the capture's active pointer, a byte count compared with the header's
    // installed size.
    const qint64 used = c.capture.values().active.pointer.value;
    const qint64 installed = c.header.memoryInstalled;
    return QJsonObject{
        {"usedBytes", used},
        {"installedBytes", installed},
        {"usedPercent", installed > 0 ? qRound(double(used) * 1000.0 / double(installed)) / 10.0 : 0.0},
    };
}

// The battery limit is typed on the factory page: a run without windows has
// none, and says so with null.
QJsonValue batteryLimit(LoggerConnection &c)
{
    const double limit = c.headerReader.batteryLimits().limit;
    // A limit of zero or below counts as not entered.
    return limit > 0 ? QJsonValue(limit) : QJsonValue();
}

} // namespace

QJsonObject StatusReport::build(LoggerConnection &c, const QString &device, SettingsStore &settings)
{
    const LoggerHeader &h = c.header;
    // The PC's UTC offset at the test's start date, as the startup settings give it. TestZones
    // then pairs it with the zone name the logger was initialized with.
    const int pcOffset = GmtDelta::utcOffsetAt(StartupSettings(settings), h.startDate);
    const LoggerClock dateValue{FixedOffsetTime(TestZones::of(h.initTimeZone, pcOffset).stated(), h.startDate)};
    const StatusByteState &decoded = c.statusByte.decoded();
    // What the main window's alert label shows.
    const QString alerts = decoded.alertShown ? decoded.alertText.trimmed() : QString();
    // The logger counts as downloaded only when its last-download time holds real text. Time and
    // file both pass through filledText, so the file can still be null when only the time was
    // filled.
    const bool downloaded = filledText(h.lastDownloadTime).isString();
    return QJsonObject{
        {"device", device},
        {"logger", identity(h)},
        {"test", test(c, dateValue)},
        {"memory", memory(c)},
        {"battery", QJsonObject{{"installed", dateValue(h.batteryDate)},
                                {"initializationsSince", qint64(h.batteryInits)},
                                {"limitVolts", batteryLimit(c)}}},
        {"status", QJsonObject{{"byte", c.statusByte.statusText()},
                               {"alerts", alerts},
                               {"flags", flags(decoded)}}},
        {"download", QJsonObject{{"downloaded", downloaded},
                                 {"time", downloaded ? filledText(h.lastDownloadTime) : QJsonValue()},
                                 {"file", downloaded ? filledText(h.lastDownloadFile) : QJsonValue()}}},
    };
}

QString StatusReport::text(const QJsonObject &r)
{
    // A missing key gives an empty object, and toString or toInteger on it gives an empty text or
    // 0. text() therefore never fails on a shorter object; it just prints blanks.
    const QJsonObject logger = r["logger"].toObject();
    const QJsonObject test = r["test"].toObject();
    const QJsonObject memory = r["memory"].toObject();
    const QJsonObject battery = r["battery"].toObject();
    const QJsonObject status = r["status"].toObject();
    const QJsonObject download = r["download"].toObject();
    QStringList channels;
    for (const QJsonValue &v : test["channels"].toArray())
        channels << QString::number(v.toInt());
    QStringList lines{
        QStringLiteral("Device:        %1").arg(r["device"].toString()),
        QStringLiteral("Logger:        %1  model %2  firmware %3  header %4")
            .arg(logger["serialNumber"].toString(), logger["model"].toString(),
                 logger["firmwareVersion"].toString(), logger["headerVersion"].toString()),
        QStringLiteral("Test:          %1  (%2)")
            .arg(test["logging"].toBool() ? QStringLiteral("logging") : QStringLiteral("not logging"),
                 test["description"].toString()),
        QStringLiteral("Scan period:   %1 s, wait %2 s, %3 scans, channels %4, monitor %5")
            .arg(test["periodSeconds"].toInteger())
            .arg(test["waitSeconds"].toInteger())
            .arg(test["scanCount"].toInteger())
            .arg(channels.join(u','))
            .arg(test["monitorChannel"].toInt()),
        QStringLiteral("Start / stop:  %1 / %2")
            .arg(test["start"].toString(), test["stop"].toString()),
        QStringLiteral("Memory:        %1 of %2 bytes (%3 %)")
            .arg(memory["usedBytes"].toInteger())
            .arg(memory["installedBytes"].toInteger())
            .arg(memory["usedPercent"].toDouble()),
        QStringLiteral("Battery:       installed %1, %2 initializations since")
            .arg(battery["installed"].toString())
            .arg(battery["initializationsSince"].toInteger()),
        QStringLiteral("Status byte:   %1  %2").arg(status["byte"].toString(), status["alerts"].toString()),
        QStringLiteral("Last download: %1")
            .arg(download["downloaded"].toBool()
                     ? download["time"].toString() + QStringLiteral("  ") + download["file"].toString()
                     : QStringLiteral("never")),
    };
    // Ends with a newline so the caller can write the text out as is.
    return lines.join(u'\n') + u'\n';
}
