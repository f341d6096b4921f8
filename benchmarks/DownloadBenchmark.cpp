// Download figures, not assertions: run
//   ./build/benchmarks/download_benchmark
// Each case runs in a child process of its own, so each peak memory figure
// is its own. The wire cases run the program as it runs on a PC (the real
// serial-port class, Qt's event loop, real files) against datalogger-sim on
// a pseudo-terminal, the simulator pacing every character at the baud rate.
// The memory cases run in virtual time and compare a small logger with a
// 4 MiB one: what the download itself adds to the resident memory.
#include "benchmarks/BareClient.h"
#include "benchmarks/WindowDownload.h"
#include "tests/logger/DownloadBench.h"
#include "tests/logger/RecordedTest.h"

#include "logger/LoggerConnection.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/DevicePort.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <vector>
#include <sys/resource.h>

namespace {

constexpr int CharsPerLine = 8 + 43;
// The exchanges of one data line that wait for the logger's answer: the
// echo of the letter and the reply line.
constexpr int RepliesPerLine = 2;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident and peak resident memory, KiB, from /proc.
qint64 procStatus(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A finished test of four channels filling the given number of data lines.
RecordedTest testOfLines(int lines, int memoryTypeCode, int chips)
{
    RecordedTest test = RecordedTest::ramp(4, 0, 2 * lines - 1);
    test.memoryTypeCode = memoryTypeCode;
    test.memoryChips = chips;
    return test;
}

// Answers every box with its first button and names the file.
class BenchDialogs : public Dialogs
{
public:
    explicit BenchDialogs(QString file) : m_file(std::move(file)) {}
    int Message_Box(const QString &prompt, int, const QString &title) override
    {
        std::fprintf(stderr, "box \"%s\": %s\n", qPrintable(title), qPrintable(prompt));
        return Ok;
    }
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return m_file; }
    int runModal(QObject *) override { return 0; }
    void beep() override {}
    void setBusy(bool) override {}

private:
    QString m_file;
};

// datalogger-sim on a pseudo-terminal with a logger of `lines` data lines,
// in a scratch folder, stopped when the case ends. `device` is empty when
// it did not start.
struct Simulator
{
    QTemporaryDir dir;
    QProcess sim;
    QString device;

    // `network`: served as an RFC 2217 device server on a loopback port
    // instead, `device` then being its address.
    Simulator(int lines, int turnaroundMs, int blockMs, bool network = false)
    {
        device = start(lines, turnaroundMs, blockMs, network);
    }
    ~Simulator()
    {
        sim.kill();
        sim.waitForFinished();
    }

