/*
 * Rebuilds a download's CSV, tidy file, events table and metadata from a RAW file alone. header()
 * decodes the RAW's header lines into a LoggerHeader, and columns() settles the channel selection.
 * write() then replays the data lines word by word through ScanRows, whose sink sends rows into
 * DownloadFiles, with tidy.follow(sink) attaching the tidy export. Extras read from the JSON
 * beside the RAW take precedence only when setExtras() is called before write(), and each extra is
 * checked first. tidyTexts() runs the whole rebuild in a temporary folder and returns the bytes of
 * three of the files.
 */
#include "logger/download/DownloadRebuild.h"

#include "logger/EventLines.h"
#include "wire/WireFormats.h"
#include "logger/HeaderDecoder.h"
#include "logger/HeaderMap.h"
#include "logger/LoggerHeader.h"
#include "logger/WholeFile.h"
#include "logger/download/CsvHeaderBlock.h"
#include "logger/download/CsvText.h"
#include "logger/download/DataWords.h"
#include "logger/download/DownloadFiles.h"
#include "logger/download/DownloadSections.h"
#include "logger/download/ScanRows.h"
#include "logger/download/TidyExport.h"
#include "logger/download/TestZones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {
const QString CrLf = QStringLiteral("\r\n");
// Header addresses from 0x0600 up to, but not including, 0x0E00 are channel pages of 0x100 bytes
// each, which makes eight pages.
constexpr int ChannelPages = 0x0600;
constexpr int ChannelsEnd = 0x0E00;
// The status byte's scan of the first event when none was worked out.
constexpr qint64 NoStatusScan = -3;

// A line of text: no line breaks and no other control characters.
bool isTextLine(const QString &text)
{
    // Rejects every code below 0x20 and DEL. An empty string passes.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

DownloadRebuild::DownloadRebuild(const RawDownloadFile &raw, Dialogs &dialogs)
    : m_raw(raw)
    , m_dialogs(dialogs)
{
}

LoggerHeader DownloadRebuild::header(const RawDownloadFile &raw)
{
    LoggerHeader h;
    // A channel-page address picks its channel by page and its field by the low byte's high
    // nibble. For example, 0x0730 goes to channel[1] with field 0x30. Every other address goes to
    // the general decoder.
    for (const auto &[address, data] : raw.headerLines) {
        if (address >= ChannelPages && address < ChannelsEnd)
            HeaderDecoder::applyChannelLine(h.channel[(address - ChannelPages) >> 8], address & 0xF0, data);
        else
            HeaderDecoder::applyLine(h, address, data);
    }
    h.headerText = raw.headerText;
    h.headerValid = true;
    // Zero slopes are replaced before the copies below are taken, so the "in logger" channel and
    // serial values equal the decoded ones, since no logger is present to differ from them.
    DownloadSections::replaceZeroSlopes(h);
    h.channelInLogger = h.channel;
    h.serialInLogger = h.serialNumber;
    return h;
}

DownloadRebuild::Extras DownloadRebuild::extrasBeside(const QString &rawPath)
{
    Extras extras;
    const QFileInfo info(rawPath);
    QString error;
    const std::optional<QByteArray> json =
        WholeFile::read(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".json"), 4 * 1024 * 1024, &error);
    if (!json)
        return extras;
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    // Invalid JSON gives an empty object, whose format does not match, so it is ignored in the
    // same way.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String("datalogger-download"))
        return extras;
    const QJsonObject test = root.value(QStringLiteral("test")).toObject();
    if (test.value(QStringLiteral("columns")).isArray()) {
        DownloadColumns columns;
        for (const QJsonValue &c : test.value(QStringLiteral("columns")).toArray()) {
            // toInt(-1) turns non-integral values into -1. That value, and any index at or above
            // Count, is skipped.
            if (c.toInt(-1) >= 0 && c.toInt() < DownloadColumns::Count)
                columns.active[c.toInt()] = true;
        }
        // The monitor channel is taken as written, even if it is 0 or out of range; columns()
        // checks it before use.
        columns.monitorChannel = test.value(QStringLiteral("monitorChannel")).toInt();
        extras.columns = columns;
    }
    // Texts that go into the CSV as lines are taken only when they are
    // single lines of text; an edited or damaged file gives the RAW's own.
    const QJsonObject capture = root.value(QStringLiteral("capture")).toObject();
    const QString statusLine = capture.value(QStringLiteral("statusLine")).toString();
    if (capture.value(QStringLiteral("statusLine")).isString() && isTextLine(statusLine))
        extras.statusLine = statusLine;
    if (capture.value(QStringLiteral("csvEventLines")).isArray()) {
        QString lines;
        bool plain = true;
        for (const QJsonValue &line : capture.value(QStringLiteral("csvEventLines")).toArray()) {
            // A single non-string or multi-line entry rejects the whole list, so the event text is
            // never a mix of metadata lines and RAW lines. Every kept line gets CR LF, and write()
            // trims the last one.
            plain = plain && line.isString() && isTextLine(line.toString());
            lines += line.toString() + CrLf;
        }
        if (plain)
            extras.eventLines = lines;
    }
    const QJsonValue zone = root.value(QStringLiteral("timeZones")).toObject().value(QStringLiteral("download"));
    // Only a number no larger than 24 in magnitude is taken as the download zone in hours.
    if (zone.isDouble() && std::abs(zone.toDouble()) <= 24)
        extras.downloadZoneHours = zone.toInt();
    extras.pcUtcOffsetSeconds =
        TestZones::parse(root.value(QStringLiteral("timeZones")).toObject().value(QStringLiteral("pc")).toString());
    return extras;
}

