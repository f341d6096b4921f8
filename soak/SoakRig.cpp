/*
 * Builds the world for one soak operation and drives the connection's sequences under virtual
 * time. The constructor wires the simulated logger, port, wire record and connection together,
 * saves the port and the scratch folder into a settings file in the temporary directory, then
 * builds and loads the main window. logOn and replug both end in runSequence, which runs the loop
 * until a new-connection sequence has been seen to start and then stop. waitIdle and runCommand
 * make callers wait until the link's single sequence is free.
 */
#include "soak/SoakRig.h"

#include "platform/StartupSettings.h"
#include "ui_FrmStartup.h"

#include <QDir>

SoakRig::SoakRig(const LoggerImage &image, SoakRandom &random)
    : dialogs(random)
    , settings(scratch.filePath(QStringLiteral("settings.ini")))
    , logger(loop, image)
    , port(loop, logger)
    , connection(port, loop, settings, dialogs)
{
    loop.setTimeLimitNs(TimeLimitNs);
    QDir().mkpath(folder());
    dialogs.setFolder(folder());
    // Both settings are saved before the window is built, so Form_Load finds the port number and
    // the scratch data folder as its default path.
    StartupSettings(settings).save(QStringLiteral("CommPortNum"), QStringLiteral("1"));
    StartupSettings(settings).save(QStringLiteral("DefaultPath"), folder());
    wire.attach(port);
    window = std::make_unique<FrmStartup>(loop, dialogs, printer, settings, connection,
                                          FrmStartup::Options{folder(), false, QString()});
    window->Form_Load();
    // Every download keeps its RAW file, which resuming and the checks read.
    window->ui().chkRAW->setChecked(true);
}

SoakRig::~SoakRig()
{
    // The connection is shut down while the window still exists. The port taps are cleared last
    // because `wire` is declared after `port` and is destroyed before it, and the taps' lambdas
    // capture the WireRecord.
    connection.shutDown();
    window.reset();
    port.setWireTap({});
    port.setReadTap({});
}

bool SoakRig::connected()
{
    return connection.state.loggerConnected && connection.header.headerValid
        && !connection.link.sequences().isRunning();
}

bool SoakRig::runSequence()
{
    bool started = false;
    const QMetaObject::Connection watch = QObject::connect(
        &connection.link, &SerialLink::newConnectionStarting, &connection.link, [&started] { started = true; });
    // Checking isRunning alone could return before the sequence had even begun. At most 240
    // half-second steps, or 120 virtual seconds, are taken.
    for (int step = 0; step < 240 && !(started && !connection.link.sequences().isRunning()); ++step)
        loop.advanceSeconds(0.5);
    QObject::disconnect(watch);
    settle(1);
    return connected();
}

bool SoakRig::logOn()
{
    window->ui().CmdLogOn->click();
    return runSequence();
}

bool SoakRig::replug()
{
    logger.unplug();
    settle(10);
    logger.plugIn();
    return runSequence();
}

bool SoakRig::waitIdle(double seconds)
{
    // Steps are half a second, so the wait may end up to half a second past `seconds`. The result
    // is the running state read afresh, not the loop's exit reason.
    for (double waited = 0; connection.link.sequences().isRunning() && waited < seconds; waited += 0.5)
        loop.advanceSeconds(0.5);
    return !connection.link.sequences().isRunning();
}

bool SoakRig::runCommand(const std::function<void()> &command)
{
    // Returns false without calling runCommand when the link is still busy after waitIdle's
    // default 60 seconds.
    return waitIdle() && connection.link.sequences().runCommand(command);
}
