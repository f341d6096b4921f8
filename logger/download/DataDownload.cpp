/*
 * Downloads a logger's data memory, 16 bytes per line, into a RAW file (the lines as read) and a
 * CSV file (header block, scan rows with formulas, notes). It also feeds a tidy export and, after
 * a full download, records the time and file name in the logger's header. subReadData runs the
 * steps in a fixed order: prepare, chooseResume, openFiles, writeHeadings, boundToMemory,
 * markEndOfData, readMemory, then complete or closeFiles, and writeMetadata. The steps share a Run
 * and m_ending. They also share the link flags in m_state: commAbort, cancelDownload, interrupted
 * and abandoned.
 */
#include "logger/download/DataDownload.h"

#include "link/CommandTransport.h"
#include "link/LineReader.h"
#include "link/LinkState.h"
#include "link/StatusByteCommands.h"
#include "logger/EventCapture.h"
#include "wire/WireFormats.h"
#include "logger/HeaderLineWriter.h"
#include "logger/HeaderReader.h"
#include "logger/LoggerHeader.h"
#include "logger/download/CsvText.h"
#include "logger/download/DownloadNotes.h"
#include "logger/download/RawText.h"
#include "logger/download/DownloadSections.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/GmtDelta.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The writes of one memory line, held in the files' buffers and put on the
// disk together once the line is done, however its handling ends.
class LineWrites
{
public:
    // Writes stay held from construction. The destructor releases them on every way out of a loop
    // pass, including break and return.
    LineWrites(DownloadFiles &files, TidyExport &tidy)
        : m_files(files)
        , m_tidy(tidy)
    {
        m_files.holdWrites();
        m_tidy.holdWrites();
    }
    ~LineWrites() { release(); }
    LineWrites(const LineWrites &) = delete;
    LineWrites &operator=(const LineWrites &) = delete;

    // False when the download's own files could not take the line.
    bool release()
    {
        // Release happens once. A later call, such as the destructor's, returns the first result
        // without writing again.
        if (!m_released) {
            m_released = true;
            m_tidy.releaseWrites();
            // Only the download files' result is reported; the tidy export's release is not
            // checked.
            m_ok = m_files.releaseWrites();
        }
        return m_ok;
    }

private:
    DownloadFiles &m_files;
    TidyExport &m_tidy;
    bool m_released = false;
    bool m_ok = true;
};

const QString CrLf = QStringLiteral("\r\n");
const QString Cr = QStringLiteral("\r");
const QString ResumeTitle = QStringLiteral("Resume Download");
constexpr int DefaultBatteryThreshold = 5000;
// Bytes in one memory line. Addresses step by it and resume lines are indexed by it.
constexpr int LineBytes = 16;
// What a slope of 0 is replaced by, so no reading is divided by it.
const CalValue UnitSlope{QStringLiteral("1"), 1.0f};

QString outcomeName(DataDownload::Ending ending)
{
    switch (ending) {
    case DataDownload::Ending::Complete: return QStringLiteral("complete");
    case DataDownload::Ending::Cancelled: return QStringLiteral("cancelled");
    case DataDownload::Ending::Aborted: return QStringLiteral("aborted");
    case DataDownload::Ending::SyncCancelled: return QStringLiteral("sync-cancelled");
    case DataDownload::Ending::WriteFailed: return QStringLiteral("write-failed");
    // NotStarted has no name and falls through to the empty text.
    case DataDownload::Ending::NotStarted: break;
    }
    return QString();
}

bool isBatteryUnits(const QString &units)
{
    const QString u = units.trimmed();
    // After trimming, only these two spellings count; "VBAT" does not.
    return u == QLatin1String("Vbat") || u == QLatin1String("vbat");
}
} // namespace

// One download's working state.
struct DataDownload::Run
{
    ScanRows::Setup rows;
    // The logger's data pointer in bytes. Zero stops the download in prepare.
    quint32 pointer = 0;
    // The address where reading stops: the pointer, or the installed memory when the pointer
    // exceeds it.
    qint64 endAddress = 0;
    // The next line to read. After the loop it is how far the download got.
    qint64 address = 0;
    bool cancelled = false;
    bool aborted = false;
    QDateTime started;
    bool lowBattery = false;
    bool firstEventReached = false;
    qint64 firstEventIndex = 0;
    // The lines below its address come from the RAW file of a download that
    // ended early.
    std::optional<DownloadResume::Candidate> resume;
};

