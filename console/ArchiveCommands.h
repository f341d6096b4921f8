#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace Ui {
class FrmStartup;
}
class Dialogs;
class DownloadArchiver;
class OpenDownloadCommand;
class StartupSettings;

// The archive in the window: the Defaults tab's archive on/off and the
// archive it names (kept in the settings the moment they change), File >
// "Import into Archive..." for older downloads and calibration logs, and
// File > "Open Archived Series..." which shows one logger's archived
// readings, across its downloads and tests, in a data viewer.
class ArchiveCommands : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        Ui::FrmStartup &ui;
        StartupSettings &settings;
        Dialogs &dialogs;
        DownloadArchiver &archiver;
        OpenDownloadCommand &viewers;
        std::function<QString()> dataFolder;
    };

    explicit ArchiveCommands(const Parts &parts, QObject *parent = nullptr);

    void ChkArchiveOn_Click();
    // The archive field was left: a name that is no archive is refused in a box.
    void TxtArchive_LostFocus();
    void importFiles();
    void openArchivedSeries();

private:
    void showSettings();
    void say(const QString &text, bool problem);
    // The logger the operator picks from those archived; empty when cancelled.
    QString chooseLogger(const QStringList &serials);

    Parts m_p;
};
