// datalogger-sim: the simulated data logger served on a pseudo-terminal, so
// that any serial terminal (or a program driven through the device path) can
// talk to it as to a logger on a real port, or behind a network device server.

#include "app/PtyLogger.h"
#include "app/TcpLogger.h"
#include "platform/qt/QtEventLoop.h"
#include "sim/LoggerImage.h"
#include "sim/LoggerImageKeeper.h"
#include "sim/LoggerPresets.h"
#include "sim/LoggerSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The settings parseOptions fills in; the defaults here are replaced by each option's own default
// value during parsing.
struct Options
{
    LoggerPreset preset = LoggerPreset::Fresh;
    QString imageFile;
    int baud = LoggerSimulator::PowerUpBaud;
    // Logger seconds per real second, from just above 0 up to 1000000.
    double timeScale = 1.0;
    double turnaroundMs = 0;
    double blockMs = 0;
    // Added to turnaroundMs when the line is made, so a reply is delayed by both; for example 2 ms
    // and 0.5 ms make 2.5 ms.
    double latencyMs = 0;
    bool realtime = false;
    // Where to listen as a network device server; empty for a pseudo-terminal.
    QString listen;
    bool rfc2217 = false;
};

// Returns nothing with *error set when an option is invalid, and exits the process directly for
// --help. The error checks rely on *error being empty on entry, since a non-empty string is taken
// as a failure.
std::optional<Options> parseOptions(const QCoreApplication &app, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Serves a simulated data logger on a pseudo-terminal and prints the device path.\n"
        "Connect any serial terminal to that path (8 data bits, no parity, 1 stop bit).\n"
        "The handshake lines (CTS, DSR, CD, DTR, RTS) do not travel over a pseudo-terminal:\n"
        "a program that waits for the logger's CTS will not see it. The baud rate does:\n"
        "bytes sent at a rate the logger does not use arrive garbled, as on a real line,\n"
        "and every byte is paced at the true rate (10 bits a character) in both directions,\n"
        "which the pseudo-terminal itself does not do.\n"
        "With --listen it is served as a network device server instead (raw TCP, or RFC 2217\n"
        "with --rfc2217, where the handshake lines do travel) and the address is printed.\n"
        "Stop it with Ctrl+C; with --image the memory is saved first.");
    parser.addHelpOption();
    const QCommandLineOption preset("preset",
                                    "Logger to start with: " + LoggerPresets::names().join(", ")
                                        + " (default fresh).",
                                    "name", "fresh");
    const QCommandLineOption image("image",
                                   "Memory image file: loaded at start when it exists (else the "
                                   "preset is built and saved there), saved on every change and "
                                   "on exit.",
                                   "file");
    const QCommandLineOption baud("baud",
                                  "Rate of the line at start, logger and terminal side ("
                                      + PtyLogger::describeSpeeds() + "; default 9600).",
                                  "rate", "9600");
    const QCommandLineOption scale("time-scale",
                                   "Logger seconds per real second for the logging engine "
                                   "(default 1; 60 runs a minute's scan period every second).",
                                   "factor", "1");
    const QCommandLineOption turnaround("turnaround-ms",
                                        "An interface adapter's turnaround: each reply of the "
                                        "logger (the echo of a command letter, the answer line, "
                                        "a dump line) starts this long after the logger gave it, "
                                        "unless it follows output still on the line (default 0; "
                                        "USB adapters take 1 to 16).",
                                        "ms", "0");
    const QCommandLineOption realtime("realtime",
                                      "Run at the lowest real-time scheduling priority when the "
                                      "system allows it, so that the pacing holds on a busy "
                                      "machine (a warning when it is refused).");
    const QCommandLineOption block("block-ms",
                                   "Deliver the logger's output in blocks, every this many "
                                   "milliseconds, as a USB adapter's latency timer does (default 0: "
                                   "each byte when it is due; 1 to 16).",
                                   "ms", "0");
    const QCommandLineOption listen("listen",
                                    "Serve the logger as a network device server listening on "
                                    "HOST:PORT (port 0 takes a free one) instead of a "
                                    "pseudo-terminal, and print its address "
                                    "(socket://HOST:PORT, or rfc2217://HOST:PORT with --rfc2217). "
                                    "One client at a time; a new one takes the line over.",
                                    "host:port");
    const QCommandLineOption rfc2217("rfc2217",
                                     "With --listen: speak RFC 2217, so that the client sets the "
                                     "line's rate and hears the logger's CTS, DSR and CD. "
                                     "Without it the connection is raw and the line stays at --baud.");
    const QCommandLineOption latency("latency-ms",
                                     "A slow network's delay: every reply of the logger starts "
                                     "this much later (default 0; at most 5000).",
                                     "ms", "0");
    parser.addOptions({preset, image, baud, scale, turnaround, realtime, block, listen, rfc2217, latency});
    if (!parser.parse(app.arguments())) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet("help")) {
        QTextStream(stdout) << parser.helpText();
        // Help ends the program here with code 0, before any option is checked.
        std::exit(0);
    }
    Options options;
    const std::optional<LoggerPreset> chosen = LoggerPresets::fromName(parser.value(preset));
    // Each number records whether it parsed, so text such as "fast" is reported as an error
    // instead of being taken as 0.
    bool rateOk = false, scaleOk = false, turnaroundOk = false, blockOk = false, latencyOk = false;
    options.baud = parser.value(baud).toInt(&rateOk);
    options.timeScale = parser.value(scale).toDouble(&scaleOk);
    options.imageFile = parser.value(image);
    options.turnaroundMs = parser.value(turnaround).toDouble(&turnaroundOk);
    options.blockMs = parser.value(block).toDouble(&blockOk);
    options.realtime = parser.isSet(realtime);
    options.listen = parser.value(listen);
    options.rfc2217 = parser.isSet(rfc2217);
    options.latencyMs = parser.value(latency).toDouble(&latencyOk);
    // Only the first failing check is reported. Negated comparisons such as !(timeScale > 0) also
    // reject a NaN value, which would pass a plain "<= 0" test.
    if (!chosen)
        *error = "Unknown preset \"" + parser.value(preset) + "\"; choose one of "
                 + LoggerPresets::names().join(", ") + ".";
    else if (!rateOk || !PtyLogger::speedCode(options.baud))
        *error = "Unsupported baud rate \"" + parser.value(baud) + "\"; choose one of "
                 + PtyLogger::describeSpeeds() + ".";
    else if (!scaleOk || !(options.timeScale > 0) || options.timeScale > 1e6)
        *error = "The time scale must be a number above 0 (at most 1000000).";
    else if (!turnaroundOk || !(options.turnaroundMs >= 0) || options.turnaroundMs > 1000)
        *error = "The turnaround must be a number of milliseconds from 0 to 1000.";
    else if (!blockOk || !(options.blockMs >= 0) || options.blockMs > 16)
        *error = "The block time must be a number of milliseconds from 0 to 16.";
    else if (!latencyOk || !(options.latencyMs >= 0) || options.latencyMs > 5000)
        *error = "The latency must be a number of milliseconds from 0 to 5000.";
    else if (options.rfc2217 && options.listen.isEmpty())
        *error = "--rfc2217 is for a network device server: give --listen HOST:PORT too.";
    if (!error->isEmpty())
        return std::nullopt;
    // The dereference is only reached after the check above, which returns when the preset name is
    // unknown.
    options.preset = *chosen;
    return options;
}