// m_recorded starts as an empty header. takeRecordedHeader fills it from m_header.
DataDownload::DataDownload(const Parts &parts)
    : m_header(parts.header)
    , m_transport(parts.transport)
    , m_statusByte(parts.statusByte)
    , m_capture(parts.capture)
    , m_headerReader(parts.headerReader)
    , m_state(parts.state)
    , m_loop(parts.loop)
    , m_dialogs(parts.dialogs)
    , m_files(parts.dialogs)
    , m_tidy(parts.dialogs)
    , m_recorded(std::make_unique<LoggerHeader>())
{
}

DataDownload::~DataDownload() = default;

// The channels and monitor of the test in the logger (its line 0040, as the
// event capture last read it); the Setup tab only composes the next test.
DownloadColumns DataDownload::columns() const
{
    return DownloadColumns::fromChannelConfig(m_capture.values().channelConfig);
}

DownloadFiles::Options DataDownload::fileOptions() const
{
    return m_hooks.fileOptions ? m_hooks.fileOptions() : DownloadFiles::Options{};
}

quint32 DataDownload::installedMemory() const
{
    // Without the hook, the header's memoryInstalled is used.
    return m_hooks.installedMemory ? m_hooks.installedMemory() : m_header.memoryInstalled;
}

// Rebuilds the header block from the current header without reading any memory.
void DataDownload::subParseHdrtoCSV()
{
    takeRecordedHeader();
    buildHeaderBlock();
}

// The copy uses the channels stored in the logger. It takes the logger's serial only when one was
// read, so the block describes the logger's test.
void DataDownload::takeRecordedHeader()
{
    *m_recorded = m_header;
    m_recorded->channel = m_header.channelInLogger;
    if (!m_header.serialInLogger.isEmpty())
        m_recorded->serialNumber = m_header.serialInLogger;
}

void DataDownload::buildHeaderBlock()
{
    CsvHeaderBlock::Inputs inputs;
    inputs.columns = columns();
    inputs.calInterval = m_capture.values().preset.calInterval.value;
    // Without the hook, the PC's offset is negated and truncated to whole hours: +3600 s gives -1,
    // and +19800 s (5:30) gives -5.
    inputs.presentOffsetHours = m_hooks.timeZoneHours
        ? m_hooks.timeZoneHours()
        : -m_loop.now().offsetFromUtc() / 3600;
    inputs.pcUtcOffsetSeconds = m_hooks.utcOffsetAt ? m_hooks.utcOffsetAt(m_recorded->startDate)
                                                    : GmtDelta::pcOffsetAt(m_recorded->startDate);
    m_block = CsvHeaderBlock::build(*m_recorded, inputs);
    // The tidy export is described with the same inputs as the CSV block.
    m_tidy.describe(*m_recorded, inputs);
}

void DataDownload::subReadData()
{
    // Reset first, so a download stopped in prepare or chooseResume ends as NotStarted. Those
    // early returns skip writeMetadata.
    m_ending = Ending::NotStarted;
    m_resumedFrom.clear();
    Run run;
    if (!prepare(run) || !chooseResume(run) || !openFiles(run))
        return;
    if (run.resume)
        m_resumedFrom = run.resume->rawPath;
    writeHeadings(run);
    boundToMemory(run);
    markEndOfData(run);
    readMemory(run);
    // After a sync cancel or write failure, the files are closed without notes or renaming.
    if (m_ending == Ending::SyncCancelled || m_ending == Ending::WriteFailed)
        closeFiles();
    else
        complete(run);
    writeMetadata(run);
}

