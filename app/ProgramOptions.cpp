/*
 * Turns the command line into a ProgramOptions value. Any outcome that ends the run at once comes
 * back with exitNow set and a message: a parse error, help, version, a stray positional argument
 * or a network port address that does not parse. Errors carry exit code 2, while help and version
 * leave the code at its default. Otherwise the demo flag, port, preset and image are filled in.
 * dataFolder and windowOptions derive the startup window's settings from those fields, so they are
 * only meaningful after a parse that did not exit.
 */
#include "app/ProgramOptions.h"

#include "platform/PortAddress.h"
#include "platform/PortNames.h"
#include "sim/LoggerPresets.h"

#include <QCommandLineParser>

ProgramOptions ProgramOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Operator program for KORVAN sensor data loggers on a serial port."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program version and exit."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Use the built-in simulated logger as the port."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use serial DEVICE for this run instead of the "
                                                 "configured port number; a device server on the "
                                                 "network is rfc2217://HOST:PORT or "
                                                 "socket://HOST:PORT."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption preset(QStringLiteral("preset"),
                                    QStringLiteral("Demo mode: start the simulated logger afresh "
                                                   "as one of: %1 (default: as its image file "
                                                   "left it, else finished).")
                                        .arg(LoggerPresets::names().join(QStringLiteral(", "))),
                                    QStringLiteral("NAME"));
    const QCommandLineOption image(QStringLiteral("image"),
                                   QStringLiteral("File that keeps the demo logger's memory "
                                                  "between runs."),
                                   QStringLiteral("FILE"));
    parser.addOptions({help, version, demo, port, preset, image});
    // Every usage text shown replaces any "<executable_name>" placeholder in the parser's help
    // with "datalogger".
    const auto usage = [&parser] {
        return parser.helpText().replace(QStringLiteral("<executable_name>"),
                                         QStringLiteral("datalogger"));
    };

    ProgramOptions options;
    // An unknown option or an option missing its value ends the run with code 2, showing the
    // parser's error line above the usage.
    if (!parser.parse(arguments)) {
        options.exitNow = true;
        options.exitCode = 2;
        options.message = parser.errorText() + u'\n' + usage();
        return options;
    }
    if (parser.isSet(help)) {
        options.exitNow = true;
        options.message = usage();
        return options;
    }
    if (parser.isSet(version)) {
        options.exitNow = true;
        options.message = QStringLiteral("datalogger %1 (Z8-v7.7.0)\n").arg(DATALOGGER_VERSION);
        return options;
    }
    // The program takes no positional arguments; only the first one found is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        options.exitNow = true;
        options.exitCode = 2;
        options.message = QStringLiteral("Unexpected argument: %1\n%2")
                              .arg(parser.positionalArguments().first(), usage());
        return options;
    }
    options.demo = parser.isSet(demo);
    options.port = parser.value(port);
    QString addressError;
    // Only a port written as a network address is checked here, and a plain serial device name
    // passes unchecked. An address that PortAddress::parse rejects ends the run with code 2 and
    // the reason it gave.
    if (PortAddress::isNetwork(options.port) && !PortAddress::parse(options.port, &addressError)) {
        options.exitNow = true;
        options.exitCode = 2;
        options.message = addressError + u'\n' + usage();
        return options;
    }
    options.preset = parser.value(preset);
    options.image = parser.value(image);
    return options;
}

QString ProgramOptions::dataFolder() const
{
    // The demo mode keeps its data in its own folder, apart from the one used with a real port.
    return demo ? PortNames::demoDataFolder() : PortNames::defaultDataFolder();
}

FrmStartup::Options ProgramOptions::windowOptions() const
{
    return FrmStartup::Options{dataFolder(), demo, port};
}
