/*
 * Starts the program: it parses the command line, sets up the Qt application with its event loop,
 * dialogs, printer and settings, then hands a port to the logger connection and the startup
 * window. The port is the simulated demo logger's when a demo is asked for, otherwise the real
 * device port. The demo is started before the window opens. Its image is saved after the event
 * loop returns.
 */
#include "app/DemoLogger.h"
#include "app/DemoMenu.h"
#include "app/ProgramOptions.h"
#include "console/FrmStartup.h"
#include "logger/LoggerConnection.h"
#include "platform/PortNames.h"
#include "platform/SettingsStore.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/DevicePort.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    // Help and version answer without a display, before the window toolkit starts.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // exitNow means the run ends here without opening a window; a nonzero exit code sends the
    // message to stderr instead of stdout.
    const ProgramOptions options = ProgramOptions::parse(arguments);
    if (options.exitNow) {
        std::fputs(qPrintable(options.message), options.exitCode ? stderr : stdout);
        return options.exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVAN Data Logger Software"));
    QApplication::setApplicationVersion(QStringLiteral(DATALOGGER_VERSION));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("datalogger")));

    QtEventLoop loop;
    QtDialogs dialogs;
    QtPrinter printer;
    std::unique_ptr<SettingsStore> settings = DemoLogger::openSettings(options.demo);
    DevicePort devicePort;
    std::unique_ptr<DemoLogger> demo;
    if (options.demo) {
        // Made before the window looks for it, so a first demo run starts quietly.
        QDir().mkpath(options.dataFolder());
        demo = std::make_unique<DemoLogger>(loop, options.image);
        demo->setSaveErrorHandler(
            [](const QString &error) { std::fprintf(stderr, "%s\n", qPrintable(error)); });
        QString error;
        // A demo that cannot start ends the program with exit code 2 before any window appears.
        if (!demo->start(options.preset, loop.now(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    }
    // From here on, the connection and the window work with a Port without knowing whether it is
    // the demo's or the real device.
    Port &port = demo ? demo->port() : static_cast<Port &>(devicePort);
    LoggerConnection connection(port, loop, *settings, dialogs);
    connection.link.setDeviceOverride(options.port);

    FrmStartup window(loop, dialogs, printer, *settings, connection, options.windowOptions());
    dialogs.setParentWindow(&window);
    printer.setParentWindow(&window);
    // The lambda reads the window's state on each call, so PDFs follow the window's current
    // default path rather than the one at startup.
    printer.setPdfFolder([&window] { return window.state().defaultPath; });
    if (demo)
        DemoMenu::add(window, *demo);
    window.show();
    window.Form_Load();
    const int result = QApplication::exec();
    // A demo image that fails to save is reported on stderr but does not change the exit code.
    if (demo) {
        QString error;
        if (!demo->saveImage(&error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return result;
}
