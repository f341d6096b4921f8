/*
 * Ties the data download to the main window in two steps, both run at construction. `wireHooks`
 * replaces some of the download's hooks with lambdas that read the widgets and window state at the
 * moment the download asks, not when the hooks are set. `wireDisplays` connects the download's
 * signals to the last-download labels, the end-address labels and the progress bar. Progress
 * values are stored in two members and painted through a `PaintThrottle`, so frequent updates do
 * not each repaint. The main window is the QObject parent, so this object lives as long as that
 * window.
 */
#include "console/DownloadWiring.h"

#include "console/PaintThrottle.h"

#include "console/LoggerStatusView.h"
#include "console/MainWindowState.h"
#include "console/SetupState.h"
#include "console/frmComm.h"
#include "console/frmDownloadNotes.h"
#include "logger/LoggerConnection.h"
#include "platform/Dialogs.h"
#include "ui_FrmStartup.h"
#include "ui_LoggerStatusView.h"

#include <algorithm>

// Defined here, where `PaintThrottle` is a complete type, as `std::unique_ptr` needs for its
// deleter.
DownloadWiring::~DownloadWiring() = default;

DownloadWiring::DownloadWiring(LoggerConnection &connection, const Windows &windows)
    : QObject(&windows.mainWindow)
    , m_c(connection)
    , m_w(windows)
{
    wireHooks();
    wireDisplays();
}

void DownloadWiring::wireHooks()
{
    Ui::FrmStartup &ui = m_w.ui;
    // The Setup tab is the draft of the next test: the download takes the
    // channels and calibration from what the logger holds.
    DataDownload::Hooks hooks = m_c.downloadHooks();
    // Each lambda reads the widgets when the download calls it, so the folder and the CSV, RAW and
    // Tidy choices are those in force when the download starts.
    hooks.fileOptions = [this, &ui] {
        return DownloadFiles::Options{m_w.state.defaultPath, m_w.comm.csvOption(), ui.chkRAW->isChecked(),
                                      ui.chkTidy->isChecked()};
    };
    hooks.locationCode = [&ui] { return ui.MebLocCode->text(); };
    // Two label texts joined by " --- ": a status line "Idle" and a stop date "12:00" give "Idle
    // --- 12:00".
    hooks.statusLine = [this, &ui] {
        return ui.LblStatusLine->text() + QStringLiteral(" --- ") + m_w.view.ui().LblRdBattStopDate->text();
    };
    hooks.alertText = [&ui] { return ui.lblRdBattCond->text(); };
    hooks.downloadNotes = [this] { return askDownloadNotes(); };
    hooks.installedMemory = [this] { return installedMemory(); };
    // `gmtDelta` is converted to a whole number of hours by truncation toward zero.
    hooks.timeZoneHours = [this] { return int(m_w.state.gmtDelta); };
    // Every download is given `ResumeMode::Offer`, whatever the window shows.
    hooks.resumeMode = [] { return DataDownload::ResumeMode::Offer; };
    m_c.download.setHooks(std::move(hooks));
}

void DownloadWiring::wireDisplays()
{
    Ui::FrmStartup &ui = m_w.ui;
    DataDownload *download = &m_c.download;
    LoggerStatusView *view = &m_w.view;
    connect(download, &DataDownload::processing, this, [view] {
        Ui::LoggerStatusView &labels = view->ui();
        labels.LblRdDownloadStat->setText(QStringLiteral("Processing"));
        labels.LblRdDownloadTime->clear();
        LoggerStatusView::setBackground(labels.LblRdDownloadStat, LoggerStatusView::Green);
        LoggerStatusView::setBackground(labels.LblRdDownloadTime, LoggerStatusView::Green);
    });
    connect(download, &DataDownload::downloadRecorded, view, &LoggerStatusView::showDownloadState);
    connect(download, &DataDownload::endAddressShown, this, [&ui](const QString &decimal, const QString &hex) {
        ui.lblPointer->setText(decimal);
        ui.lblPointerHex->setText(hex);
    });
    connect(download, &DataDownload::progressRange, this, [&ui](qint64 maximum) {
        // The clamp keeps the range non-empty and within `int`. A maximum of 0 gives 0..1, and
        // 5,000,000,000 bytes gives 0..INT_MAX.
        ui.ProgressBarData->setRange(0, int(std::clamp<qint64>(maximum, 1, INT_MAX)));
        ui.ProgressBarData->setValue(0);
    });
    // Progress comes with every line: it is shown at a human rate, and at
    // once when the read has reached the end.
    m_progress = std::make_unique<PaintThrottle>(m_c.loop(), [this, &ui] {
        // The value is capped at the bar's maximum, because a clamped range can be smaller than
        // the count of bytes read.
        ui.ProgressBarData->setValue(int(std::min<qint64>(m_progressValue, ui.ProgressBarData->maximum())));
        ui.lblBytesRemaining->setText(QString::number(m_bytesRemaining));
    });
    connect(download, &DataDownload::progressChanged, this, [this](qint64 value, qint64 remaining) {
        m_progressValue = value;
        m_bytesRemaining = remaining;
        // With nothing left to read, the last value is painted at once instead of waiting for the
        // throttle.
        if (remaining <= 0)
            m_progress->flush();
        else
            m_progress->changed();
    });
}

QString DownloadWiring::askDownloadNotes()
{
    // A new dialog for every download starts empty.
    frmDownloadNotes notes(&m_w.mainWindow);
    m_w.dialogs.runModal(&notes);
    return notes.notes();
}

quint32 DownloadWiring::installedMemory() const
{
    bool ok = false;
    // The factory field holds hexadecimal text. "20000" gives 131072 bytes, while empty or non-hex
    // text falls back to the header's `memoryInstalled`.
    const uint bytes = m_c.initializer.factory().memoryInstalledHex.trimmed().toUInt(&ok, 16);
    return ok ? quint32(bytes) : m_c.header.memoryInstalled;
}
