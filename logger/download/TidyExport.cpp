/*
 * Manages the analysis files of one download at a time. describe() takes the columns and the
 * header block. open() resets the counts and opens the tidy files. follow() hooks those files into
 * the row sink. writeMetadata() closes them, then writes the JSON, listing every file under the
 * name it ended with. m_active gates both the hooks and the metadata, so a download opened with
 * wanted set to false writes none of them.
 */
#include "logger/download/TidyExport.h"

#include "logger/LoggerHeader.h"
#include "logger/download/DownloadFiles.h"
#include "logger/download/FixedOffsetTime.h"
#include "logger/download/TestZones.h"

#include <QFile>
#include <QJsonDocument>

const QString TidyExport::MetadataExtension = QStringLiteral(".json");

TidyExport::TidyExport(Dialogs &dialogs)
    : m_dialogs(dialogs)
    , m_files(dialogs)
{
}

void TidyExport::describe(const LoggerHeader &header, const CsvHeaderBlock::Inputs &block)
{
    m_block = block;
    m_columns = TidyColumn::list(header, block.columns);
}

bool TidyExport::open(const QString &base, const LoggerHeader &header, bool wanted)
{
    m_active = false;
    m_base.clear();
    if (!wanted)
        return false;
    m_base = base;
    m_active = true;
    m_scans = 0;
    m_events = 0;
    m_times = {};
    const TestZones zones = TestZones::of(header.initTimeZone, m_block.pcUtcOffsetSeconds);
    // Times go out with the stated offset, which is empty when the logger's and the PC's zones
    // differ.
    m_files.open(base, m_columns, FixedOffsetTime(zones.stated(), header.startDate));
    return true;
}

void TidyExport::follow(ScanRows::Sink &sink)
{
    if (!m_active)
        return;
    // The lambdas capture this, so the sink must not be called once this object is gone.
    sink.scanDone = [this](const ScanRows::ScanRecord &scan) {
        ++m_scans;
        countTime(scan);
        m_files.addScan(scan);
    };
    sink.event = [this](const ScanRows::EventRecord &event) {
        ++m_events;
        m_files.addEvent(event);
    };
}

void TidyExport::countTime(const ScanRows::ScanRecord &scan)
{
    // Only scans whose time was computed or is missing are counted; a scan with a read time
    // returns here.
    if (!scan.timeComputed && scan.time.isValid())
        return;
    // firstScan keeps the number of the first scan without a read time.
    if (m_times.firstScan == 0)
        m_times.firstScan = scan.number;
    ++(scan.timeComputed ? m_times.computed : m_times.untimed);
}

// The comma-separated and RAW files under the names the ending gave them
// (a rename that failed part way leaves some under the other name), then
// the tidy files.
QStringList TidyExport::downloadFiles(bool complete) const
{
    QStringList paths;
    for (const QString &extension : {QStringLiteral(".CSV"), QStringLiteral(".RAW")}) {
        const QString final = m_base + extension;
        const QString working = m_base + DownloadFiles::AbortedSuffix + extension;
        // A complete download looks for the final name first and an aborted one for the working
        // name. Each then falls back to the other.
        const QString first = complete ? final : working;
        const QString second = complete ? working : final;
        if (QFile::exists(first))
            paths << first;
        else if (QFile::exists(second))
            paths << second;
    }
    return paths + m_files.paths();
}

void TidyExport::writeMetadata(const LoggerHeader &header, const DownloadMetadata::Capture &capture,
                               DownloadMetadata::Download download, bool complete)
{
    if (!m_active)
        return;
    // Cleared first, so a second call writes nothing.
    m_active = false;
    m_files.close();
    download.scans = m_scans;
    download.events = m_events;
    const DownloadMetadata::Inputs inputs{header, m_block, m_columns, capture, download,
                                          downloadFiles(complete),
                                          DownloadMetadata::times(m_times, capture.statusByte)};
    const QByteArray json = QJsonDocument(DownloadMetadata::build(inputs)).toJson(QJsonDocument::Indented);
    // NewOnly will not overwrite an existing file. Failing to create or write it is only told, and
    // the download goes on.
    QFile file(m_base + (complete ? QString() : DownloadFiles::AbortedSuffix) + MetadataExtension);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(json) != json.size()
        || !file.flush())
        DownloadFiles::tellWriteFailed(m_dialogs, file);
}
