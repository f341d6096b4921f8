/*
 * Drives the real main window through Log On and then Download on the given device, timing each
 * step. Its settings live in window.ini inside the temporary directory, with port 1 and the
 * download path set to that directory, while the link's device override picks the actual port.
 * Controls are found by object name. If any control is missing, or no valid header arrives within
 * 120 s, the times come back with their -1 defaults. Because the Download click blocks through the
 * whole download, wall and CPU time are taken around that one call, and completion is read from
 * the download's ending.
 */
#include "benchmarks/WindowDownload.h"

#include "console/FrmStartup.h"
#include "logger/LoggerConnection.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtSerialPort.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

WindowDownloadTimes runWindowDownload(const QString &device, int baud, const QTemporaryDir &dir, Dialogs &dialogs,
                                      const std::function<double()> &cpuSeconds)
{
    WindowDownloadTimes times;
    SettingsStore settings(dir.filePath(QStringLiteral("window.ini")));
    StartupSettings startup(settings);
    startup.save(QStringLiteral("CommPortNum"), QStringLiteral("1"));
    startup.save(QStringLiteral("DefaultPath"), dir.path());
    QtEventLoop loop;
    QtPrinter printer;
    QtSerialPort port;
    LoggerConnection connection(port, loop, settings, dialogs);
    connection.link.setDeviceOverride(device);
    FrmStartup window(loop, dialogs, printer, settings, connection, FrmStartup::Options{dir.path(), false, device});
    window.show();
    window.Form_Load();
    // The controls by their names, as a screen reader or a script finds them.
    auto *logOn = window.findChild<QPushButton *>(QStringLiteral("CmdLogOn"));
    auto *download = window.findChild<QPushButton *>(QStringLiteral("CmdDownload"));
    auto *autoBaud = window.findChild<QCheckBox *>(QStringLiteral("ChkAutoBaud"));
    if (!logOn || !download || !autoBaud)
        return times;
    // Auto-baud is checked for every rate except 9600.
    autoBaud->setChecked(baud != 9600);

    QElapsedTimer wall;
    wall.start();
    logOn->click();
    // A 120 s limit in ns. The loop polls every 1 ms until the header is valid and no link
    // sequence is still running.
    const qint64 end = loop.elapsedNs() + 120'000'000'000LL;
    while (!(connection.header.headerValid && !connection.link.sequences().isRunning()) && loop.elapsedNs() < end)
        loop.yieldUntil(loop.elapsedNs() + 1'000'000);
    // On a timeout or a failed log-on, logOnSeconds and downloadSeconds both stay -1.
    if (!connection.header.headerValid)
        return times;
    times.logOnSeconds = double(wall.nsecsElapsed()) / 1e9;

    wall.restart();
    const double cpu0 = cpuSeconds();
    // The click runs the whole download before it returns.
    download->click();
    times.downloadSeconds = double(wall.nsecsElapsed()) / 1e9;
    times.downloadCpu = cpuSeconds() - cpu0;
    times.complete = connection.download.ending() == DataDownload::Ending::Complete;
    connection.shutDown();
    return times;
}
