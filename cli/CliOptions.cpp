/*
 * Parses the command line into CliOptions. A fixed table names each command with its usage, its
 * summary and the options it accepts beyond the common ones. parse checks the words against that
 * table, then validates each option's value and range. When help, the version or a usage error
 * ends the run, parse returns options with exitNow set and a message. helpText builds help from
 * the same table and option list. The static helpers read durations, channel lists, UTC times and
 * period units, both for parse and for the commands.
 */
#include "cli/CliOptions.h"

#include "cli/ExitCode.h"
#include "logger/SetupCalculations.h"
#include "platform/PortAddress.h"
#include "sim/LoggerPresets.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace {

// The longest scan period the logger keeps: 65535 seconds (18.2 hours).
constexpr qint64 LongestPeriodSeconds = 65535;
// The start delay the Defaults tab accepts.
constexpr qint64 LongestWaitSeconds = 254;

// One entry of the command table: its word, the usage line shown in help, its summary, and the
// options it accepts.
struct Command
{
    const char *name;
    const char *usage; // what follows the tool's name
    const char *summary;
    QStringList options; // besides the common ones
};

const QList<Command> &commands()
{
    // Built once, on first use; its order is the order in which help lists the commands.
    static const QList<Command> list{
        {"ports", "ports", "List the serial ports and what the system knows of them.", {}},
        {"status", "status", "Connect, read the logger and print its identity, test, memory, battery, alerts "
                             "and download state.", {}},
        {"download", "download", "Download the recorded scans into the data folder (CSV, tidy CSV with its "
                                 "events and metadata, and RAW with --raw).",
         {"out", "notes", "raw", "no-tidy", "resume", "archive", "no-archive"}},
        {"convert", "convert FILE.RAW", "Write the CSV again from a download's RAW file, without a logger.",
         {"out"}},
        {"init", "init --period DURATION --channels LIST",
         "Initialize and start a test, with every check of the Initialize command.",
         {"period", "channels", "monitor", "wait", "description", "cal-interval", "start"}},
        {"realtime", "realtime", "Print live readings at an interval.", {"interval", "count", "units"}},
        {"header", "header save FILE | header load FILE", "Save the logger's header to a header data file, or "
                                                          "load one into the logger.", {}},
        {"stop", "stop", "Stop the logger's test (force stop).", {}},
        {"reset", "reset", "Reset the logger.", {}},
        {"low-power", "low-power", "Stop the logger and put it into low power for storage.", {}},
        {"archive", "archive import FILE... | archive export --logger SERIAL | archive list",
         "Import downloads (CSV, tidy CSV, RAW) and calibration logs into the archive, "
         "export one logger's series from it, or list what it holds.",
         {"archive", "logger", "from", "to", "channels", "format", "out"}},
    };
    return list;
}

