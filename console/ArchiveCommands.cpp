/*
 * Connects the Defaults tab's archive controls and two File menu actions to the archiver and the
 * settings store. The constructor first shows the stored values, then connects four signals. The
 * on/off box and the archive field are saved as soon as they change; a field that names no archive
 * is put back to the stored text. Opening a series resolves the archive, opens its database and
 * lists the archived loggers. Once the operator picks one, its series is exported into a memory
 * buffer and read back as tidy text for a data viewer.
 */
#include "console/ArchiveCommands.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveFiles.h"
#include "archive/ArchiveList.h"
#include "console/DownloadArchiver.h"
#include "console/OpenDownloadCommand.h"
#include "logger/download/DownloadTableReader.h"
#include "logger/download/SafeFileName.h"
#include "platform/Dialogs.h"
#include "platform/StartupSettings.h"
#include "ui_FrmStartup.h"

#include <QBuffer>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>

namespace {

const QString Title = QStringLiteral("Archive");

} // namespace

ArchiveCommands::ArchiveCommands(const Parts &parts, QObject *parent) : QObject(parent), m_p(parts)
{
    showSettings();
    connect(m_p.ui.ChkArchiveOn, &QCheckBox::clicked, this, &ArchiveCommands::ChkArchiveOn_Click);
    connect(m_p.ui.TxtArchive, &QLineEdit::editingFinished, this, &ArchiveCommands::TxtArchive_LostFocus);
    connect(m_p.ui.mnuFileImportArchive, &QAction::triggered, this, &ArchiveCommands::importFiles);
    connect(m_p.ui.mnuFileOpenArchived, &QAction::triggered, this, &ArchiveCommands::openArchivedSeries);
}

void ArchiveCommands::showSettings()
{
    // The box shows what the archiver reports as on, not the raw setting text.
    m_p.ui.ChkArchiveOn->setChecked(m_p.archiver.isOn());
    m_p.ui.TxtArchive->setText(m_p.settings.get(QStringLiteral("Archive"), QString()));
}

void ArchiveCommands::ChkArchiveOn_Click()
{
    // Stored as "1" or "0".
    m_p.settings.save(QStringLiteral("ArchiveOn"), m_p.ui.ChkArchiveOn->isChecked() ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"));
}

void ArchiveCommands::TxtArchive_LostFocus()
{
    const QString text = m_p.ui.TxtArchive->text().trimmed();
    // Leaving the field unchanged saves nothing and checks nothing, so just passing through it
    // never brings up a box.
    if (text == m_p.settings.get(QStringLiteral("Archive"), QString()))
        return;
    QString error;
    // An empty text is saved without parsing, and so turns the archive name off. A non-empty text
    // that fails to parse is refused, and the field goes back to the stored name.
    if (!text.isEmpty() && !ArchiveTarget::parse(text, &error)) {
        m_p.dialogs.Message_Box(QStringLiteral("This names no archive: ") + error,
                                int(Dialogs::OkOnly) | Dialogs::Exclamation, Title);
        m_p.ui.TxtArchive->setText(m_p.settings.get(QStringLiteral("Archive"), QString()));
        return;
    }
    m_p.settings.save(QStringLiteral("Archive"), text);
}

void ArchiveCommands::say(const QString &text, bool problem)
{
    m_p.dialogs.Message_Box(text, int(Dialogs::OkOnly) | (problem ? Dialogs::Exclamation : Dialogs::Information),
                            Title);
}

void ArchiveCommands::importFiles()
{
    const QString file = m_p.dialogs.getOpenFileName(
        QStringLiteral("Import into Archive"), m_p.dataFolder(),
        QStringLiteral("Downloads and calibration logs (*.CSV *.csv *.RAW *.raw);;All files (*)"));
    if (file.isEmpty())
        return;
    const ArchiveImport::Outcome outcome = m_p.archiver.import(file);
    // The summary's tone follows the outcome: an exclamation box when the import failed, an
    // information box otherwise.
    say(ArchiveFiles::summary(QFileInfo(file).fileName(), outcome), !outcome.ok);
}

QString ArchiveCommands::chooseLogger(const QStringList &serials)
{
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("OpenArchivedSeries"));
    dialog.setWindowTitle(QStringLiteral("Open Archived Series"));
    dialog.setLabelText(QStringLiteral("Logger serial number:"));
    dialog.setComboBoxItems(serials);
    dialog.setComboBoxEditable(false);
    // The first serial is preselected; the caller only gets here with at least one serial.
    dialog.setTextValue(serials.value(0));
    if (m_p.dialogs.runModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

void ArchiveCommands::openArchivedSeries()
{
    QString error;
    const std::optional<ArchiveTarget> target = m_p.archiver.target(&error);
    if (!target)
        return say(error, true);
    ArchiveDatabase archive(*target);
    std::optional<QJsonObject> contents;
    // Contents are only asked for when the database opened. Either failure leaves contents empty,
    // with the reason in error.
    if (archive.open(&error))
        contents = ArchiveList::contents(archive, &error);
    if (!contents)
        return say(error, true);
    QStringList serials;
    for (const QJsonValue &logger : contents->value(QStringLiteral("loggers")).toArray())
        serials << logger.toObject().value(QStringLiteral("serialNumber")).toString();
    // An archive with no loggers is reported as information, not as a problem.
    if (serials.isEmpty())
        return say(QStringLiteral("The archive %1 holds no downloads yet.").arg(target->describe()), false);
    const QString serial = chooseLogger(serials);
    if (serial.isEmpty())
        return;
    ArchiveExport::Request request;
    request.serialNumber = serial;
    QBuffer series;
    // The export goes into a buffer in memory, so no file is left behind. The busy state covers
    // only the export itself.
    series.open(QIODevice::WriteOnly);
    m_p.dialogs.setBusy(true);
    const ArchiveExport::Outcome outcome = ArchiveExport::write(archive, request, series);
    m_p.dialogs.setBusy(false);
    if (!outcome.ok)
        return say(outcome.error, true);
    // The buffer's bytes are read like a tidy-text download named after a file-safe form of the
    // serial. The facts' serial number is then set from the operator's choice.
    DownloadRead read = DownloadTableReader::readTidyText({series.data(), {}, {}},
                                                          QStringLiteral("%1 archive").arg(SafeFileName::part(serial)));
    read.table.facts.serialNumber = serial;
    m_p.viewers.show(std::move(read), QStringLiteral("Open Archived Series"));
}
