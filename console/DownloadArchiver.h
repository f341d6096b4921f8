#pragma once

#include <QString>
#include <functional>

class Dialogs;
class StartupSettings;

// Puts each complete download made in the window into the archive (the
// Archive setting, else archive.sqlite in the data folder) unless the
// ArchiveOn setting is 0. The download's files are never touched; an
// archive that cannot take it is said in a box, the files kept.
class DownloadArchiver
{
public:
    DownloadArchiver(StartupSettings &settings, Dialogs &dialogs, std::function<QString()> dataFolder);

    // `base`: the download's files without their extensions.
    void archive(const QString &base);

private:
    StartupSettings &m_settings;
    Dialogs &m_dialogs;
    std::function<QString()> m_dataFolder;
};
