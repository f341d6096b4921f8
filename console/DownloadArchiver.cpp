/*
 * Imports a download's files or a calibration log into the archive database that the settings
 * name, and reports a failed import in a message box. archive and archiveCalibrationLog both go
 * through importOrSay, which returns at once when archiving is off. Otherwise it calls import,
 * which resolves the target, opens the database and imports the file, with the busy indicator on
 * around that work. The outcome's error text is added below the caller's own failure sentence.
 */
#include "console/DownloadArchiver.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveFiles.h"
#include "logger/download/TidyFiles.h"
#include "platform/Dialogs.h"
#include "platform/StartupSettings.h"

#include <QFileInfo>

DownloadArchiver::DownloadArchiver(StartupSettings &settings, Dialogs &dialogs, std::function<QString()> dataFolder)
    : m_settings(settings), m_dialogs(dialogs), m_dataFolder(std::move(dataFolder))
{
}

bool DownloadArchiver::isOn() const
{
    // Any value other than 0 counts as on.
    return m_settings.getInt(QStringLiteral("ArchiveOn"), 1, 0, 1) != 0;
}

std::optional<ArchiveTarget> DownloadArchiver::target(QString *error) const
{
    return ArchiveFiles::target(m_settings.get(QStringLiteral("Archive"), QString()), m_dataFolder(), error);
}

void DownloadArchiver::archive(const QString &base)
{
    // The tidy file carries the counts, computed times and events; the CSV otherwise.
    const QString tidy = base + TidyFiles::TidyExtension;
    // The tidy file is used when it exists as a regular file; otherwise the plain .CSV is used.
    const QString file = QFileInfo(tidy).isFile() ? tidy : base + QStringLiteral(".CSV");
    importOrSay(file, QStringLiteral("The download was not added to the archive; its files are kept."),
               QStringLiteral("Download Not Archived"));
}

void DownloadArchiver::archiveCalibrationLog(const QString &file)
{
    importOrSay(file, QStringLiteral("The calibration log's new entries were not added to the archive; the log is kept."),
               QStringLiteral("Calibration Log Not Archived"));
}

ArchiveImport::Outcome DownloadArchiver::import(const QString &file)
{
    ArchiveImport::Outcome outcome;
    const std::optional<ArchiveTarget> target = this->target(&outcome.error);
    // With no target, the error written by target is returned and the outcome's other fields keep
    // their defaults.
    if (!target)
        return outcome;
    m_dialogs.setBusy(true);
    ArchiveDatabase database(*target);
    if (database.open(&outcome.error))
        outcome = ArchiveFiles::importFile(database, file, m_dialogs, ArchiveFiles::stationName());
    // The busy indicator is cleared whether the database failed to open or the import ran.
    m_dialogs.setBusy(false);
    return outcome;
}

void DownloadArchiver::importOrSay(const QString &file, const QString &failure, const QString &title)
{
    if (!isOn())
        return;
    const ArchiveImport::Outcome outcome = import(file);
    if (outcome.ok)
        return;
    // A blank line separates the caller's sentence from the archive's own error text.
    m_dialogs.Message_Box(failure + QStringLiteral("\r\n\r\n") + outcome.error,
                          int(Dialogs::OkOnly) | Dialogs::Exclamation, title);
}