bool DataDownload::prepare(Run &run)
{
    // Defaults hold when no channel measures the battery.
    run.rows.batteryChannel = ScanRows::NoBatteryChannel;
    run.rows.batteryThreshold = DefaultBatteryThreshold;
    // Must come before findBatteryChannel, which reads and may change m_recorded's channels.
    takeRecordedHeader();
    findBatteryChannel(run);
    if (m_statusByte.loggingActive() && !stopLoggingAccepted())
        return false;
    // Stopping the logger captures its live block again, so the header
    // block is built after it, from the same configuration as the rows.
    m_statusByte.subDisableLogging();
    buildHeaderBlock();
    Q_EMIT processing();
    // Zero slopes in m_recorded are replaced after the header block is built and before any row is
    // made.
    DownloadSections::replaceZeroSlopes(*m_recorded);
    // Clears any link abort left from earlier commands so the reads below can start.
    m_state.commAbort = false;
    m_statusByte.subDisableDump();
    run.pointer = m_capture.values().active.pointer.value;
    if (run.pointer == 0) {
        m_dialogs.Message_Box(QStringLiteral("No Data to Download.  Pointer is 0"), Dialogs::OkOnly,
                              QString());
        return false;
    }
    Q_EMIT progressRange(run.pointer);
    // The first scan index depends on the preset's wait count.
    run.rows.firstIndex = ScanRows::firstIndexFor(m_capture.values().preset.waits.value);
    return true;
}

// A download of this logger that ended early, found in the data folder, is
// offered (or, asked for, refused with its reason). The last line taken from
// its file is read again from the logger and must match, so a file edited or
// a memory changed since is never stitched to what the logger holds now.
bool DataDownload::chooseResume(Run &run)
{
    // With no hook, no resume is ever looked for.
    const ResumeMode mode = m_hooks.resumeMode ? m_hooks.resumeMode() : ResumeMode::Never;
    if (mode == ResumeMode::Never)
        return true;
    std::optional<DownloadResume::Candidate> candidate =
        DownloadResume::find(QDir(fileOptions().folder).absolutePath(), *m_recorded, run.pointer);
    // The memory is compared only when the file itself raised no refusal.
    if (candidate && candidate->refusal.isEmpty())
        candidate->refusal = memoryProblem(*candidate);
    // With Offer, a missing candidate means a fresh download without asking. Require still asks,
    // so the operator learns why.
    if (!candidate && mode == ResumeMode::Offer)
        return true;
    const ResumeChoice choice = askResume(candidate, mode);
    if (choice == ResumeChoice::Resume)
        run.resume = std::move(candidate);
    // Fresh returns true with no resume; only Stop ends the download.
    return choice != ResumeChoice::Stop;
}

DataDownload::ResumeChoice DataDownload::askResume(const std::optional<DownloadResume::Candidate> &candidate,
                                                   ResumeMode mode)
{
    const QString fresh = QStringLiteral("Press OK to download everything, Cancel to stop.");
    QString refusal;
    if (!candidate)
        refusal = QStringLiteral("There is no download of this logger that ended early in ")
            + QDir::toNativeSeparators(fileOptions().folder) + u'.';
    else if (!candidate->refusal.isEmpty())
        refusal = QStringLiteral("The download that ended early in") + CrLf
            + QDir::toNativeSeparators(candidate->rawPath) + CrLf + QStringLiteral("cannot be resumed: ")
            + candidate->refusal;
    // A refusal allows only a fresh download (OK) or stopping (Cancel).
    if (!refusal.isEmpty()) {
        const int answer = m_dialogs.Message_Box(refusal + CrLf + CrLf + fresh,
                                                 int(Dialogs::OkCancel) | Dialogs::Exclamation, ResumeTitle);
        return answer == Dialogs::Ok ? ResumeChoice::Fresh : ResumeChoice::Stop;
    }
    // Require resumes an acceptable candidate without a question.
    if (mode == ResumeMode::Require)
        return ResumeChoice::Resume;
    const int answer = m_dialogs.Message_Box(
        QStringLiteral("A download of this test ended early:") + CrLf
            + QDir::toNativeSeparators(candidate->rawPath) + CrLf
            + QStringLiteral("%1 of %2 bytes were read.")
                  .arg(candidate->address())
                  .arg(candidate->raw.live.active.pointer.value)
            + CrLf + CrLf
            + QStringLiteral("Press Yes to resume it, No to download everything again, Cancel to stop."),
        int(Dialogs::YesNoCancel) | Dialogs::Question, ResumeTitle);
    if (answer == Dialogs::Yes)
        return ResumeChoice::Resume;
    return answer == Dialogs::No ? ResumeChoice::Fresh : ResumeChoice::Stop;
}