// Names are compared exactly. An unknown word gives nullptr, which parse turns into a usage error
// and help into the general text.
const Command *findCommand(const QString &name)
{
    for (const Command &c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Options every command accepts, by long name; parse rejects any other option that a command does
// not list.
const QStringList CommonOptions{"help", "version", "port", "demo", "preset", "image", "baud", "json", "yes",
                                "no-handshake", "quiet", "timeout"};

// Each option's last name is its long name, used to match CommonOptions and a command's list; an
// entry with a value name takes a value.
QList<QCommandLineOption> allOptions()
{
    return {
        {{"h", "help"}, "Show help (for a command: datalogger-cli COMMAND --help)."},
        {"version", "Show the version."},
        {"port", "Serial DEVICE of the logger (default: the configured port), or a device server "
                 "on the network: rfc2217://HOST:PORT or socket://HOST:PORT (raw TCP).", "DEVICE"},
        {"demo", "Use the built-in simulated logger."},
        {"preset", "Demo: start the simulated logger afresh as NAME.", "NAME"},
        {"image", "Demo: the file that keeps the simulated logger's memory.", "FILE"},
        {"baud", "9600, 115200 or auto (default auto: 115200 when the logger can).", "RATE"},
        {"json", "Machine-readable output: one JSON document (one line per reading for realtime)."},
        {"yes", "Accept the questions the windows would ask (never needed for safe answers)."},
        {"no-handshake", "The line has no CTS (pseudo-terminals, some adapters): take the logger as "
                         "present while the port is open."},
        {"quiet", "No progress output."},
        {"timeout", "Seconds to wait for the logger and its header (default 60).", "SECONDS"},
        {"out", "Folder for the download files (default: the data folder); archive export: the file to "
                "write (default: standard output).", "DIR"},
        {"notes", "The operator's download notes.", "TEXT"},
        {"raw", "Write the RAW file too."},
        {"resume", "Resume the download that ended early into the folder's _Aborted files, when the "
                   "logger and its test are the same; otherwise say why and stop (with --yes: download "
                   "afresh)."},
        {"no-tidy", "Write no tidy CSV, events table or metadata (.json)."},
        {"period", "Scan period: 60s, 5m, 2h.", "DURATION"},
        {"channels", "Active channels: 1-4 or 1,3,5.", "LIST"},
        {"monitor", "Monitor channel (0: none).", "N"},
        {"wait", "Start delay in seconds, 1 to 254 (default: the Defaults tab's).", "SECONDS"},
        {"description", "Test description.", "TEXT"},
        {"cal-interval", "Calibration scan every N scans, 0 to 255 (default 0: none).", "N"},
        {"start", "When to start: now.", "WHEN"},
        {"interval", "Realtime: seconds between readings (default 1).", "SECONDS"},
        {"count", "Realtime: number of readings (default: until stopped).", "N"},
        {"units", "Realtime: eu, mv or counts (default eu).", "UNITS"},
        {"archive", "The archive: an SQLite FILE or postgresql://USER@HOST[:PORT]/DATABASE (default: the "
                    "configured one, else archive.sqlite in the data folder).", "TARGET"},
        {"no-archive", "Download: leave the archive out."},
        {"logger", "Archive export: the logger's serial number.", "SERIAL"},
        {"from", "Archive export: from this UTC time on (2026-01-01 or 2026-01-01T08:00:00Z).", "TIME"},
        {"to", "Archive export: up to this UTC time.", "TIME"},
        {"format", "Archive export: tidy (default) or csv.", "FORMAT"},
    };
}

// Help for one command lists only the common options and that command's own. Without a command, it
// lists every command and the exit codes instead.
QString helpText(const Command *command, const QString &program)
{
    QCommandLineParser parser;
    QStringList wanted = CommonOptions;
    if (command) {
        wanted += command->options;
        parser.setApplicationDescription(QString::fromLatin1(command->summary));
    } else {
        QString text = QStringLiteral("Headless tool for KORVAN data loggers.\n\nCommands:\n");
        for (const Command &c : commands())
            text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(c.name).leftJustified(10),
                                                       QString::fromLatin1(c.summary));
        text += QStringLiteral("\nExit codes: 0 done, 1 usage, 2 no port or no logger, 3 link failure,\n"
                               "4 refused by a check or a safe answer, 5 download ended early,\n"
                               "6 convert: the RAW file is cut short, 130 Ctrl+C stopped a header write.");
        parser.setApplicationDescription(text);
    }
    // names().last() is the long name, so -h is matched through help.
    for (const QCommandLineOption &option : allOptions())
        if (wanted.contains(option.names().last()))
            parser.addOption(option);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 command ? QString::fromLatin1(command->name) : QStringLiteral("The command."));
    QString text = parser.helpText();
    // The first line is the usage; a command's own shows what it takes.
    const qsizetype firstEnd = text.indexOf(u'\n');
    const QString usage = command ? QStringLiteral("Usage: datalogger-cli %1 [options]").arg(QString::fromLatin1(command->usage))
                                  : QStringLiteral("Usage: datalogger-cli COMMAND [options]");
    text = usage + text.mid(firstEnd);
    // The program path taken from the argument list is replaced by the tool's name wherever it
    // appears in the help.
    if (!program.isEmpty())
        text.replace(program, QStringLiteral("datalogger-cli"));
    return text;
}

// A usage error ends the run at once, with the usage exit code and the message prefixed by the
// tool's name.
CliOptions usageError(const QString &text)
{
    CliOptions options;
    options.exitNow = true;
    options.exitCode = ExitCode::Usage;
    options.message = QStringLiteral("datalogger-cli: ") + text + u'\n';
    return options;
}

// Accepts a whole number from low to high inclusive, after trimming. The value is written only on
// success, so a caller's earlier value survives a failure.
bool parseInt(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok || number < low || number > high)
        return false;
    *value = number;
    return true;
}