// The selection the download recorded beside the RAW file, when it is one
// the RAW file's own data can have: a channel at least, a monitor channel
// with both its columns, and as many words a scan as the data holds. Any
// other, from an edited or damaged file, would decode nothing or garbage.
DownloadColumns DownloadRebuild::columns() const
{
    // The header's count is clamped to 0 to ChannelBlocks, so a damaged count cannot reach past
    // the channel array.
    const int active = std::clamp<int>(header(m_raw).activeChannelCount, 0, LoggerHeader::ChannelBlocks);
    const DownloadColumns own = DownloadColumns::firstChannels(active, monitorInData(active));
    if (!m_extras.columns)
        return own;
    const DownloadColumns &recorded = *m_extras.columns;
    // At least one column before MonitorMax must be on.
    const bool anyChannel = std::any_of(recorded.active.begin(), recorded.active.begin() + DownloadColumns::MonitorMax,
                                        [](bool on) { return on; });
    // hasMonitor() must agree with a monitor channel in the range 1 to 8, and the maximum and
    // minimum columns must be both on or both off.
    const bool monitorWhole = recorded.hasMonitor() == (recorded.monitorChannel >= 1 && recorded.monitorChannel <= 8)
        && recorded.active[DownloadColumns::MonitorMax] == recorded.active[DownloadColumns::MonitorMin];
    // The words per scan must match those of the selection the RAW's own header and data give. For
    // example, a recorded 3-channel selection is rejected for a 4-channel header.
    const bool sound = anyChannel && monitorWhole && recorded.wordsPerScan() == own.wordsPerScan();
    return sound ? recorded : own;
}

