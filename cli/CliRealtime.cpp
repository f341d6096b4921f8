/*
 * Polls a connected logger that is not logging for live readings and prints each one, as a compact
 * JSON line or a timestamped row of channel values. run sends the r command through the session,
 * waits up to two seconds for a reply line caught by a signal listener, prints it, then waits
 * until the next interval is due; an interrupt from the watcher ends the loop with Done. Each
 * channel value comes from the chosen display mode and is rounded to the decimals one count can
 * resolve.
 */
#include "cli/CliRealtime.h"

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/ExitCode.h"
#include "cli/InterruptWatcher.h"
#include "logger/LoggerConnection.h"
#include "logger/RealTimeConversion.h"
#include "logger/RealTimeLine.h"
#include "logger/download/FixedOffsetTime.h"
#include "platform/qt/QtEventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

DisplayMode modeOf(CliOptions::Units units)
{
    switch (units) {
    case CliOptions::Units::MilliVolts: return DisplayMode::TrueMillivolts;
    case CliOptions::Units::Counts: return DisplayMode::Counts;
    default: return DisplayMode::EngineeringUnits;
    }
}

const char *unitsName(CliOptions::Units units)
{
    switch (units) {
    case CliOptions::Units::MilliVolts: return "mv";
    case CliOptions::Units::Counts: return "counts";
    default: return "eu";
    }
}

// Channels are numbered from 1, but the header's channel array is indexed from 0.
double valueOf(const LoggerConnection &c, int channel, int count, DisplayMode mode)
{
    return RealTimeConversion::value(
        count, mode, RealTimeConversion::calibration(c.header.channel[size_t(channel - 1)], c.capture.values()));
}

// The unit the mode's values are in: the channel's engineering unit, or the
// mode's own.
QString unitOf(const LoggerConnection &c, int channel, CliOptions::Units units)
{
    switch (units) {
    case CliOptions::Units::MilliVolts: return QStringLiteral("mV");
    case CliOptions::Units::Counts: return QStringLiteral("counts");
    default: return c.header.channel[size_t(channel - 1)].engUnits.trimmed();
    }
}

// A value to the decimals that still tell one count from the next: more
// would be noise the logger cannot resolve.
double resolved(const LoggerConnection &c, int channel, int count, DisplayMode mode)
{
    const double value = valueOf(c, channel, count, mode);
    const double step = std::abs(valueOf(c, channel, count + 1, mode) - value);
    // A non-finite value, or a step that is zero or non-finite, leaves the value unrounded.
    if (!std::isfinite(value) || !std::isfinite(step) || step <= 0)
        return value;
    // A step of 0.02 per count gives -log10 of about 1.7, rounded up to 2 decimals; a step of 5
    // gives a negative figure, clamped to 0 decimals.
    const int decimals = std::clamp(int(std::ceil(-std::log10(step))), 0, 9);
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The PC's time of a reading with its offset from UTC.
QString timeText(const QDateTime &time, bool milliseconds)
{
    return time.toString(milliseconds ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + FixedOffsetTime::offsetText(time.offsetFromUtc());
}

void print(const LoggerConnection &c, const QString &line, const QDateTime &time, const CliOptions &options)
{
    const DisplayMode mode = modeOf(options.units);
    // One optional count per channel slot; an empty one is a channel without a reading and is
    // skipped.
    const auto counts = RealTimeLine::counts(line, c.header.channelBlocks());
    QJsonArray channels;
    QStringList cells;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (!counts[i])
            continue;
        const int channel = int(i) + 1;
        const double value = resolved(c, channel, *counts[i], mode);
        const QString clip = RealTimeConversion::clipText(*counts[i]);
        channels.append(QJsonObject{{"channel", channel},
                                    {"count", *counts[i]},
                                    {"value", std::isfinite(value) ? QJsonValue(value) : QJsonValue()},
                                    {"clip", clip.isEmpty() ? QJsonValue() : QJsonValue(clip)},
                                    {"units", unitOf(c, channel, options.units)}});
        // A clipped count shows its clip text in place of a value.
        cells << QStringLiteral("%1: %2").arg(channel).arg(clip.isEmpty() ? RealTimeConversion::text(value, mode) : clip);
    }
    if (options.json) {
        const QJsonObject reading{{"time", timeText(time, true)},
                                  {"mode", QString::fromLatin1(unitsName(options.units))},
                                  {"channels", channels}};
        std::printf("%s\n", QJsonDocument(reading).toJson(QJsonDocument::Compact).constData());
    } else {
        std::printf("%s  %s\n", qPrintable(timeText(time, false)), qPrintable(cells.join(QStringLiteral("  "))));
    }
    std::fflush(stdout);
}

} // namespace

int CliRealtime::run(CliSession &session, const CliOptions &options)
{
    LoggerConnection &c = session.connection();
    if (c.statusByte.loggingActive()) {
        std::fprintf(stderr, "datalogger-cli: the logger is logging; stop its test first for live readings\n");
        return ExitCode::Refused;
    }
    std::optional<QString> reply;
    bool waiting = false;
    // The link outlives this command (it restores the rate on close), so the
    // listener goes with the locals it writes to.
    QObject context;
    // Only lines that start with r and pass the reading check are kept, and only while a request
    // is outstanding, so stray lines between polls are dropped.
    QObject::connect(&c.link, &SerialLink::lineReceived, &context, [&](const QString &line) {
        if (waiting && line.startsWith(u'r') && RealTimeLine::isReadingLine(line, 1))
            reply = line;
    });
    bool stopped = false;
    InterruptWatcher watcher([&stopped] { stopped = true; });
    for (int n = 0; !stopped && (options.count == 0 || n < options.count); ++n) {
        // The next poll is due one interval after this one began, so the request and its reply
        // wait count toward the interval instead of adding to it.
        const double due = session.loop().elapsedSeconds() + options.intervalSeconds;
        reply.reset();
        c.state.commAbort = false;
        session.run([&] {
            waiting = true;
            c.transport.sendCommand(QStringLiteral("r"));
        });
        // The reply line may follow the command's own wait.
        session.waitFor([&] { return reply.has_value() || stopped; }, 2.0);
        // From here on a late reply line is ignored until the next request sets waiting again.
        waiting = false;
        if (stopped)
            break;
        if (!reply) {
            std::fprintf(stderr, "datalogger-cli: the logger did not answer the reading request\n");
            // No reply within the wait ends the command with LinkFailure, while a stop during the
            // wait ends it with Done.
            return ExitCode::LinkFailure;
        }
        print(c, *reply, session.loop().now(), options);
        // No wait follows the last reading of a fixed count, so the command ends right after it.
        if (options.count == 0 || n + 1 < options.count)
            session.waitFor([&] { return stopped || session.loop().elapsedSeconds() >= due; },
                            options.intervalSeconds);
    }
    return ExitCode::Done;
}