    QString start(int lines, int turnaroundMs, int blockMs, bool network)
    {
    const QString imageFile = dir.filePath(QStringLiteral("logger.img"));
    QString error;
    if (!testOfLines(lines, 3, 1).image().save(imageFile, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return {};
    }
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--image"), imageFile, QStringLiteral("--realtime")};
    if (turnaroundMs > 0)
        arguments << QStringLiteral("--turnaround-ms") << QString::number(turnaroundMs);
    if (blockMs > 0)
        arguments << QStringLiteral("--block-ms") << QString::number(blockMs);
    if (network)
        arguments << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0") << QStringLiteral("--rfc2217");
    sim.start(QStringLiteral(DATALOGGER_SIM_PATH), arguments);
    if (!sim.waitForStarted(10000))
        return {};
    while (!sim.canReadLine() && sim.waitForReadyRead(10000)) {
    }
    return QString::fromLocal8Bit(sim.readLine().trimmed());
}
};

// One line for the parent: wall seconds, CPU seconds, peak memory in KiB.
void report(double seconds, double cpu, bool complete)
{
    std::printf("RESULT %.6f %.6f %lld %d\n", seconds, cpu, procStatus("VmHWM:"), complete ? 1 : 0);
}

int wireCase(int baud, int lines, int turnaroundMs, int blockMs, bool network = false)
{
    Simulator simulator(lines, turnaroundMs, blockMs, network);
    const QTemporaryDir &dir = simulator.dir;
    const QString &device = simulator.device;
    if (device.isEmpty())
        return 1;

    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    StartupSettings(settings).save(QStringLiteral("CommPortNum"), QStringLiteral("1"));
    QtEventLoop loop;
    DevicePort port;
    BenchDialogs dialogs(dir.filePath(QStringLiteral("run")));
    LoggerConnection connection(port, loop, settings, dialogs);
    connection.link.setDeviceOverride(device);
    connection.link.baud().setAutoBaud(baud != 9600);
    DataDownload::Hooks hooks = connection.downloadHooks();
    hooks.fileOptions = [&dir] { return DownloadFiles::Options{dir.path(), true, true}; };
    connection.download.setHooks(hooks);

    connection.link.subCommConnect();
    const qint64 end = loop.elapsedNs() + 120'000'000'000LL;
    while (!(connection.header.headerValid && !connection.link.sequences().isRunning())
           && loop.elapsedNs() < end)
        loop.yieldUntil(end);
    if (!connection.header.headerValid) {
        std::fprintf(stderr, "the header was not read\n");
        return 1;
    }
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    // The data lines alone, from the first line's progress to the last: the
    // exchanges before and after them (status, pointers, the end of data,
    // the download noted in the header) are the program's own.
    double linesFrom[2] = {-1, -1};
    double linesTo[2] = {-1, -1};
    QObject::connect(&connection.download, &DataDownload::progressChanged,
                     [&](qint64 value, qint64 remaining) {
                         double *mark = value == 0 && linesFrom[0] < 0 ? linesFrom
                                        : remaining == 0              ? linesTo
                                                                      : nullptr;
                         if (mark) {
                             mark[0] = double(wall.nsecsElapsed()) / 1e9;
                             mark[1] = cpuSeconds();
                         }
                     });
    connection.link.sequences().runCommand([&] { connection.download.subReadData(); });
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    if (linesFrom[0] >= 0 && linesTo[0] >= 0)
        std::printf("LINES %.6f %.6f\n", linesTo[0] - linesFrom[0], linesTo[1] - linesFrom[1]);
    report(seconds, cpu, connection.download.ending() == DataDownload::Ending::Complete);
    return 0;
}

// The window's download of the same logger: Log On, the header shown,
// Download. Its figures are the download's; Log On to the header shown is
// printed on stderr.
int windowCase(int baud, int lines, int turnaroundMs, int blockMs)
{
    Simulator simulator(lines, turnaroundMs, blockMs);
    const QTemporaryDir &dir = simulator.dir;
    const QString &device = simulator.device;
    if (device.isEmpty())
        return 1;
    BenchDialogs dialogs(dir.filePath(QStringLiteral("window run")));
    const WindowDownloadTimes times = runWindowDownload(device, baud, dir, dialogs, cpuSeconds);
    if (times.logOnSeconds < 0) {
        std::fprintf(stderr, "the window did not read the header\n");
        return 1;
    }
    std::printf("LOGON %.6f\n", times.logOnSeconds);
    report(times.downloadSeconds, times.downloadCpu, times.complete);
    return 0;
}

// The same lines read by the bare client, on the same kind of line.
int bareCase(int baud, int lines, int turnaroundMs, int blockMs)
{
    Simulator simulator(lines, turnaroundMs, blockMs);
    const QTemporaryDir &dir = simulator.dir;
    const QString &device = simulator.device;
    if (device.isEmpty())
        return 1;
    BareClient client;
    if (!client.open(device, 9600) || (baud == 115200 && !client.switchTo115200())) {
        std::fprintf(stderr, "bare client: %s\n", qPrintable(client.error()));
        return 1;
    }
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    const bool complete = client.readLines(lines);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    if (!complete)
        std::fprintf(stderr, "bare client: %s\n", qPrintable(client.error()));
    std::printf("LINES %.6f %.6f\n", seconds, cpu);
    report(seconds, cpu, complete);
    return 0;
}

int memoryCase(int lines, int memoryTypeCode, int chips)
{
    const LoggerImage image = testOfLines(lines, memoryTypeCode, chips).image();
    DownloadBench bench(image);
    bench.chooseName(QStringLiteral("run"));
    bench.options.raw = true;
    // The bench's wire recorder is test equipment: emptied as the lines go,
    // it does not count against the program.
    bench.atAddress([&bench](qint64) { bench.port.forget(); });
    const qint64 before = procStatus("VmRSS:");
    resetPeakMemory();
    QElapsedTimer wall;
    wall.start();
    bench.download();
    std::printf("%7d lines (%5lld KiB of memory): resident before %lld KiB, peak during the download "
                "%lld KiB, growth %lld KiB, %.1f s in virtual time%s\n",
                lines, qint64(image.data.size()) / 1024, before, procStatus("VmHWM:"),
                procStatus("VmHWM:") - before, double(wall.nsecsElapsed()) / 1e9,
                bench.downloader.ending() == DataDownload::Ending::Complete ? "" : " (INCOMPLETE)");
    return 0;
}

int runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return child.exitCode();
}

struct Figures
{
    double seconds = 0;
    double cpu = 0;
    qint64 peakKiB = 0;
    bool complete = false;
    double logOnSeconds = -1;
    double linesSeconds = -1;
    double linesCpu = -1;
};

// A case in a child of its own; nothing when it failed.
std::optional<Figures> measure(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    std::fputs(child.readAllStandardError().constData(), stderr);
    double logOn = -1;
    double lines[2] = {-1, -1};
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 2 && f[0] == "LOGON")
            logOn = f[1].toDouble();
        if (f.size() == 3 && f[0] == "LINES") {
            lines[0] = f[1].toDouble();
            lines[1] = f[2].toDouble();
        }
        if (f.size() == 5 && f[0] == "RESULT")
            return Figures{f[1].toDouble(), f[2].toDouble(), f[3].toLongLong(), f[4] == "1", logOn, lines[0], lines[1]};
    }
    return std::nullopt;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double spread(const std::vector<double> &values)
{
    if (values.empty())
        return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

// The program and the bare client, `runs` times each, alternating so that
// both see the same load.
bool compareCase(int baud, int lines, int turnaroundMs, int blockMs, int runs)
{
    const QStringList c{QString::number(baud), QString::number(lines), QString::number(turnaroundMs),
                        QString::number(blockMs)};
    std::vector<double> programTime, programCpu, bareTime, bareCpu, timeRatio, cpuRatio, windowRatio, logOn;
    std::vector<double> linesTimeRatio, linesCpuRatio;
    qint64 peak = 0;
    bool complete = true;
    for (int run = 0; run < runs; ++run) {
        const std::optional<Figures> program = measure(QStringList{QStringLiteral("--wire")} + c);
        const std::optional<Figures> bare = measure(QStringList{QStringLiteral("--bare")} + c);
        const std::optional<Figures> window = measure(QStringList{QStringLiteral("--window")} + c);
        if (!program || !bare || !window)
            return false;
        complete = complete && window->complete;
        windowRatio.push_back(window->seconds / program->seconds);
        logOn.push_back(window->logOnSeconds);
        complete = complete && program->complete && bare->complete;
        peak = std::max(peak, program->peakKiB);
        programTime.push_back(program->seconds);
        programCpu.push_back(program->cpu);
        bareTime.push_back(bare->seconds);
        bareCpu.push_back(bare->cpu);
        timeRatio.push_back(program->seconds / bare->seconds);
        cpuRatio.push_back(program->cpu / std::max(bare->cpu, 1e-6));
        linesTimeRatio.push_back(program->linesSeconds / bare->linesSeconds);
        linesCpuRatio.push_back(program->linesCpu / std::max(bare->linesCpu, 1e-6));
    }
    const double wire = lines * (CharsPerLine * 10.0 / baud + RepliesPerLine * turnaroundMs / 1000.0);
    const auto range = [](const std::vector<double> &v) {
        return QStringLiteral("%1 (%2-%3)")
            .arg(median(v), 0, 'f', 3)
            .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 3)
            .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 3);
    };
    std::printf("| %6d | %5d | %2d ms | %s | %7.2f s (%.2f) | %7.2f s | %s | %.3f | %s | %s | %s "
                "| %.3f | %.2f s | %6lld KiB |%s\n",
                baud, lines, turnaroundMs, blockMs > 0 ? qPrintable(QStringLiteral("%1 ms").arg(blockMs)) : "each byte",
                median(programTime), spread(programTime), median(bareTime), qPrintable(range(timeRatio)),
                median(programTime) / wire, qPrintable(range(cpuRatio)), qPrintable(range(linesTimeRatio)),
                qPrintable(range(linesCpuRatio)), median(windowRatio), median(logOn), peak,
                complete ? "" : " INCOMPLETE");
    std::fflush(stdout);
    return true;
}

