/*
 * Runs the datalogger-cli binary as a child process whose HOME and XDG_CONFIG_HOME point into a
 * temporary folder, and collects its exit code, crash flag and both output streams. A caller may
 * pass a cue: once that text shows on stderr, a callback can act on the live process. SimOnPty
 * starts the simulator on an image file and takes the first stdout line as the device it serves.
 * Its destructor kills and reaps the simulator.
 */
#include "tests/cli/CliRun.h"

#include <QDir>
#include <gtest/gtest.h>

CliRun::CliRun()
{
    // Creates the whole folder chain inside the fresh temporary home, so that saveImage can write
    // imageFile() before the first run.
    QDir().mkpath(demoDataFolder());
}

QString CliRun::imageFile() const
{
    return demoDataFolder() + QStringLiteral("/DemoLogger.img");
}

QString CliRun::demoDataFolder() const
{
    return home() + QStringLiteral("/LoggerData/Demo");
}

void CliRun::saveImage(const LoggerImage &image) const
{
    QString error;
    ASSERT_TRUE(image.save(imageFile(), &error)) << error.toStdString();
}

CliRun::Result CliRun::run(const QStringList &arguments, const QString &cue,
                           const std::function<void(QProcess &)> &whileRunning) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    // These entries are inserted after the system ones, so they override them, HOME included.
    for (const QString &name : m_environment.keys())
        environment.insert(name, m_environment.value(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DATALOGGER_CLI_PATH), arguments);
    Result result;
    // If the process does not start within 10 s, the result keeps its defaults: exit code -1, not
    // crashed, empty output.
    if (!process.waitForStarted(10000))
        return result;
    QByteArray err;
    if (!cue.isEmpty()) {
        // Reading stderr here consumes it, so it is kept in err and put in front of the rest at
        // the end. The loop also stops when the process exits, and each wait lasts at most 1 s.
        while (!err.contains(cue.toUtf8()) && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            err += process.readAllStandardError();
        }
        // The callback is skipped when the process ended before, or without, printing the cue.
        if (process.state() == QProcess::Running && whileRunning)
            whileRunning(process);
    }
    process.waitForFinished(180000);
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(err + process.readAllStandardError());
    return result;
}

SimOnPty::SimOnPty(const QString &imageFile, const QStringList &arguments)
{
    // Simulator stderr is forwarded to the test's own stderr, so only stdout is read here.
    m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sim.start(QStringLiteral(DATALOGGER_SIM_PATH), QStringList{QStringLiteral("--image"), imageFile} + arguments);
    if (!m_sim.waitForStarted(10000))
        return;
    // Waits until a whole line is buffered, or until a 10 s wait brings nothing.
    while (!m_sim.canReadLine() && m_sim.waitForReadyRead(10000)) {
    }
    const QString line = QString::fromLocal8Bit(m_sim.readLine().trimmed());
    // Any other line leaves m_device empty, which the tests treat as a reason to skip.
    if (line.startsWith(QStringLiteral("/dev/")) || line.contains(QStringLiteral("://")))
        m_device = line;
}

SimOnPty::~SimOnPty()
{
    kill();
}

void SimOnPty::kill()
{
    m_sim.kill();
    m_sim.waitForFinished();
}
