/*
 * Owns one command's link to a logger, real or demo: the constructor builds the event loop,
 * settings and serial port, connect picks the device, opens it and waits for the new-connection
 * sequence to read the header, and close restores the logger's rate and shuts the connection down.
 * Commands go through run and block in waitFor, which turns the event loop until a condition holds
 * or time runs out. Errors go to stderr and are kept in m_error, and header progress and status
 * texts are followed through signals. close acts once, from the destructor if not called before.
 */
#include "cli/CliSession.h"

#include "app/DemoLogger.h"
#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliProgress.h"
#include "cli/ExitCode.h"
#include "logger/LoggerConnection.h"
#include "platform/PortNames.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/DevicePort.h"

#include <QDir>
#include <cstdio>

namespace {


} // namespace

CliSession::CliSession(const CliOptions &options, CliDialogs &dialogs, CliProgress &progress)
    : m_options(options)
    , m_dialogs(dialogs)
    , m_progress(progress)
    , m_loop(std::make_unique<QtEventLoop>())
    , m_settings(DemoLogger::openSettings(options.demo))
    , m_serialPort(std::make_unique<DevicePort>())
{
}

void CliSession::complain(const QString &text)
{
    m_error = text;
    std::fprintf(stderr, "datalogger-cli: %s\n", qPrintable(text));
}

CliSession::~CliSession()
{
    close();
}

QString CliSession::dataFolder() const
{
    return dataFolderFor(m_options.demo, *m_settings);
}

QString CliSession::dataFolderFor(bool demo, SettingsStore &settings)
{
    // Demo mode always uses the demo folder; otherwise a DefaultPath naming a folder that does not
    // exist falls back to the default.
    const QString fallback = demo ? PortNames::demoDataFolder() : PortNames::defaultDataFolder();
    if (demo)
        return fallback;
    const QString configured = StartupSettings(settings).get(QStringLiteral("DefaultPath"), fallback);
    return QDir(configured).exists() ? configured : fallback;
}

bool CliSession::openDemo()
{
    QDir().mkpath(PortNames::demoDataFolder());
    m_demo = std::make_unique<DemoLogger>(*m_loop, m_options.image);
    m_demo->setSaveErrorHandler([this](const QString &error) { complain(error); });
    QString error;
    if (!m_demo->start(m_options.preset, m_loop->now(), &error)) {
        complain(error);
        return false;
    }
    m_device = QStringLiteral("demo");
    return true;
}

