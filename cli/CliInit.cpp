/*
 * Initializes a logger from the command-line options. compose turns the options, the logger's
 * header and the stored settings into a TestSetup and a start time. run then asks every check and
 * question inside the session before handing the setup to the initializer. Every outcome is
 * reported through finish, which adds the common JSON fields. A successful run also describes the
 * written test with written and writtenText.
 */
#include "cli/CliInit.h"

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/ExitCode.h"
#include "cli/CliOutput.h"
#include "cli/InterruptWatcher.h"
#include "logger/InitLines.h"
#include "logger/InitializeChecks.h"
#include "logger/LoggerConnection.h"
#include "logger/SetupCalculations.h"
#include "logger/TestSetup.h"
#include "logger/download/FixedOffsetTime.h"
#include "platform/GmtDelta.h"
#include "platform/StartupSettings.h"
#include "platform/qt/QtEventLoop.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <limits>

namespace {

// The Defaults tab's start delay: 1 to 254 seconds, 15 when the store holds
// nothing usable.
quint32 configuredWait(SettingsStore &settings)
{
    double seconds = 0;
    // The stored text must parse as a number from 1 to 254. For example, 30.5 rounds half to even
    // to 30, while 0 or 300 give 15.
    const QString text = StartupSettings(settings).get(QStringLiteral("WaitPeriod"), QStringLiteral("15"));
    if (!StartupSettings::parseNumber(text, &seconds) || seconds < 1 || seconds > 254)
        return 15;
    return quint32(StartupSettings::roundHalfEven(seconds));
}

} // namespace

TestSetup CliInit::compose(CliSession &session, const CliOptions &o, QDateTime *start)
{
    const LoggerHeader &header = session.connection().header;
    TestSetup t;
    QList<int> channels = o.channels;
    // The monitor channel is made active, as choosing it on the Setup tab does.
    if (o.monitor > 0 && !channels.contains(o.monitor))
        channels << o.monitor;
    for (int channel : channels) {
        // From parse, channels are unique, sorted and within 1 to 8, plus any monitor channel; the
        // largest sets highestChannel. For example, 1,3 with monitor 5 gives highestChannel 5.
        t.channelSelect[size_t(channel - 1)] = TestSetup::Active;
        t.highestChannel = std::max(t.highestChannel, channel);
    }
    t.monitorChannel = o.monitor;
    t.calInterval = quint32(std::max(0, o.calInterval));
    t.projectIdent = o.description;
    t.timeZoneOffset = GmtDelta::hours(StartupSettings(session.settings()), session.loop().now());
    // A negative waitSeconds means --wait was not given, so the stored start delay is used.
    t.waitSeconds = o.waitSeconds >= 0 ? quint32(o.waitSeconds) : configuredWait(session.settings());

    SetupCalculations::MemoryLayout layout;
    // The installed memory is clamped to the largest qint32, so the layout field cannot wrap.
    layout.memorySize = qint32(std::min<quint32>(header.memoryInstalled, std::numeric_limits<qint32>::max()));
    layout.highestChannel = qint16(t.highestChannel);
    layout.monitorOn = t.monitorChannel != 0;
    layout.calInterval = qint32(t.calInterval);
    // The duration is worked out from the period's own unit and value, with the most scans the
    // memory layout holds.
    const SetupCalculations::Duration d = SetupCalculations::loggingDuration(
        CliOptions::periodUnit(o.periodText), CliOptions::periodValue(o.periodText),
        SetupCalculations::maxScans(layout), 0);
    // Negative results are clamped to zero; a zero period is refused inside run before anything is
    // written.
    t.periodSeconds = quint32(std::max(0, d.periodSeconds));
    t.scans = quint32(std::max(0, d.maxScans));
    *start = session.loop().now().addSecs(t.waitSeconds);
    t.stopTime = start->addSecs(qint64(d.durationSeconds));
    return t;
}