QString DataDownload::memoryProblem(const DownloadResume::Candidate &candidate)
{
    // Reads the last line the file holds, just below where it stopped: a candidate that reached 64
    // is checked at 48.
    const QString address = fnHex6(qint32(candidate.address() - LineBytes));
    const QString line = m_transport.lineReader().fnReadHexDatae(address);
    // Cleared so a failed comparison read does not end the download that follows.
    m_state.commAbort = false;
    // A line the link could not read proves nothing: the file is only
    // stitched to a memory seen to hold what it holds.
    if (line.isEmpty())
        return QStringLiteral("the logger's memory at address %1 could not be read to compare it with the file.")
            .arg(address);
    if (line != candidate.raw.dataLines.last().text)
        return QStringLiteral("the logger's memory at address %1 is not what the file holds.").arg(address);
    return QString();
}

// The last channel measuring the battery in "Vbat" is judged against the
// factory page's battery limit.
void DataDownload::findBatteryChannel(Run &run)
{
    // The loop keeps the highest-numbered matching channel.
    for (int c = 0; c < LoggerHeader::ChannelBlocks; ++c) {
        if (isBatteryUnits(m_recorded->channel[c].engUnits))
            run.rows.batteryChannel = c;
    }
    if (run.rows.batteryChannel == ScanRows::NoBatteryChannel)
        return;
    ChannelCalRecord &battery = m_recorded->channel[run.rows.batteryChannel];
    // The slope is replaced in m_recorded, so the threshold below divides by 1.
    if (battery.slope.value == 0.0f) {
        battery.slope = UnitSlope;
        m_dialogs.Message_Box(
            QStringLiteral("Battery voltage Calibration data is such that the gain equals zero.") + CrLf
                + QStringLiteral("This will cause a divide by zero error so the gain has been set to one."),
            int(Dialogs::OkOnly) | Dialogs::Critical,
            QStringLiteral("subReadData - Battery voltage gain equals zero. itVBatChan =")
                + QString::number(run.rows.batteryChannel));
    }
    run.rows.batteryThreshold = ScanRows::batteryThresholdFor(m_headerReader.batteryLimits().limit,
                                                              battery.offset.value, battery.slope.value);
}

bool DataDownload::stopLoggingAccepted()
{
    const int stop = m_dialogs.Message_Box(
        QStringLiteral("Logging is enabled.") + CrLf + QStringLiteral("Logging must be turned off before continuing.")
            + CrLf + CrLf + QStringLiteral("You must re-initialize the logger to continue") + CrLf
            + QStringLiteral("logging without time-base errors.") + CrLf + CrLf
            + QStringLiteral("Do you want to turn off logging now?") + CrLf,
        Dialogs::OkCancel, QStringLiteral("subReadData: Stop Logging?"));
    if (stop == Dialogs::Cancel)
        return false;
    m_dialogs.beep();
    // Two confirmations are needed. The second defaults to No, and only Yes stops the logger.
    return m_dialogs.Message_Box(QStringLiteral("Do you really want to stop the logger to download?"),
                                 int(Dialogs::YesNo) | int(Dialogs::Question) | Dialogs::DefaultButton2,
                                 QStringLiteral("SubReadData: Stop for downloading?"))
        == Dialogs::Yes;
}