// The tool's download over RFC 2217 on a loopback port against the same
// on the pseudo-terminal, alternating, `runs` times each.
bool networkCase(int lines, int runs)
{
    const QStringList c{QStringLiteral("115200"), QString::number(lines), QStringLiteral("0"), QStringLiteral("0")};
    std::vector<double> timeRatio, cpuRatio, ptyTime, netTime;
    bool complete = true;
    for (int run = 0; run < runs; ++run) {
        const std::optional<Figures> pty = measure(QStringList{QStringLiteral("--wire")} + c);
        const std::optional<Figures> net = measure(QStringList{QStringLiteral("--wire")} + c + QStringList{QStringLiteral("net")});
        if (!pty || !net)
            return false;
        complete = complete && pty->complete && net->complete;
        ptyTime.push_back(pty->seconds);
        netTime.push_back(net->seconds);
        timeRatio.push_back(net->seconds / pty->seconds);
        cpuRatio.push_back(net->cpu / std::max(pty->cpu, 1e-6));
    }
    std::printf("| 115200 | %5d | %7.2f s (%.2f) | %7.2f s (%.2f) | %.3f (%.3f-%.3f) | %.2f (%.2f-%.2f) |%s\n", lines,
                median(ptyTime), spread(ptyTime), median(netTime), spread(netTime), median(timeRatio),
                *std::min_element(timeRatio.begin(), timeRatio.end()),
                *std::max_element(timeRatio.begin(), timeRatio.end()), median(cpuRatio),
                *std::min_element(cpuRatio.begin(), cpuRatio.end()),
                *std::max_element(cpuRatio.begin(), cpuRatio.end()), complete ? "" : " INCOMPLETE");
    std::fflush(stdout);
    return true;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--window") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return windowCase(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if ((args.size() == 5 || args.size() == 6) && args[0] == QLatin1String("--wire"))
        return wireCase(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt(),
                        args.value(5) == QLatin1String("net"));
    if (args.size() == 5 && args[0] == QLatin1String("--bare"))
        return bareCase(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    if (args.size() == 4 && args[0] == QLatin1String("--memory"))
        return memoryCase(args[1].toInt(), args[2].toInt(), args[3].toInt());
    const int runs = args.size() == 2 && args[0] == QLatin1String("--runs") ? std::max(1, args[1].toInt()) : 3;
    std::printf("Download against datalogger-sim --realtime on a pseudo-terminal, the program against a bare\n"
                "client doing the same exchange on the same line; median of %d runs (spread), load %.2f:\n\n",
                runs, loadAverage());
    std::printf("| Baud | Lines | Turnaround | Delivery | Tool | Bare client | Time tool / bare | Time / wire model "
                "| CPU tool / bare | Data lines only: time | Data lines only: CPU | Window / tool | Log On to header "
                "| Peak memory |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    int failures = 0;
    // Baud, lines, turnaround, delivery in blocks of (0: each byte when due).
    for (const std::array<int, 4> &c : std::vector<std::array<int, 4>>{{115200, 2000, 0, 0},
                                                                      {115200, 2000, 1, 0},
                                                                      {115200, 2000, 0, 1},
                                                                      {9600, 300, 0, 0},
                                                                      {9600, 300, 16, 0}})
        failures += !compareCase(c[0], c[1], c[2], c[3], runs);
    std::printf("\nThe tool's download over RFC 2217 (datalogger-sim --listen --rfc2217 on a loopback port)\n"
                "against the pseudo-terminal, same image and pacing; median of %d runs (spread):\n\n"
                "| Baud | Lines | Pseudo-terminal | RFC 2217 | Time RFC 2217 / pty | CPU RFC 2217 / pty |\n"
                "|---|---|---|---|---|---|\n", runs);
    std::fflush(stdout);
    failures += !networkCase(2000, runs);
    std::printf("\nMemory the download adds, in virtual time:\n");
    std::fflush(stdout);
    // 2,000 lines on one 64 KiB chip; 4 MiB: eight 512 KiB chips, full.
    failures += runChild({"--memory", "2000", "2", "1"}) != 0;
    failures += runChild({"--memory", "262143", "5", "8"}) != 0;
    return failures;
}
