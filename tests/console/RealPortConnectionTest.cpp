/*
 * Runs the logger connection end to end with a real datalogger-sim process, the real port classes
 * and QtEventLoop, driven through FrmStartup's Log On button. Each test starts the sim and reads
 * the first line it prints to learn where to connect. It stores a data folder and a port number in
 * a temporary settings file and builds LoggerConnection and the startup window over them. It then
 * clicks Log On and spins the loop until the header is valid and no sequence runs, or 90 s pass.
 * The network test then kills and restarts the server and opens a second window on the same
 * settings.
 */
#include "console/FrmStartup.h"
#include "console/LoggerStatusView.h"
#include "logger/LoggerConnection.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/DevicePort.h"
#include "platform/qt/QtSerialPort.h"
#include "tests/support/RecordingPrinter.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui_FrmStartup.h"
#include "ui_LoggerStatusView.h"

#include <QDir>
#include <functional>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The whole program as it runs on a PC: the real serial-port class and Qt's
// own event loop, the windows, and datalogger-sim serving a finished test on
// its pseudo-terminal, as `datalogger --port <that device>` uses it.
TEST(RealPortConnection, LogOnReadsTheSimulatedLoggerThroughTheRealSerialPort)
{
    QProcess sim;
    sim.start(DATALOGGER_SIM_PATH, {"--preset", "finished"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    // Waits for the sim's first full output line; the loop also ends when a 10-second wait brings
    // nothing, and then the line read below does not name a device.
    while (!sim.canReadLine() && sim.waitForReadyRead(10000)) {
    }
    const QString device = QString::fromLocal8Bit(sim.readLine().trimmed());
    // Without a pseudo-terminal the serial port has nothing to open, so the test is skipped rather
    // than failed.
    if (!device.startsWith("/dev/"))
        GTEST_SKIP() << "datalogger-sim found no pseudo-terminal";

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    StartupSettings startup(settings);
    QDir().mkpath(dir.filePath("data"));
    startup.save("DefaultPath", dir.filePath("data"));
    // The stored port number is 1, while setDeviceOverride below points the link at the sim's
    // device instead.
    startup.save("CommPortNum", "1");
    QtEventLoop loop;
    ScriptedDialogs dialogs;
    QtSerialPort port;
    LoggerConnection connection(port, loop, settings, dialogs);
    connection.link.setDeviceOverride(device);
    RecordingPrinter printer;
    FrmStartup window(loop, dialogs, printer, settings, connection,
                      FrmStartup::Options{dir.filePath("data"), false});
    window.Form_Load();

    window.ui().CmdLogOn->click();
    // The deadline is 90 s on the loop's own clock, counted in nanoseconds (90'000'000'000 ns).
    const qint64 end = loop.elapsedNs() + 90'000'000'000LL;
    const auto done = [&] {
        return connection.header.headerValid && !connection.link.sequences().isRunning();
    };
    // The condition is checked again after each yieldUntil return. The wait ends once the header
    // is valid and the link's sequences have finished, or when the deadline passes.
    while (!done() && loop.elapsedNs() < end)
        loop.yieldUntil(end);

    EXPECT_TRUE(connection.state.loggerConnected);
    ASSERT_TRUE(connection.header.headerValid);
    EXPECT_EQ(window.ui().lblLgrStatus->text(), "Logger Connected");
    EXPECT_EQ(window.statusView().ui().LblRdSerialNum->text().trimmed(), "00041002");
    // The port's settings string shows the link switched the line to 115200 baud after logging on.
    EXPECT_EQ(port.settings(), "115200,N,8,1") << "the high-speed switch works over it too";
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.titles().join(", ").toStdString();

    connection.shutDown();
    sim.terminate();
    sim.waitForFinished(10000);
}

// A logger at a remote site: datalogger-sim as an RFC 2217 device server,
// chosen on the Defaults tab by kind, host and port number. The choice is
// kept for the next start.
TEST(RealPortConnection, NetworkPortChosenOnTheDefaultsTabReadsTheLogger)
{
    QProcess sim;
    sim.start(DATALOGGER_SIM_PATH, {"--preset", "finished", "--listen", "127.0.0.1:0", "--rfc2217"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    while (!sim.canReadLine() && sim.waitForReadyRead(10000)) {
    }
    const QString url = QString::fromLocal8Bit(sim.readLine().trimmed());
    ASSERT_TRUE(url.startsWith("rfc2217://127.0.0.1:")) << url.toStdString();

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    StartupSettings startup(settings);
    QDir().mkpath(dir.filePath("data"));
    startup.save("DefaultPath", dir.filePath("data"));
    startup.save("CommPortNum", "1");
    QtEventLoop loop;
    ScriptedDialogs dialogs;
    DevicePort port;
    LoggerConnection connection(port, loop, settings, dialogs);
    RecordingPrinter printer;
    FrmStartup window(loop, dialogs, printer, settings, connection,
                      FrmStartup::Options{dir.filePath("data"), false});
    window.Form_Load();

    window.ui().CboNetKind->setCurrentIndex(0);
    window.ui().TxtNetHost->setText("127.0.0.1");
    window.ui().TxtNetPort->setValue(url.section(u':', -1).toInt());
    // Clicking the network option stores the choice: by the next line the NetworkPort setting
    // already equals the sim's address.
    window.ui().OptCommNet->click();
    EXPECT_EQ(startup.get("NetworkPort", ""), url);
    window.ui().CmdLogOn->click();
    const qint64 end = loop.elapsedNs() + 90'000'000'000LL;
    const auto done = [&] {
        return connection.header.headerValid && !connection.link.sequences().isRunning();
    };
    while (!done() && loop.elapsedNs() < end)
        loop.yieldUntil(end);

    ASSERT_TRUE(connection.header.headerValid);
    EXPECT_EQ(window.ui().lblLgrStatus->text(), "Logger Connected");
    EXPECT_EQ(window.statusView().ui().LblRdSerialNum->text().trimmed(), "00041002");
    EXPECT_EQ(port.settings(), "115200,N,8,1") << "the rate is set on the server's line";
    EXPECT_TRUE(port.carriesModemLines()) << "the server passes the logger's CTS on";
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.titles().join(", ").toStdString();

    // The server switched off is a lost logger; switched on again on its
    // address, it is found and read again without the operator.
    sim.kill();
    sim.waitForFinished(10000);
    // Yields in steps of at most 50 ms so the condition is checked often. It returns the
    // condition's final value, not whether time ran out.
    const auto waitUntil = [&](const std::function<bool()> &condition, qint64 ns) {
        const qint64 limit = loop.elapsedNs() + ns;
        while (!condition() && loop.elapsedNs() < limit)
            loop.yieldUntil(qMin(limit, loop.elapsedNs() + 50'000'000));
        return condition();
    };
    EXPECT_TRUE(waitUntil([&] { return window.ui().lblLgrStatus->text() == "Logger Not Detected"; }, 20'000'000'000LL))
        << window.ui().lblLgrStatus->text().toStdString();
    EXPECT_FALSE(connection.state.loggerConnected);
    // The server is restarted on the same port number, so the address the connection already holds
    // reaches it again.
    sim.start(DATALOGGER_SIM_PATH, {"--preset", "finished", "--listen", "127.0.0.1:" + url.section(u':', -1), "--rfc2217"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    EXPECT_TRUE(waitUntil([&] { return connection.state.loggerConnected && connection.header.headerValid
                                       && !connection.link.sequences().isRunning(); },
                          90'000'000'000LL));
    EXPECT_EQ(window.ui().lblLgrStatus->text(), "Logger Connected");
    connection.shutDown();

    // Chosen again at the next start, the fields showing it.
    LoggerConnection again(port, loop, settings, dialogs);
    // A fresh LoggerConnection and FrmStartup on the same settings file show what the next start
    // loads from it.
    FrmStartup next(loop, dialogs, printer, settings, again, FrmStartup::Options{dir.filePath("data"), false});
    next.Form_Load();
    EXPECT_TRUE(next.ui().OptCommNet->isChecked());
    EXPECT_EQ(next.ui().TxtNetHost->text(), "127.0.0.1");
    EXPECT_EQ(next.ui().TxtNetPort->value(), url.section(u':', -1).toInt());
    again.shutDown();
    sim.terminate();
    sim.waitForFinished(10000);
}
