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

void DownloadArchiver::archive(const QString &base)
{
    if (m_settings.getInt(QStringLiteral("ArchiveOn"), 1, 0, 1) == 0)
        return;
    QString error;
    const QString configured = m_settings.get(QStringLiteral("Archive"), QString());
    const std::optional<ArchiveTarget> target =
        configured.isEmpty() ? ArchiveTarget::sqliteFile(ArchiveFiles::defaultArchive(m_dataFolder()))
                             : ArchiveTarget::parse(configured, &error);
    ArchiveImport::Outcome outcome;
    if (target) {
        // The tidy file carries the counts, computed times and events; the CSV otherwise.
        const QString tidy = base + TidyFiles::TidyExtension;
        const QString file = QFileInfo(tidy).isFile() ? tidy : base + QStringLiteral(".CSV");
        m_dialogs.setBusy(true);
        ArchiveDatabase database(*target);
        if (database.open(&error))
            outcome = ArchiveFiles::importFile(database, file, m_dialogs, ArchiveFiles::stationName());
        else
            outcome.error = error;
        m_dialogs.setBusy(false);
    } else {
        outcome.error = error;
    }
    if (outcome.ok)
        return;
    m_dialogs.Message_Box(QStringLiteral("The download was not added to the archive; its files are kept.\r\n\r\n")
                              + outcome.error,
                          int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Download Not Archived"));
}