int CliSession::connect()
{
    if (m_options.demo) {
        if (!openDemo())
            return ExitCode::NoLogger;
    } else {
        // The configured port number is read within 0-32767 with 0 as default; --port wins over
        // it, and 0 with no --port leaves no device.
        const int number = StartupSettings(*m_settings).getInt(QStringLiteral("CommPortNum"), 0, 0, 32767);
        m_device = !m_options.port.isEmpty() ? m_options.port
                   : number > 0              ? PortNames::deviceForPort(number)
                                             : QString();
        if (m_device.isEmpty()) {
            complain(QStringLiteral("no port configured: name one with --port DEVICE, or use --demo"));
            return ExitCode::NoLogger;
        }
    }
    // The demo logger's port takes the serial port's place, so the connection below is built the
    // same way for both.
    Port &port = m_demo ? m_demo->port() : static_cast<Port &>(*m_serialPort);
    m_connection = std::make_unique<LoggerConnection>(port, *m_loop, *m_settings, m_dialogs);
    LoggerConnection &c = *m_connection;
    if (!m_demo)
        c.link.setDeviceOverride(m_device);
    c.link.setHandshake(!m_options.noHandshake);
    // Any --baud other than 9600, that is 115200 or auto, turns auto-baud on.
    c.link.baud().setAutoBaud(m_options.baud != u"9600");
    followTexts();
    // The reader's bar starts at 0 and is set back to 0 when the read ends.
    QObject::connect(&c.headerReader, &HeaderReader::progressChanged, &c.headerReader,
                     [this](double value, int maximum) {
                         // A read reports 0 with no bar open to start the bar with the maximum as
                         // its total in steps, positive values to move it, and 0 again to close
                         // it.
                         if (value > 0) {
                             m_progress.update(qint64(value));
                         } else if (m_readingHeader) {
                             m_progress.finish();
                             m_readingHeader = false;
                         } else {
                             m_progress.start(QStringLiteral("Reading header"), maximum, QStringLiteral("steps"));
                             m_readingHeader = true;
                         }
                     });

    // Before the sequence begins, isRunning is already false, so without this flag the wait below
    // would end at once.
    bool sequenceStarted = false;
    // The listener is tied to this local context so it is dropped when connect returns, before
    // sequenceStarted goes out of scope.
    QObject context;
    QObject::connect(&c.link, &SerialLink::newConnectionStarting, &context,
                     [&sequenceStarted] { sequenceStarted = true; });
    c.link.subCommConnect();
    if (!port.isOpen()) {
        complain(QStringLiteral("cannot open %1: %2").arg(m_device, port.openErrorText()));
        return ExitCode::NoLogger;
    }
    // The new-connection sequence reads the first lines, the events and
    // the header; it ends early when a read fails.
    waitFor([&] { return sequenceStarted && !c.link.sequences().isRunning(); }, m_options.timeoutSeconds);
    // A timeout can leave the sequence running with a header already marked valid, which does not
    // count as read.
    const bool read = c.header.headerValid && !c.link.sequences().isRunning();
    // Closes a header bar that a failed or timed-out read left open.
    m_progress.finish();
    // A missing logger is reported before a header failure, each with its own exit code.
    if (!c.state.loggerConnected) {
        complain(QStringLiteral("no logger detected on %1").arg(m_device));
        return ExitCode::NoLogger;
    }
    if (!read) {
        complain(QStringLiteral("the logger's header could not be read on %1").arg(m_device));
        return ExitCode::LinkFailure;
    }
    return ExitCode::Done;
}

void CliSession::followTexts()
{
    StatusByteCommands *statusByte = &m_connection->statusByte;
    QObject::connect(statusByte, &StatusByteCommands::statusLineChanged, statusByte,
                     [this](const QString &text) { m_statusLine = text; });
    QObject::connect(statusByte, &StatusByteCommands::batteryStopDateChanged, statusByte,
                     [this](const QString &text) { m_stopDate = text; });
    QObject::connect(statusByte, &StatusByteCommands::alertLabelChanged, statusByte,
                     [this](const QString &text, auto) { m_alert = text; });
}

void CliSession::run(const std::function<void()> &command)
{
    m_connection->link.sequences().runCommand(command);
}

bool CliSession::waitFor(const std::function<bool()> &done, double seconds)
{
    // The deadline is fixed once, so each yield waits only for what remains: 2.0 seconds puts the
    // end 2e9 ns past now.
    const qint64 end = m_loop->elapsedNs() + qint64(seconds * 1e9);
    while (!done() && m_loop->elapsedNs() < end)
        m_loop->yieldUntil(end);
    // The result comes from one last check, so a condition met just at the deadline still counts
    // as success.
    return done();
}

void CliSession::close()
{
    // close runs both when called directly and from the destructor; m_closed makes the second call
    // do nothing.
    if (m_closed)
        return;
    m_closed = true;
    if (m_connection) {
        // A line without CTS keeps the logger at the rate it was left at.
        // An interrupted run ends at once: it may be waiting on a silent logger.
        if (m_connection->state.loggerConnected && !m_connection->state.interrupted
            && !m_connection->link.sequences().isRunning())
            run([this] { m_connection->link.restoreLoggerBaud(); });
        m_connection->shutDown();
    }
    if (m_demo) {
        QString error;
        // A demo's image is saved at close; a failure is reported on stderr, and close still
        // returns normally.
        if (!m_demo->saveImage(&error))
            complain(error);
    }
}