// Ctrl+C, kill and a closed session end the program through the event loop,
// so that the image is saved on the way out.
std::unique_ptr<QSocketNotifier> quitOnSignals(int *fd)
{
    // The three signals are blocked before signalfd is made, so they are queued on the descriptor
    // for the event loop instead of ending the process at once.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, sig);
    // A null result means no notifier, and main goes on without one; *fd is only set when signalfd
    // succeeds.
    if (::sigprocmask(SIG_BLOCK, &set, nullptr) != 0 || (*fd = ::signalfd(-1, &set, SFD_CLOEXEC)) < 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(*fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    return notifier;
}

// An existing image file wins over the preset. Otherwise the preset is built on the current date
// and time and, when a file is named, saved there so that the next run loads it. A failed load or
// save returns nothing with *error set.
std::optional<LoggerImage> startImage(const Options &options, QString *error)
{
    if (!options.imageFile.isEmpty() && QFileInfo::exists(options.imageFile))
        return LoggerImage::load(options.imageFile, error);
    LoggerImage image = LoggerPresets::build(options.preset, QDateTime::currentDateTime());
    if (!options.imageFile.isEmpty() && !image.save(options.imageFile, error))
        return std::nullopt;
    return image;
}

// A logger powers up at 9600 baud; to start at another rate it is taken
// through its own baud switch ("u"), as the program does on connection.
void switchToRate(LoggerSimulator &logger, int baud)
{
    // At the logger's own rate nothing is sent, so the default 9600 needs no switch.
    if (baud == logger.baud())
        return;
    const int from = logger.baud();
    // The output handler is cleared so the logger's answer to the switch is not sent anywhere; the
    // line is made only after this, and PacedLogger sets a new handler then.
    logger.setOutputHandler({});
    // The letter and the carriage return are fed at the rate the logger is on now, so it reads
    // them as a command and not as garbled bytes.
    for (char c : QByteArrayLiteral("u\r"))
        logger.receive(quint8(c), from);
}

// The pacing sleeps to within microseconds of each byte; on a machine busy
// with other work only a real-time priority keeps the wake-ups that close.
void takeRealtimePriority()
{
    sched_param param{};
    // The lowest SCHED_FIFO priority, applied to this process (pid 0); a refusal only prints a
    // warning and the program runs on at normal priority.
    param.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    if (::sched_setscheduler(0, SCHED_FIFO, &param) != 0)
        QTextStream(stderr) << "datalogger-sim: no real-time priority ("
                            << QString::fromLocal8Bit(std::strerror(errno))
                            << "); pacing may slip on a busy machine.\n";
}

// The line the logger is served on: a pseudo-terminal, or a listening
// network device server. A network's latency delays each reply as an
// adapter's turnaround does.
std::unique_ptr<PacedLogger> serve(LoggerSimulator &logger, const Options &options, QString *address,
                                   QString *error)
{
    // Turnaround and latency act the same way and are added into one delay in nanoseconds,
    // rounded; for example 1.25 ms + 0 ms gives 1250000.
    const qint64 delayNs = qint64(std::llround((options.turnaroundMs + options.latencyMs) * 1e6));
    std::unique_ptr<PacedLogger> line;
    if (options.listen.isEmpty()) {
        auto pty = std::make_unique<PtyLogger>(logger, options.baud, delayNs);
        if (!pty->open(error))
            return nullptr;
        *address = pty->path();
        line = std::move(pty);
    } else {
        // A client that hangs up mid-write must not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        auto tcp = std::make_unique<TcpLogger>(logger, options.baud, delayNs, options.rfc2217);
        if (!tcp->listen(options.listen, error))
            return nullptr;
        *address = tcp->url();
        line = std::move(tcp);
    }
    // A block time of 1.5 ms becomes 1500000 ns; 0 sends each byte when it is due.
    line->setBlockNs(qint64(std::llround(options.blockMs * 1e6)));
    return line;
}

// Prints the text on stderr with the program's name and gives exit code 1 for main to return.
int fail(const QString &text)
{
    QTextStream(stderr) << "datalogger-sim: " << text << '\n';
    return 1;
}

} // namespace

// The steps depend on their order. Options and image come first and can end the run before
// anything is served. The logger is set to its starting rate before the line exists, so that
// switch sends nothing out. The address goes to stdout only once the line is listening or open.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("datalogger-sim");
    QCoreApplication::setApplicationVersion(DATALOGGER_VERSION);

    QString error;
    const std::optional<Options> options = parseOptions(app, &error);
    if (!options)
        return fail(error);
    // Loaded or built before the logger exists, so a bad image file or a failed save ends the run
    // with nothing served.
    const std::optional<LoggerImage> image = startImage(*options, &error);
    if (!image)
        return fail(error);

    if (options->realtime)
        takeRealtimePriority();
    QtEventLoop loop;
    // The time scale is set before the image goes in, so that a running test
    // resumes on the scaled clock.
    LoggerSimulator logger(loop);
    logger.setTimeScale(options->timeScale);
    // A test that was logging when the image was saved took its scans while
    // the simulator was not running; they are in memory from here on.
    const int caughtUp = logger.loadImage(*image);
    switchToRate(logger, options->baud);
    QString address;
    const std::unique_ptr<PacedLogger> line = serve(logger, *options, &address, &error);
    if (!line)
        return fail(error);
    int signalFd = -1;
    const std::unique_ptr<QSocketNotifier> signalNotifier = quitOnSignals(&signalFd);

    // Every change is on disk soon after it is made, so even a killed
    // program leaves the logger's memory behind.
    std::unique_ptr<LoggerImageKeeper> keeper;
    if (!options->imageFile.isEmpty()) {
        // The keeper is only made when an image file was named; without one the memory is lost on
        // exit.
        keeper = std::make_unique<LoggerImageKeeper>(loop, logger, options->imageFile);
        keeper->setErrorHandler(
            [](const QString &error) { QTextStream(stderr) << "datalogger-sim: " << error << '\n'; });
        // Scans caught up while loading changed the memory, so they are marked for saving at once
        // instead of waiting for the next change.
        if (caughtUp > 0)
            keeper->memoryChanged();
    }

    // Only the address goes to stdout, on one line, so a script can read it; every other message
    // goes to stderr.
    QTextStream(stdout) << address << Qt::endl;
    const QString origin = options->imageFile.isEmpty()
                               ? "preset " + LoggerPresets::name(options->preset)
                               : "image " + options->imageFile;
    QTextStream(stderr) << "datalogger-sim: simulated logger (" << origin << ") on " << address
                        << " at " << options->baud << " baud, turnaround " << options->turnaroundMs
                        << " ms, latency " << options->latencyMs << " ms; Ctrl+C to stop.\n";
    // Runs until a signal from quitOnSignals, or another quit, stops the event loop.
    const int result = app.exec();
    // A final save on the way out; a failure is only printed and does not change the exit code.
    if (keeper && !keeper->saveNow(&error))
        QTextStream(stderr) << "datalogger-sim: " << error << '\n';
    // signalFd stays -1 when no notifier was made, so only a descriptor that was opened is closed.
    if (signalFd >= 0)
        ::close(signalFd);
    return result;
}