// A monitor channel's maximum and minimum follow the channels as tags N and
// N + 1. Its number is not in the RAW file: it is the channel whose readings
// lie between them most often.
int DownloadRebuild::monitorInData(int activeChannels) const
{
    // All data words are flattened into tag and count pairs. A monitor counts as present only if
    // some word carries tag activeChannels + 1, the minimum's tag.
    QList<int> words;
    bool monitorTags = false;
    for (const RawDownloadFile::DataLine &line : m_raw.dataLines) {
        const auto parsed = DataWords::fromReplyLine(line.text);
        for (int i = 0; parsed && i < DataWords::PerLine; ++i) {
            words << (*parsed)[i].tag << (*parsed)[i].count;
            monitorTags = monitorTags || (*parsed)[i].tag == activeChannels + 1;
        }
    }
    if (!monitorTags || activeChannels <= 0)
        return 0;
    std::array<int, LoggerHeader::ChannelBlocks> inside{};
    std::array<int, LoggerHeader::ChannelBlocks> counts{};
    const int scanWords = activeChannels + 2;
    // A whole scan is a run whose tags are 0, 1 up to N + 1; a window that fails this moves on by
    // one word. With 3 channels, a scan is 5 words: tags 0 to 2 are channels, tag 3 is the maximum
    // and tag 4 the minimum.
    for (qsizetype w = 0; w + 2 * scanWords <= words.size(); w += 2) {
        if (words[w] != 0)
            continue;
        bool whole = true;
        for (int k = 0; k < scanWords; ++k)
            whole = whole && words[w + 2 * k] == k;
        if (!whole)
            continue;
        const int max = words[w + 2 * activeChannels + 1];
        const int min = words[w + 2 * activeChannels + 3];
        for (int c = 0; c < activeChannels; ++c) {
            counts[c] = words[w + 2 * c + 1];
            // Each channel whose count lies within the minimum and maximum of a whole scan scores
            // one.
            inside[c] += counts[c] >= min && counts[c] <= max;
        }
        // Added to the loop's own step of 2, this jumps past the whole scan just read.
        w += 2 * (scanWords - 1);
    }
    // The highest score wins, with the lowest channel taken on a tie, and the result is 1-based.
    // When no whole scan is found, every score is 0 and channel 1 is returned.
    return int(std::max_element(inside.begin(), inside.begin() + activeChannels) - inside.begin()) + 1;
}

void DownloadRebuild::writeMetadata(TidyExport &tidy, const LoggerHeader &h, const QString &eventText,
                                    const QString &statusLine) const
{
    DownloadMetadata::Capture capture;
    capture.eventLines = m_raw.liveLines;
    capture.statusByte = m_raw.statusByteText;
    capture.statusText = m_raw.statusText;
    capture.firstScanNote = m_raw.firstScanNote;
    // The CSV event text is stored split at CR LF, the same separator extrasBeside() joins the
    // lines back with.
    capture.csvEventLines = eventText.split(CrLf);
    capture.statusLine = statusLine;
    DownloadMetadata::Download download;
    download.started = m_raw.downloadTime;
    download.ended = QDateTime::currentDateTime();
    // A rebuild records "aborted" whenever complete() is false, and never "cancelled".
    download.outcome = complete() ? QStringLiteral("complete") : QStringLiteral("aborted");
    download.addressReached = m_raw.nextAddress();
    download.endAddress = m_raw.live.active.pointer.value;
    tidy.writeMetadata(h, capture, download, true);
}

// The RAW file's closing notes; a RAW file cut before them (a crash, a full
// disk, a copy taken while it was written) gets notes that say so, so the
// CSV ends as every download's does and its last row is read as written.
QStringList DownloadRebuild::notes() const
{
    // The notes start at the line that ends the data, which keeps its two
    // cells; each note is one cell, as the download wrote it.
    if (m_raw.closed)
        return m_raw.notes.mid(0, 1) + DownloadSections::csvNotes(m_raw.notes.mid(1));
    // For a RAW file that was not closed: the standard opening, a line giving the address reached
    // in six hex digits, then the standard closing.
    QStringList lines = DownloadSections::notesOpening(m_raw.downloadTime);
    lines << QStringLiteral("The RAW file ends before its closing notes; its data was read to address %1.")
                 .arg(fnHex6(qint32(m_raw.nextAddress())));
    return lines + DownloadSections::notesClosing();
}

bool DownloadRebuild::complete() const
{
    const qint64 pointer = m_raw.live.active.pointer.value;
    // Complete means the RAW file was closed, no data problem was noted, and reading reached the
    // logger's memory pointer.
    return m_raw.closed && m_raw.dataProblem.isEmpty() && m_raw.nextAddress() >= pointer;
}