// An option that takes a value takes the next word whatever it is, so
// "--port --quiet" would open a port named "--quiet": a value that names one
// of the tool's options is a missing value.
QString swallowedOption(const QCommandLineParser &parser)
{
    // Only options that take a value and were given are checked. A value starting with a dash
    // loses one or two dashes and any =part: --port --quiet=1 tests quiet, while --monitor -1
    // tests 1, which names no option and passes on to the range check.
    for (const QCommandLineOption &option : allOptions()) {
        const QString name = option.names().last();
        if (option.valueName().isEmpty() || !parser.isSet(name))
            continue;
        const QString value = parser.value(name);
        if (!value.startsWith(u'-'))
            continue;
        const QString word = value.mid(value.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
        for (const QCommandLineOption &other : allOptions())
            if (other.names().contains(word))
                return QStringLiteral("--%1 needs a value, not the option '%2'").arg(name, value);
    }
    return QString();
}

} // namespace

// A date-time with a zone is converted as it is, and a date alone means its midnight UTC; text
// that is neither gives nullopt.
std::optional<qint64> CliOptions::parseUtcTime(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime time = QDateTime::fromString(t, Qt::ISODate);
    if (!time.isValid()) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        time = QDateTime(day, QTime(0, 0), Qt::UTC);
    } else if (time.timeSpec() == Qt::LocalTime) {
        // A time without a zone is read as UTC, as the archive keeps it.
        time.setTimeSpec(Qt::UTC);
    }
    return time.toMSecsSinceEpoch();
}

// Takes up to 9 digits, up to 6 decimals, and an optional s, m or h; for example, 1.5m is 90
// seconds. A result below 1 second or above maxSeconds gives -1; otherwise the seconds are rounded
// to the nearest whole.
qint64 CliOptions::parseDuration(const QString &text, qint64 maxSeconds)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9}(?:\\.\\d{1,6})?)([smh]?)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return -1;
    const double unit = match.captured(2) == u"h" ? 3600.0 : match.captured(2) == u"m" ? 60.0 : 1.0;
    const double seconds = match.captured(1).toDouble() * unit;
    if (!std::isfinite(seconds) || seconds < 1.0 || seconds > double(maxSeconds))
        return -1;
    return qint64(std::llround(seconds));
}

// Each comma part is one channel, or a range first-last, within 1 to 8. A single number splits
// into one end, so it is both first and last. Duplicates are dropped and the list is sorted, so
// 5,1-3,2 gives 1,2,3,5. Any bad part, even an empty one, empties the whole result.
QList<int> CliOptions::parseChannels(const QString &text)
{
    QList<int> channels;
    for (const QString &part : text.split(u',')) {
        const QStringList ends = part.split(u'-');
        qint64 first = 0;
        qint64 last = 0;
        if (ends.size() > 2 || !parseInt(ends.first(), 1, 8, &first)
            || !parseInt(ends.last(), 1, 8, &last) || last < first)
            return {};
        for (qint64 c = first; c <= last; ++c)
            if (!channels.contains(int(c)))
                channels << int(c);
    }
    std::sort(channels.begin(), channels.end());
    return channels;
}