bool DataDownload::openFiles(Run &run)
{
    run.started = m_loop.now();
    DownloadFiles::Options options = fileOptions();
    // The RAW file is always opened so that a later download can resume from it.
    options.rawForResume = true;
    const LoggerHeader &h = *m_recorded;
    if (!m_files.subOpenFile(h.serialNumber, run.started, options)) {
        // Only a failure the files report counts as WriteFailed; otherwise the ending stays
        // NotStarted.
        if (m_files.failed())
            m_ending = Ending::WriteFailed;
        return false;
    }
    ScanRows::Setup &rows = run.rows;
    rows.columns = m_block.inputs.columns;
    // A damaged count is clamped to 0 through ChannelBlocks.
    rows.activeChannels = std::clamp<int>(h.activeChannelCount, 0, LoggerHeader::ChannelBlocks);
    rows.waitSeconds = m_capture.values().preset.waits.value;
    rows.startDate = h.startDate;
    rows.periodSeconds = h.scanPeriod;
    rows.eventScanNumber = m_capture.eventScanNumber();
    rows.timingKeptAfterEvent = ScanRows::timingKept(m_statusByte.statusValue());
    rows.firstEventScan = m_statusByte.scanNumber();
    // The tidy export uses the same base name as the download's files.
    m_tidy.open(m_files.baseName(), h, options.tidy);
    return true;
}

void DataDownload::writeHeadings(Run &run)
{
    const DownloadSections::Origin origin{run.started, hook(m_hooks.locationCode), m_files.baseName()};
    DownloadSections::LiveSection live;
    live.statusText = m_statusByte.downloadStatusText();
    live.statusByteText = m_statusByte.statusText();

    QString events = m_capture.eventLines();
    // Drops the final line end so it does not leave an empty line.
    if (events.endsWith(CrLf))
        events.chop(CrLf.size());
    // store takes the RAW text first and the CSV text second. The events and first-scan note go to
    // the CSV here, and to the RAW file below.
    store(QString(), events);
    store(QString(), m_capture.firstScanNote());
    QString rawHeader = m_recorded->headerText;
    if (rawHeader.endsWith(CrLf))
        rawHeader.chop(CrLf.size());
    store(RawText::escapedLines(rawHeader), QString());
    storeLines(DownloadSections::rawLiveBlock(m_capture.values(), live), false);
    store(m_capture.firstScanNote(), QString());
    storeLines(DownloadSections::rawDataHeading(*m_recorded, origin), false);

    // This is a 1-based spreadsheet row. With 5 CSV lines already written and slopeLine 3, the
    // block starts at row 6, and the slope row is 9.
    run.rows.slopeRow = m_files.csvLines() + 1 + m_block.slopeLine;
    storeLines(m_block.lines, true);
    storeLines(DownloadSections::csvDataHeading(*m_recorded, run.rows.columns, origin), true);
}

void DataDownload::boundToMemory(Run &run)
{
    const quint32 installed = installedMemory();
    run.endAddress = run.pointer;
    // Reading is clamped to installed memory whichever button is pressed. No only sets
    // cancelDownload, which readMemory confirms after the next line.
    if (installed < run.pointer) {
        const int answer = m_dialogs.Message_Box(
            QStringLiteral("A Top of Memory pointer error has been detected.") + Cr
                + QString::number(run.pointer) + QStringLiteral(" vs ") + QString::number(installed) + Cr
                + QStringLiteral("Press YES to continue downloading data to the end of memory.") + Cr
                + QStringLiteral("Press NO to cancel downloading."),
            int(Dialogs::YesNo) | Dialogs::Critical, QStringLiteral("subReadData memory error warning"));
        if (answer == Dialogs::No)
            m_state.cancelDownload = true;
        run.endAddress = installed;
    }
    Q_EMIT endAddressShown(QString::number(run.endAddress), fnHex6(qint32(run.endAddress)));
}

// Zeros the first whole line after the data (a line holding the last words
// keeps them). Never at or past the top of memory, where no line exists to
// take it; and a line that does not take the zeros does not cost the
// operator the data below it.
void DataDownload::markEndOfData(const Run &run)
{
    const qint64 line = (run.endAddress + LineBytes - 1) / LineBytes * LineBytes;
    if (line + LineBytes > qint64(installedMemory()))
        return;
    // A length asks the transport for the checksum the logger expects.
    m_transport.sendCommand(QStringLiteral("f"), fnHex6(qint32(line)), QStringLiteral("#"),
                            QString(2 * LineBytes, u'0'), 1);
    // A write that failed does not stop the reading, unless the link was abandoned.
    if (!m_state.abandoned)
        m_state.commAbort = false;
}