QString DownloadRebuild::freeBase(const QString &rawPath, const QString &folder)
{
    // Every occurrence of the aborted suffix is removed from the name. If the base is in use,
    // "-rebuilt" is tried, then "-rebuilt-2", "-rebuilt-3" and so on.
    const QString name = QFileInfo(rawPath).completeBaseName().remove(DownloadFiles::AbortedSuffix);
    const QString dir = QDir(folder.isEmpty() ? QFileInfo(rawPath).path() : folder).absolutePath();
    QString base = dir + u'/' + name;
    for (int n = 1; DownloadFiles::baseInUse(base); ++n)
        base = dir + u'/' + name + QStringLiteral("-rebuilt") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
    return base;
}

DownloadRebuild::Outcome DownloadRebuild::write(const QString &base)
{
    Outcome outcome;
    // A RAW file that refused to load gives its reason and writes nothing.
    if (!m_raw.refusal.isEmpty()) {
        outcome.message = m_raw.refusal;
        return outcome;
    }
    LoggerHeader h = header(m_raw);
    const DownloadColumns cols = columns();
    const LiveBlockValues &live = m_raw.live;

    DownloadFiles files(m_dialogs);
    DownloadFiles::Options options;
    options.raw = false;
    if (!files.openAt(base, options)) {
        outcome.message = QStringLiteral("The files could not be created at ") + base;
        return outcome;
    }
    // Words per scan are the active channels clamped to 8, plus two for a monitor. For example, 4
    // channels with a monitor give 6.
    const int words = std::clamp<int>(h.activeChannelCount, 0, 8) + (cols.hasMonitor() ? 2 : 0);
    LiveBlockValues capture = live;
    capture.eventChannels = live.active.channels;
    const EventCapture::StatusInputs status{quint8(fnHexToLong(m_raw.statusByteText)), m_raw.statusByteText};
    const EventLines events = EventLines::build(capture, status, m_raw.downloadTime, words);
    // Event lines from the metadata take precedence over those built from the live block. The
    // trailing CR LF is dropped before the text is stored.
    QString eventText = m_extras.eventLines.value_or(events.lines);
    if (eventText.endsWith(CrLf))
        eventText.chop(CrLf.size());

    CsvHeaderBlock::Inputs inputs;
    inputs.columns = cols;
    inputs.calInterval = live.preset.calInterval.value;
    // Without a recorded zone, the PC's current offset is negated into hours: a PC at UTC+2 (7200
    // s) gives -2.
    inputs.presentOffsetHours =
        m_extras.downloadZoneHours.value_or(-QDateTime::currentDateTime().offsetFromUtc() / 3600);
    inputs.pcUtcOffsetSeconds = m_extras.pcUtcOffsetSeconds;
    const CsvHeaderBlock block = CsvHeaderBlock::build(h, inputs);
    TidyExport tidy(m_dialogs);
    tidy.describe(h, inputs);
    tidy.open(base, h, true);
    const DownloadSections::Origin origin{m_raw.downloadTime, m_raw.locationCode, m_raw.baseName};

    files.subStoreLine(QString(), eventText);
    files.subStoreLine(QString(), m_raw.firstScanNote);
    ScanRows::Setup setup;
    // The row is computed from the CSV line count before the block lines are stored, so it points
    // at the slope line inside the block once that block is written.
    setup.slopeRow = files.csvLines() + 1 + block.slopeLine;
    files.storeLines(DownloadFiles::Target::Csv, block.lines);
    files.storeLines(DownloadFiles::Target::Csv, DownloadSections::csvDataHeading(h, cols, origin));

    setup.columns = cols;
    setup.activeChannels = std::clamp<int>(h.activeChannelCount, 0, LoggerHeader::ChannelBlocks);
    setup.firstIndex = ScanRows::firstIndexFor(live.preset.waits.value);
    setup.startDate = h.startDate;
    setup.waitSeconds = live.preset.waits.value;
    setup.periodSeconds = h.scanPeriod;
    setup.eventScanNumber = events.eventScanNumber;
    // An empty status byte passes -1 to timingKept.
    setup.timingKeptAfterEvent = ScanRows::timingKept(
        m_raw.statusByteText.trimmed().isEmpty() ? -1 : int(fnHexToLong(m_raw.statusByteText)));
    static const QRegularExpression statusScan(QStringLiteral("StatusByte@Scan: (-?\\d+)"));
    // The first event's scan is read from the notes as "StatusByte@Scan: N". Without a match,
    // NoStatusScan (-3) is used.
    const QRegularExpressionMatch scan = statusScan.match(m_raw.notes.join(u'\n'));
    setup.firstEventScan = scan.hasMatch() ? scan.captured(1).toLongLong() : NoStatusScan;

    ScanRows::Sink sink;
    sink.write = [&files](const QString &text) { return files.subStoreLine(QString(), text); };
    sink.linesWritten = [&files] { return files.csvLines(); };
    const QString statusLine = m_extras.statusLine.value_or(m_raw.statusText);
    sink.statusLine = [statusLine] { return statusLine; };
    // With no logger attached, low-battery reports are ignored and every sync error returns true.
    sink.lowBattery = [](qint64) {};
    sink.syncError = [](qint64, qint64, const QString &) { return true; };
    tidy.follow(sink);
    ScanRows rows(setup, sink);
    // A complete RAW file is read up to the memory pointer; any other only up to the address its
    // reading reached.
    const qint64 end = complete() ? live.active.pointer.value : m_raw.nextAddress();
    for (const RawDownloadFile::DataLine &line : m_raw.dataLines) {
        const auto parsed = DataWords::fromReplyLine(line.text);
        // Word i of a line sits at line.address + 2i, and words at or past the end are skipped. A
        // line that does not parse adds nothing.
        for (int i = 0; parsed && i < DataWords::PerLine && line.address + 2 * i < end; ++i)
            rows.addWord((*parsed)[i], line.address, end);
    }
    // flush() finishes the last scan before the notes follow.
    rows.flush();
    files.storeLines(DownloadFiles::Target::Csv, notes());
    // The "Saved complete" line is added only to complete rebuilds.
    if (complete())
        files.subStoreLine(QString(), CsvText::cell(QStringLiteral("Saved complete as file: ") + base + QStringLiteral(".CSV")));
    files.subCloseFiles();
    tidy.close();
    // The tidy files are renamed, and the metadata written, only after every write succeeded and
    // the CSV took its final name.
    outcome.written = !files.failed() && files.renameToFinal();
    if (outcome.written) {
        tidy.renameToFinal();
        writeMetadata(tidy, h, eventText, statusLine);
    }
    outcome.baseName = base;
    outcome.message = outcome.written ? QStringLiteral("rebuilt: ") + base + QStringLiteral(".CSV")
                                      : QStringLiteral("The files could not be written at ") + base;
    return outcome;
}

bool DownloadRebuild::tidyTexts(const QString &rawPath, Dialogs &dialogs, QByteArray *rows, QByteArray *events,
                                QByteArray *metadata, QString *error)
{
    const RawDownloadFile raw = RawDownloadFile::read(rawPath);
    // QTemporaryDir removes the folder and everything rebuilt in it when scratch goes out of
    // scope, after the contents below are read.
    const QTemporaryDir scratch;
    if (!raw.refusal.isEmpty() || !scratch.isValid()) {
        *error = raw.refusal.isEmpty() ? QStringLiteral("No scratch folder for the rebuild.") : raw.refusal;
        return false;
    }
    DownloadRebuild rebuild(raw, dialogs);
    rebuild.setExtras(extrasBeside(rawPath));
    const QString base = scratch.filePath(QStringLiteral("rebuilt"));
    const Outcome outcome = rebuild.write(base);
    if (!outcome.written) {
        *error = outcome.message;
        return false;
    }
    // A file that cannot be opened reads as empty bytes rather than as an error.
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    *rows = contents(base + QStringLiteral(".tidy.csv"));
    *events = contents(base + QStringLiteral(".events.csv"));
    *metadata = contents(base + QStringLiteral(".json"));
    return true;
}