CliOptions CliOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Single-dash words are read as long options, so -port is taken as --port.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(allOptions());
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // --version comes before every later check, even a missing or unknown command.
    if (parser.isSet(QStringLiteral("version"))) {
        CliOptions options;
        options.exitNow = true;
        options.message = QStringLiteral("datalogger-cli %1\n").arg(QStringLiteral(DATALOGGER_VERSION));
        return options;
    }
    // Checked before help, so --port --help is reported as a missing value instead of showing
    // help.
    if (const QString swallowed = swallowedOption(parser); !swallowed.isEmpty())
        return usageError(swallowed);
    const QStringList positional = parser.positionalArguments();
    const Command *command = positional.isEmpty() ? nullptr : findCommand(positional.first());
    // Help for an unknown command word falls back to the general help, because command is null.
    if (parser.isSet(QStringLiteral("help"))) {
        CliOptions options;
        options.exitNow = true;
        options.message = helpText(command, arguments.value(0));
        return options;
    }
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command given (try --help)"));
    if (!command)
        return usageError(QStringLiteral("unknown command '%1' (try --help)").arg(positional.first()));
    // h is the only short name in the option list, so it is mapped to help before the check. Any
    // option outside the common set and the command's own list is rejected.
    for (const QString &name : parser.optionNames()) {
        const QString longName = name == u"h" ? QStringLiteral("help") : name;
        if (!CommonOptions.contains(longName) && !command->options.contains(longName))
            return usageError(QStringLiteral("option --%1 does not apply to %2").arg(longName, positional.first()));
    }

    CliOptions o;
    o.command = positional.first();
    o.arguments = positional.mid(1);
    // Only header, convert and archive take positional words; every other command rejects any.
    if (o.command == u"header") {
        if (o.arguments.size() != 2 || (o.arguments[0] != u"save" && o.arguments[0] != u"load"))
            return usageError(QStringLiteral("header needs 'save FILE' or 'load FILE'"));
    } else if (o.command == u"convert") {
        if (o.arguments.size() != 1)
            return usageError(QStringLiteral("convert needs the RAW file: convert FILE.RAW"));
    } else if (o.command == u"archive") {
        const QString action = o.arguments.value(0);
        // import needs at least one file; export and list take no further word.
        if (action == u"import" ? o.arguments.size() < 2
                                : (action != u"export" && action != u"list") || o.arguments.size() != 1)
            return usageError(QStringLiteral("archive needs 'import FILE...', 'export --logger SERIAL' or 'list'"));
        if (action == u"export" && !parser.isSet(QStringLiteral("logger")))
            return usageError(QStringLiteral("archive export needs --logger SERIAL"));
    } else if (!o.arguments.isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'").arg(o.arguments.first()));
    }
    o.port = parser.value(QStringLiteral("port"));
    o.demo = parser.isSet(QStringLiteral("demo"));
    o.preset = parser.value(QStringLiteral("preset"));
    o.image = parser.value(QStringLiteral("image"));
    if (o.demo && !o.port.isEmpty())
        return usageError(QStringLiteral("--demo and --port exclude each other"));
    QString addressError;
    // Only a network address is parsed here; a plain device name is taken as it is given.
    if (PortAddress::isNetwork(o.port) && !PortAddress::parse(o.port, &addressError))
        return usageError(addressError);
    if (!o.demo && (!o.preset.isEmpty() || !o.image.isEmpty()))
        return usageError(QStringLiteral("--preset and --image need --demo"));
    if (!o.preset.isEmpty() && !LoggerPresets::fromName(o.preset))
        return usageError(QStringLiteral("unknown preset '%1'; choose one of: %2")
                              .arg(o.preset, LoggerPresets::names().join(QStringLiteral(", "))));
    o.baud = parser.isSet(QStringLiteral("baud")) ? parser.value(QStringLiteral("baud")) : QStringLiteral("auto");
    if (!QStringList{"9600", "115200", "auto"}.contains(o.baud))
        return usageError(QStringLiteral("--baud must be 9600, 115200 or auto, not '%1'").arg(o.baud));
    o.json = parser.isSet(QStringLiteral("json"));
    o.yes = parser.isSet(QStringLiteral("yes"));
    o.noHandshake = parser.isSet(QStringLiteral("no-handshake"));
    o.quiet = parser.isSet(QStringLiteral("quiet"));
    // Reused by each integer option below; parseInt writes it only after a successful parse.
    qint64 number = 0;
    if (parser.isSet(QStringLiteral("timeout"))) {
        if (!parseInt(parser.value(QStringLiteral("timeout")), 1, 86400, &number))
            return usageError(QStringLiteral("--timeout must be 1 to 86400 seconds"));
        o.timeoutSeconds = int(number);
    }
    o.out = parser.value(QStringLiteral("out"));
    o.notes = parser.value(QStringLiteral("notes"));
    o.raw = parser.isSet(QStringLiteral("raw"));
    o.resume = parser.isSet(QStringLiteral("resume"));
    o.tidy = !parser.isSet(QStringLiteral("no-tidy"));
    o.archive = parser.value(QStringLiteral("archive"));
    o.noArchive = parser.isSet(QStringLiteral("no-archive"));
    o.logger = parser.value(QStringLiteral("logger")).trimmed();
    // Both bounds are parsed the same way; the name picks which field gets the milliseconds.
    for (const char *name : {"from", "to"}) {
        if (!parser.isSet(QLatin1String(name)))
            continue;
        const std::optional<qint64> ms = parseUtcTime(parser.value(QLatin1String(name)));
        if (!ms)
            return usageError(QStringLiteral("--%1 '%2' is not a date or UTC time such as 2026-01-01 or "
                                             "2026-01-01T08:00:00Z")
                                  .arg(QLatin1String(name), parser.value(QLatin1String(name))));
        (qstrcmp(name, "from") == 0 ? o.fromUtcMs : o.toUtcMs) = ms;
    }
    // An unset --format means tidy; any word other than tidy or csv is refused.
    o.format = parser.isSet(QStringLiteral("format")) ? parser.value(QStringLiteral("format")) : QStringLiteral("tidy");
    if (o.format != u"tidy" && o.format != u"csv")
        return usageError(QStringLiteral("--format must be tidy or csv, not '%1'").arg(o.format));

    if (parser.isSet(QStringLiteral("period"))) {
        o.periodText = parser.value(QStringLiteral("period")).trimmed();
        // A period that parses but is refused for its unit gets the message with each unit's
        // range; one that does not parse at all gets the general message.
        o.periodSeconds = parseDuration(o.periodText, LongestPeriodSeconds);
        if (o.periodSeconds >= 0 && SetupCalculations::checkPeriod(periodUnit(o.periodText), periodValue(o.periodText))
                != SetupCalculations::PeriodCheck::Accepted)
            return usageError(QStringLiteral("--period '%1' is outside the Setup tab's range for its unit: "
                                             "1 to 3600 s, 0.1 to 1092 m, 0.1 to 18.2 h")
                                  .arg(o.periodText));
        if (o.periodSeconds < 0)
            return usageError(QStringLiteral("--period '%1' is not a scan period from 1s to 18.2h (65535s), "
                                             "such as 60s, 5m or 2h")
                                  .arg(parser.value(QStringLiteral("period"))));
    }
    if (parser.isSet(QStringLiteral("channels"))) {
        // An empty list from parseChannels marks a malformed part anywhere in the text.
        o.channels = parseChannels(parser.value(QStringLiteral("channels")));
        if (o.channels.isEmpty())
            return usageError(QStringLiteral("--channels '%1' is not a list of channels 1-8, such as 1-4 or 1,3")
                                  .arg(parser.value(QStringLiteral("channels"))));
    }
    if (parser.isSet(QStringLiteral("monitor"))) {
        if (!parseInt(parser.value(QStringLiteral("monitor")), 0, 8, &number))
            return usageError(QStringLiteral("--monitor must be a channel 1-8, or 0 for none"));
        o.monitor = int(number);
    }
    if (parser.isSet(QStringLiteral("wait"))) {
        if (!parseInt(parser.value(QStringLiteral("wait")), 1, LongestWaitSeconds, &number))
            return usageError(QStringLiteral("--wait must be 1 to %1 seconds").arg(LongestWaitSeconds));
        o.waitSeconds = number;
    }
    o.description = parser.value(QStringLiteral("description"));
    if (parser.isSet(QStringLiteral("cal-interval"))) {
        if (!parseInt(parser.value(QStringLiteral("cal-interval")), 0, 255, &number))
            return usageError(QStringLiteral("--cal-interval must be 0 to 255 scans"));
        o.calInterval = int(number);
    }
    if (parser.isSet(QStringLiteral("start"))) {
        // now is the only value accepted; startNow records only that it was given.
        if (parser.value(QStringLiteral("start")) != u"now")
            return usageError(QStringLiteral("--start takes 'now'"));
        o.startNow = true;
    }
    if (parser.isSet(QStringLiteral("interval"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("interval")).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0.5 || seconds > 86400)
            return usageError(QStringLiteral("--interval must be 0.5 to 86400 seconds"));
        o.intervalSeconds = seconds;
    }
    if (parser.isSet(QStringLiteral("count"))) {
        if (!parseInt(parser.value(QStringLiteral("count")), 1, 100000000, &number))
            return usageError(QStringLiteral("--count must be a number of readings from 1"));
        o.count = int(number);
    }
    if (parser.isSet(QStringLiteral("units"))) {
        // Unit words are matched exactly, including case.
        static const std::map<QString, Units> names{
            {"eu", Units::Engineering}, {"mv", Units::MilliVolts}, {"counts", Units::Counts}};
        const auto found = names.find(parser.value(QStringLiteral("units")));
        if (found == names.end())
            return usageError(QStringLiteral("--units must be eu, mv or counts"));
        o.units = found->second;
    }
    // init's required options are checked last, after every given value has been validated.
    if (o.command == u"init" && (o.periodText.isEmpty() || o.channels.isEmpty()))
        return usageError(QStringLiteral("init needs --period and --channels"));
    return o;
}

SetupCalculations::Unit CliOptions::periodUnit(const QString &text)
{
    // The unit is read from the last character; text with no unit letter counts as seconds, as in
    // parseDuration.
    return text.endsWith(u'h')   ? SetupCalculations::Unit::Hours
           : text.endsWith(u'm') ? SetupCalculations::Unit::Minutes
                                 : SetupCalculations::Unit::Secs;
}

double CliOptions::periodValue(const QString &text)
{
    // The unit letter is chopped before conversion, so 1.5h gives 1.5 and 90 gives 90.
    const bool unit = text.endsWith(u'h') || text.endsWith(u'm') || text.endsWith(u's');
    return (unit ? text.chopped(1) : text).toDouble();
}