// Reads every line holding data below the end address; words at or past it
// are left out, so neither the zeros above nor what an earlier test left in
// memory can make a row.
void DataDownload::readMemory(Run &run)
{
    // One ScanRows builds the rows for the whole loop and keeps a partial scan across lines.
    ScanRows rows(run.rows, rowSink());
    for (run.address = 0; run.address < run.endAddress; run.address += LineBytes) {
        Q_EMIT progressChanged(run.address, run.endAddress - run.address);
        QString line;
        LineWrites lineWrites(m_files, m_tidy);
        // An interrupt with healthy files is a cancel; a file failure is WriteFailed; anything
        // else is a link abort.
        if (m_state.commAbort || !readLine(run, run.address, &line)) {
            // The operator's interrupt ended the wait: a cancel, not a link failure.
            run.cancelled = m_state.interrupted && !m_files.failed();
            run.aborted = !run.cancelled && !m_files.failed();
            if (m_files.failed())
                m_ending = Ending::WriteFailed;
            break;
        }
        const std::optional<std::array<DataWord, DataWords::PerLine>> words =
            DataWords::fromReplyLine(line);
        // A reply that yields no words is still in the RAW file but makes no rows.
        for (int i = 0; words && i < DataWords::PerLine; ++i) {
            // Word i lies at address + 2i. With end 100 and a line at 96, only 96 and 98 are used.
            if (run.address + 2 * i >= run.endAddress)
                break;
            const ScanRows::Outcome outcome = rows.addWord((*words)[i], run.address, run.endAddress);
            if (outcome == ScanRows::Outcome::SyncCancel) {
                rows.flush();
                // Pending rows are flushed and released before returning, so the sync cancel keeps
                // them.
                lineWrites.release();
                m_ending = m_files.failed() ? Ending::WriteFailed : Ending::SyncCancelled;
                return;
            }
            if (outcome == ScanRows::Outcome::WriteFailed) {
                m_ending = Ending::WriteFailed;
                // Returns without a flush; the LineWrites destructor still releases what was held.
                return;
            }
        }
        if (!lineWrites.release()) {
            m_ending = Ending::WriteFailed;
            return;
        }
        if (m_state.cancelDownload && confirmCancel()) {
            // The line was already written, so the address moves past it and the notes count it.
            run.address += LineBytes;
            run.cancelled = true;
            break;
        }
    }
    // The address can pass an end that is not a whole line (100 becomes 112), so the remainder is
    // kept at 0 or more.
    Q_EMIT progressChanged(run.address, std::max<qint64>(0, run.endAddress - run.address));
    // The flush writes any partial scan. Its failure, like an earlier one, ends the download as
    // WriteFailed.
    if (m_ending == Ending::WriteFailed || rows.flush() == ScanRows::Outcome::WriteFailed) {
        m_ending = Ending::WriteFailed;
        return;
    }
    run.lowBattery = rows.lowBatterySeen();
    run.firstEventReached = rows.firstEventReached();
    run.firstEventIndex = rows.firstEventIndex();
}

// The line goes into the RAW file as read, before any row is made from it.
bool DataDownload::readLine(const Run &run, qint64 address, QString *line)
{
    // Lines below the resume address come from the old RAW file, at index address / 16.
    if (run.resume && address < run.resume->address()) {
        // Lets the windows (the cancel button) in without waiting for anything,
        // as a line read from the logger does while its reply is on the line.
        m_loop.yieldUntil(m_loop.elapsedNs());
        *line = run.resume->raw.dataLines[address / LineBytes].text;
    } else {
        *line = m_transport.lineReader().fnReadHexDatae(fnHex6(qint32(address)));
    }
    // An empty line or link abort returns false before anything is stored.
    if (line->isEmpty() || m_state.commAbort)
        return false;
    // The result is whether the RAW write succeeded.
    return store(*line, QString());
}

