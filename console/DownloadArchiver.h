#pragma once

#include "archive/ArchiveImport.h"
#include "archive/ArchiveTarget.h"

#include <QString>
#include <functional>
#include <optional>

class Dialogs;
class StartupSettings;

// Puts each complete download made in the window, and each calibration
// written to a logger (through the calibration log), into the archive (the
// Archive setting, else archive.sqlite in the data folder) unless the
// ArchiveOn setting is 0. The files are never touched; an archive that
// cannot take them is said in a box, the files kept.
class DownloadArchiver
{
public:
    DownloadArchiver(StartupSettings &settings, Dialogs &dialogs, std::function<QString()> dataFolder);

    // Whether downloads and calibrations go into the archive by themselves.
    bool isOn() const;
    // The archive the settings name; why not, when they name none.
    std::optional<ArchiveTarget> target(QString *error) const;

    // Imports one file into the archive the settings name, on or off.
    ArchiveImport::Outcome import(const QString &file);

    // `base`: the download's files without their extensions.
    void archive(const QString &base);
    // The calibration log was appended to: its new entries go in.
    void archiveCalibrationLog(const QString &file);

private:
    void importOrSay(const QString &file, const QString &failure, const QString &title);

    StartupSettings &m_settings;
    Dialogs &m_dialogs;
    std::function<QString()> m_dataFolder;
};