int CliInit::run(CliSession &session, const CliOptions &options, CliDialogs &dialogs)
{
    LoggerConnection &c = session.connection();
    // The monitor check runs before session.run, so a refusal returns at once without any link
    // work.
    if (!InitializeChecks::monitorAllowed(dialogs, c.header, options.monitor))
        return finish(options, dialogs, ExitCode::Refused, {});
    QDateTime start;
    const TestSetup setup = compose(session, options, &start);
    // Ctrl+C stops the writes between two header lines, never inside one.
    InterruptWatcher watcher([&c] { c.state.interrupted = true; });
    c.state.commAbort = false;
    session.run([&] {
        // The conditions run in order and the first false one ends the run without writing: a
        // confirmed logger, a nonzero period, the monitor warnings, the confirmation text, and the
        // never-downloaded check.
        if (!c.confirmedLogger() || setup.periodSeconds == 0
            || !InitializeChecks::acceptMonitorWarnings(dialogs, setup.monitorChannel, setup.periodSeconds)
            || !InitializeChecks::confirmUpload(
                dialogs, InitializeChecks::confirmationText(setup, c.initializer.factory().startPointer,
                                                            setup.waitSeconds, start))
            || !InitializeChecks::acceptNeverDownloaded(dialogs, c.header))
            return;
        InitializeChecks::announceUpload(dialogs);
        c.initializer.setSetup(setup);
        c.initializer.subInitLogger();
    });
    if (c.initializer.initialized()) {
        const QString closing = c.initializer.closingText();
        const QJsonObject test = written(c, setup, start);
        if (!options.json)
            CliOutput::printLine(writtenText(test) + closing.trimmed());
        return finish(options, dialogs, ExitCode::Done, QJsonObject{{"test", test}, {"message", closing.trimmed()}});
    }
    // A link abort counts as a link failure only when no box got its safe answer; a refusal takes
    // precedence over it, and Ctrl+C outranks both.
    const int code = c.state.interrupted                    ? ExitCode::Interrupted
                     : c.state.commAbort && !dialogs.refused() ? ExitCode::LinkFailure
                                                              : ExitCode::Refused;
    return finish(options, dialogs, code, {});
}

// The result passed in keeps the fields already set, such as test and message; text output is
// printed by the caller.
int CliInit::finish(const CliOptions &options, CliDialogs &dialogs, int code, QJsonObject result)
{
    if (options.json) {
        result.insert(QStringLiteral("command"), QStringLiteral("init"));
        result.insert(QStringLiteral("done"), code == ExitCode::Done);
        result.insert(QStringLiteral("exitCode"), code);
        result.insert(QStringLiteral("boxes"), dialogs.boxes());
        CliOutput::printJson(result);
    }
    return code;
}

// The test as the initialization wrote it, with its times in the zone it
// was written with.
QJsonObject CliInit::written(LoggerConnection &c, const TestSetup &t, const QDateTime &start)
{
    // The clock is built from the setup's offset in hours, negated and turned into seconds, so the
    // reported start and stop read in that zone.
    const FixedOffsetTime clock(std::optional<int>(-t.timeZoneOffset * 3600), start);
    QJsonArray channels;
    // Channels are listed in order 1 to 8, whatever order the options gave them in.
    for (int channel = 1; channel <= 8; ++channel)
        if (t.channelSelect[size_t(channel - 1)] == TestSetup::Active)
            channels.append(channel);
    return QJsonObject{
        {"serialNumber", c.header.serialNumber.trimmed()},
        {"periodSeconds", qint64(t.periodSeconds)},
        {"channels", channels},
        {"monitorChannel", t.monitorChannel},
        {"waitSeconds", qint64(t.waitSeconds)},
        {"calInterval", qint64(t.calInterval)},
        {"scans", qint64(t.scans)},
        {"description", t.projectIdent},
        {"start", clock.readingText(start)},
        {"stop", clock.readingText(t.stopTime)},
        {"timeZone", InitLines::timeZoneText(t.timeZoneOffset)},
    };
}

QString CliInit::writtenText(const QJsonObject &t)
{
    QStringList channels;
    for (const QJsonValue &v : t["channels"].toArray())
        channels << QString::number(v.toInt());
    const int monitor = t["monitorChannel"].toInt();
    // The arg calls fill %1 to %9 in order; the last call passes three strings at once.
    return QStringLiteral("Initialized %1: scan period %2 s, channels %3, monitor %4, start delay %5 s, "
                          "%6 scans at most\nStart: %7  Stop (memory full): %8\nDescription: %9\n")
        .arg(t["serialNumber"].toString())
        .arg(t["periodSeconds"].toInteger())
        .arg(channels.join(u','))
        .arg(monitor > 0 ? QString::number(monitor) : QStringLiteral("none"))
        .arg(t["waitSeconds"].toInteger())
        .arg(t["scans"].toInteger())
        .arg(t["start"].toString(), t["stop"].toString(), t["description"].toString());
}