bool DataDownload::confirmCancel()
{
    const int answer = m_dialogs.Message_Box(
        QStringLiteral("Do you really want to cancel the download?") + Cr + Cr
            + QStringLiteral("Press Yes to cancel downloading.") + Cr
            + QStringLiteral("Press No to continue downloading data."),
        int(Dialogs::YesNo) | int(Dialogs::Critical) | Dialogs::DefaultButton2,
        QStringLiteral("Cancel Download Alert"));
    if (answer == Dialogs::Yes)
        return true;
    // Cleared on No, so the same request is not asked again after the next line.
    m_state.cancelDownload = false;
    return false;
}

ScanRows::Sink DataDownload::rowSink()
{
    ScanRows::Sink sink;
    // Rows go only to the CSV; linesWritten counts CSV lines.
    sink.write = [this](const QString &text) { return store(QString(), text); };
    sink.linesWritten = [this] { return m_files.csvLines(); };
    sink.statusLine = [this] { return hook(m_hooks.statusLine); };
    sink.lowBattery = [this](qint64 scanIndex) {
        m_dialogs.Message_Box(QStringLiteral("Low battery condition detected -- Check Data at Scan #")
                                  + QString::number(scanIndex),
                              int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Low Battery Detected"));
    };
    sink.syncError = [this](qint64 address, qint64 endAddress, const QString &row) {
        // True only for Retry; Cancel ends the download.
        return m_dialogs.Message_Box(
                   QStringLiteral("Channel Sync, memory read/write error") + CrLf
                       + QStringLiteral("in scan %1 of %2 Scans.").arg(address).arg(endAddress) + CrLf
                       + QStringLiteral("Memory image line: ") + row
                       + QStringLiteral(" CANCEL stops Download or ...  RETRY resumes execution with next statement."),
                   int(Dialogs::RetryCancel) | Dialogs::DefaultButton2, QStringLiteral("SubReadData Channel Sync Error"))
            == Dialogs::Retry;
    };
    m_tidy.follow(sink);
    return sink;
}

void DataDownload::complete(Run &run)
{
    // A download the operator cancelled ended where asked: its notes and box
    // say so, not that it was cut off.
    const bool premature = run.address < run.endAddress && !run.cancelled;
    DownloadNotes::Facts facts;
    facts.premature = premature;
    facts.addressReached = run.address;
    facts.endAddress = run.endAddress;
    facts.lowBattery = run.lowBattery;
    facts.firstEventReached = run.firstEventReached;
    facts.firstEventScan = run.firstEventIndex;
    facts.status = m_statusByte.statusValue();
    facts.alerts = hook(m_hooks.alertText);
    facts.cancelled = run.cancelled;
    facts.periodSeconds = m_recorded->scanPeriod;
    facts.periodText = CsvHeaderBlock::durationText(m_recorded->scanPeriod);
    facts.operatorNotes = hook(m_hooks.downloadNotes);

    QStringList notes = DownloadNotes::lines(facts);
    if (run.resume)
        notes += DownloadResume::note(*run.resume);
    const QStringList opening = DownloadSections::notesOpening(m_loop.now());
    const QStringList closing = DownloadSections::notesClosing();
    // Notes go to the CSV first. The RAW copy is skipped when the CSV write failed.
    bool written = storeLines(opening + DownloadSections::csvNotes(notes) + closing, true)
        && storeLines(opening + DownloadSections::rawNotes(notes) + closing, false);
    // The "Saved complete" line is written only when every line was read.
    if (written && !premature && !run.cancelled)
        written = store(QString(), CsvText::cell(QStringLiteral("Saved complete as file: ") + m_files.baseName()
                                                 + QStringLiteral(".CSV")));
    if (premature)
        m_dialogs.Message_Box(DownloadNotes::prematureNotice(run.address, run.endAddress).join(CrLf),
                              Dialogs::OkOnly, QStringLiteral("Premature download Termination"));
    else if (run.cancelled)
        m_dialogs.Message_Box(DownloadNotes::cancelNotice(run.address, run.endAddress).join(CrLf),
                              int(Dialogs::OkOnly) | Dialogs::Information, QStringLiteral("Download Cancelled"));
    // Files are closed before the ending is chosen. Precedence runs: write failure, cancel, abort
    // or cut-off, rename failure, then complete.
    m_files.subCloseFiles();
    if (!written) {
        m_ending = Ending::WriteFailed;
        return;
    }
    if (run.cancelled) {
        m_ending = Ending::Cancelled;
        return;
    }
    if (run.aborted || premature) {
        m_ending = Ending::Aborted;
        return;
    }
    if (!m_files.renameToFinal()) {
        m_ending = Ending::WriteFailed;
        return;
    }
    m_tidy.renameToFinal();
    m_ending = Ending::Complete;
    // Only a complete, renamed download is recorded in the logger.
    recordDownload(run);
}

void DataDownload::closeFiles()
{
    m_files.subCloseFiles();
    m_tidy.close();
}

// Last, at every ending that made files: the metadata names and hashes them
// as they stand.
void DataDownload::writeMetadata(const Run &run)
{
    // Runs only while the tidy export is active; the last argument says whether the download
    // completed.
    if (!m_tidy.isActive())
        return;
    DownloadMetadata::Capture capture;
    const DownloadSections::LiveSection live{m_statusByte.downloadStatusText(), m_statusByte.statusText()};
    capture.eventLines = DownloadSections::rawLiveBlock(m_capture.values(), live);
    capture.statusByte = live.statusByteText;
    capture.statusText = live.statusText;
    capture.firstScanNote = m_capture.firstScanNote();
    capture.channelConfig = m_capture.values().channelConfig;
    capture.csvEventLines = m_capture.eventLines().split(CrLf);
    // Drops the empty entry that a trailing "\r\n" leaves after the split.
    if (capture.csvEventLines.last().isEmpty())
        capture.csvEventLines.removeLast();
    capture.statusLine = hook(m_hooks.statusLine);
    DownloadMetadata::Download download;
    if (run.resume) {
        download.resumedFrom = run.resume->rawPath;
        download.resumedAddress = run.resume->address();
    }
    download.started = run.started;
    download.ended = m_loop.now();
    download.outcome = outcomeName(m_ending);
    download.addressReached = run.address;
    download.endAddress = run.endAddress;
    m_tidy.writeMetadata(*m_recorded, capture, download, m_ending == Ending::Complete);
}

// 0540 takes the download time, 0550 and 0560 the file name without its
// folder, 16 characters each.
void DataDownload::recordDownload(const Run &run)
{
    // The time is padded to 16 characters. The file name is padded or cut to 32, and its halves go
    // to the two following lines.
    const QString time = run.started.toString(QStringLiteral("yyyy/MM/dd hh:mm")).leftJustified(16);
    const QString name =
        (QFileInfo(m_files.baseName()).fileName() + QStringLiteral(".CSV")).leftJustified(32).left(32);
    HeaderLineWriter writer(m_transport, m_state);
    writer.begin();
    const bool written = writer.writeText(0x0540, time) && writer.writeText(0x0550, name.left(16))
        && writer.writeText(0x0560, name.mid(16));
    // On failure, m_header keeps its old values and downloadRecorded is not emitted.
    if (!written) {
        m_dialogs.Message_Box(QStringLiteral("The data was saved in ") + m_files.baseName()
                                  + QStringLiteral(".CSV, but the logger could not record the download ")
                                  + QStringLiteral("(header line ") + writer.failedAt()
                                  + QStringLiteral(")."),
                              int(Dialogs::OkOnly) | Dialogs::Exclamation,
                              QStringLiteral("Download Not Recorded"));
        return;
    }
    // m_header is updated only after all three lines were written.
    m_header.lastDownloadTime = time;
    m_header.lastDownloadFile = name;
    Q_EMIT downloadRecorded();
}

bool DataDownload::store(const QString &raw, const QString &csv)
{
    return m_files.subStoreLine(raw, csv);
}

bool DataDownload::storeLines(const QStringList &lines, bool csv)
{
    // Whole lists go to one file; the flag picks CSV or RAW.
    return m_files.storeLines(csv ? DownloadFiles::Target::Csv : DownloadFiles::Target::Raw, lines);
}
