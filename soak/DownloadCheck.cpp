/*
 * Checks a download's files against what the logger held and sent, and returns one text per broken
 * promise. problems runs the stages in order: file names first; then, only if the names are right
 * and the folder survived, the RAW's data lines; then the CSV rows against the program's own
 * decoding; last, only when all of those agree, an oracle's reading of the memory. rawLines fills
 * the list of accepted data lines that csvRows decodes, and their count sets how far againstMemory
 * reads.
 */
#include "soak/DownloadCheck.h"

#include "logger/download/DataWords.h"
#include "logger/download/DownloadFiles.h"
#include "sim/MemoryOracle.h"
#include "soak/WireRecord.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString CrLf = QStringLiteral("\r\n");
// Bytes of memory per RAW data line, so data line i starts at address 16 i.
constexpr int LineBytes = 16;
} // namespace

QStringList DownloadCheck::problems(const Facts &facts)
{
    QStringList found = names(facts);
    // A started download with misnamed files, or one whose folder is gone, is judged by its names
    // alone.
    if (facts.folderRemoved || facts.ending == DataDownload::Ending::NotStarted || !found.isEmpty())
        return found;
    QStringList data;
    // data collects, in order, the RAW lines that proved sound; the CSV is decoded from these
    // alone.
    found += rawLines(facts, lines(filePath(facts, QStringLiteral(".RAW"))), &data);
    found += csvRows(facts, lines(filePath(facts, QStringLiteral(".CSV"))), data);
    // The memory is compared only as far as those lines reach: 10 accepted lines reach address
    // 160.
    if (found.isEmpty())
        found += againstMemory(facts, LineBytes * qint64(data.size()));
    return found;
}

// A failed write may have cut the last row anywhere, so the files of one
// are left to the checks above.
QStringList DownloadCheck::againstMemory(const Facts &facts, qint64 addressReached)
{
    if (facts.ending == DataDownload::Ending::WriteFailed)
        return {};
    const bool complete = facts.ending == DataDownload::Ending::Complete;
    // The oracle reads no further than the download got, nor past the end address: end 200 with 10
    // lines stored gives 160.
    const MemoryOracle oracle(facts.image, std::min(facts.endAddress, addressReached));
    QStringList found;
    for (const QString &problem : oracle.spreadsheetProblems(lines(filePath(facts, QStringLiteral(".CSV"))), complete))
        found << QStringLiteral("against the memory: ") + problem;
    const QString tidy = filePath(facts, QStringLiteral(".tidy.csv"));
    if (QFileInfo::exists(tidy)) {
        for (const QString &problem : oracle.tidyProblems(lines(tidy), complete))
            found << QStringLiteral("against the memory: ") + problem;
    }
    return found;
}

QString DownloadCheck::filePath(const Facts &facts, const QString &extension)
{
    const bool complete = facts.ending == DataDownload::Ending::Complete;
    // Any ending but Complete keeps the working name, with the aborted suffix between the base and
    // the extension.
    return facts.base + (complete ? QString() : DownloadFiles::AbortedSuffix) + extension;
}

QStringList DownloadCheck::lines(const QString &path)
{
    QFile file(path);
    // An absent or unreadable file reads as no lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(CrLf);
}

// A complete download has its final names only; any other keeps the
// working names of the files it made, and no file takes a final name.
QStringList DownloadCheck::names(const Facts &facts)
{
    if (facts.ending == DataDownload::Ending::NotStarted || facts.base.isEmpty())
        return {};
    QStringList found;
    const bool complete = facts.ending == DataDownload::Ending::Complete;
    for (const QString extension : {QStringLiteral(".CSV"), QStringLiteral(".RAW")}) {
        const bool final = QFileInfo::exists(facts.base + extension);
        const bool working = QFileInfo::exists(facts.base + DownloadFiles::AbortedSuffix + extension);
        // A missing final file reports "no final"; a final file with a working one beside it
        // reports "a working".
        if (complete && (!final || working))
            found << QStringLiteral("a complete download left %1 %2").arg(final ? "a working" : "no final", extension);
        if (!complete && final)
            found << QStringLiteral("an unfinished download gave %1 its final name").arg(extension);
        // Only removing the folder may take the working files away.
        if (!complete && !working && !facts.folderRemoved)
            found << QStringLiteral("an unfinished download left no %1%2").arg(DownloadFiles::AbortedSuffix, extension);
    }
    return found;
}

qint64 DownloadCheck::resumedLines(const QStringList &raw)
{
    // Only the first such note counts; its number is the data lines copied from the earlier file.
    static const QRegularExpression note(QStringLiteral("^Resumed from file: .* \\((\\d+) lines taken from it\\)\\.$"));
    for (const QString &line : raw) {
        const QRegularExpressionMatch match = note.match(line);
        if (match.hasMatch())
            return match.captured(1).toLongLong();
    }
    return 0;
}

QStringList DownloadCheck::section(const QStringList &lines, const QString &start, const QString &end, int *first)
{
    qsizetype from = 0;
    while (from < lines.size() && !lines[from].startsWith(start))
        ++from;
    // With no start line, *first stays as the caller set it, which csvRows reads as no heading.
    if (from == lines.size())
        return {};
    qsizetype to = from + 1;
    while (to < lines.size() && !lines[to].startsWith(end))
        ++to;
    // *first is the start line's row number counting from 1.
    if (first)
        *first = int(from + 1);
    QStringList held = lines.mid(from + 1, to - from - 1);
    // ["h","a","b",""] from "h" with no end line gives ["a","b"].
    if (to == lines.size() && !held.isEmpty() && held.last().isEmpty())
        held.removeLast();
    return held;
}

// The RAW's data lines: line i at address 16 i, as the memory holds it,
// sent sound over the cable; all of them when complete; none missing that
// the logger sent. A write that failed may have cut the last one short.
QStringList DownloadCheck::rawLines(const Facts &facts, const QStringList &raw, QStringList *data)
{
    const bool writeFailed = facts.ending == DataDownload::Ending::WriteFailed;
    QStringList found;
    const QStringList held = section(raw, QStringLiteral("Start of Downloaded Data"), QStringLiteral("End of Downloaded Data"), nullptr);
    // Lines before this count did not come over the cable, so they are held to the memory alone.
    const qint64 resumed = resumedLines(raw);
    for (qsizetype i = 0; i < held.size(); ++i) {
        const qint64 address = LineBytes * qint64(i);
        const QString inMemory = WireRecord::dataLine(address, facts.data.mid(address, LineBytes));
        // What the logger sent is what it holds, unless a test it was told
        // to stop kept logging; a line taken from an earlier download's file
        // must be what the memory holds.
        const QString expected = i < resumed ? inMemory : facts.sent.value(address, inMemory);
        const bool last = i + 1 == held.size();
        // A cable line must match and also have been sent sound; one that equals the memory but
        // was never sent sound is still a fault.
        if (held[i] == expected && (i < resumed || facts.sent.contains(address))) {
            data->append(held[i]);
            continue;
        }
        // The full disk may have cut the last line anywhere, even between
        // its carriage return and its line feed.
        QString cut = held[i];
        if (cut.endsWith(u'\r'))
            cut.chop(1);
        // Only the last held line of a failed write may be a prefix of what was expected; the scan
        // then ends without adding it to data.
        if (writeFailed && last && expected.startsWith(cut))
            break;
        found << (i < resumed ? QStringLiteral("RAW data line %1 is \"%2\", taken from a file where the memory holds \"%3\"")
                                    .arg(i)
                                    .arg(held[i], inMemory)
                              : QStringLiteral("RAW data line %1 is \"%2\", the logger sent \"%3\"")
                                    .arg(i)
                                    .arg(held[i], facts.sent.value(address, QStringLiteral("nothing sound"))));
        // The first bad line ends the check, and data keeps only the lines before it.
        return found;
    }
    // Lines needed for endAddress bytes, rounded up: an end address of 40 needs 3 lines.
    const qint64 lines = (facts.endAddress + LineBytes - 1) / LineBytes;
    const qint64 stored = data->size();
    if (facts.ending == DataDownload::Ending::Complete && stored != lines)
        found << QStringLiteral("a complete download holds %1 of %2 data lines").arg(stored).arg(lines);
    // With 5 lines stored after a failed write, sent addresses from 96 up are reported, while 80
    // is let go.
    for (auto it = facts.sent.cbegin(); it != facts.sent.cend(); ++it) {
        // Only a failed write may lose the line it was writing.
        if (it.key() >= LineBytes * (stored + (writeFailed ? 1 : 0)) && it.key() < facts.endAddress)
            found << QStringLiteral("data line %1 was read by the program but is not in the RAW file (it holds %2)")
                         .arg(it.key() / LineBytes)
                         .arg(stored);
    }
    return found;
}

// The rows between the data heading and the notes are those the program's
// decoding makes of the RAW's data lines; after a failed write, a prefix.
QStringList DownloadCheck::csvRows(const Facts &facts, const QStringList &csv, const QStringList &data)
{
    int first = 0;
    const QStringList rows = section(csv, QStringLiteral("Start of Downloaded Data,,"), QStringLiteral("End of Downloaded Data,"), &first);
    int slopeRow = 0;
    // slopeRow is the 1-based row of the first line with a "Slope:" cell, or 0 when no line has
    // one.
    for (qsizetype i = 0; i < csv.size() && slopeRow == 0; ++i) {
        if (csv[i].split(u',').contains(QStringLiteral("Slope:")))
            slopeRow = int(i) + 1;
    }
    if (first == 0)
        return {QStringLiteral("the CSV file has no data heading")};
    const QStringList expected = decoded(facts, data, first, slopeRow);
    const bool writeFailed = facts.ending == DataDownload::Ending::WriteFailed;
    const QStringList &held = rows;
    for (qsizetype i = 0; i < qMax(held.size(), expected.size()); ++i) {
        const QString have = held.value(i, QStringLiteral("<none>"));
        const QString want = expected.value(i, QStringLiteral("<none>"));
        if (have == want)
            continue;
        QString cut = held.value(i);
        if (cut.endsWith(u'\r'))
            cut.chop(1);
        // After a failed write, a difference at the last held row or later is accepted when the
        // wanted row begins with what is held; an absent row is empty, so it always does.
        if (writeFailed && i >= held.size() - 1 && want.startsWith(cut))
            return {};
        return {QStringLiteral("CSV row %1 is \"%2\", decoding the RAW gives \"%3\"").arg(i).arg(have, want)};
    }
    return {};
}

QStringList DownloadCheck::decoded(const Facts &facts, const QStringList &data, int firstRow, int slopeRow)
{
    QString text;
    // The line count starts at the heading's row and grows by each row's lines, so the decoder
    // sees the file's own row numbers.
    int written = firstRow;
    ScanRows::Setup setup = facts.rows;
    setup.slopeRow = slopeRow;
    std::size_t answer = 0;
    ScanRows::Sink sink;
    sink.write = [&](const QString &row) {
        text += row + CrLf;
        written += int(row.count(u'\n')) + 1;
        return true;
    };
    sink.linesWritten = [&] { return written; };
    sink.statusLine = [&facts] { return facts.statusLine; };
    sink.lowBattery = [](qint64) {};
    // Memory errors take the operator's recorded answers in order; once those run out, the answer
    // is Cancel.
    sink.syncError = [&](qint64, qint64, const QString &) {
        return answer < facts.syncRetries.size() && facts.syncRetries[answer++];
    };
    ScanRows rows(setup, sink);
    bool stopped = false;
    for (qsizetype i = 0; i < data.size() && !stopped; ++i) {
        const qint64 address = LineBytes * qint64(i);
        // A line the decoder cannot parse gives no words.
        const auto words = DataWords::fromReplyLine(data[i]);
        // With end address 20, the line at 16 yields only the words at 16 and 18.
        for (int w = 0; words && w < DataWords::PerLine && address + 2 * w < facts.endAddress; ++w) {
            // A cancelled memory error ends decoding, as it ends the download.
            if (rows.addWord((*words)[w], address, facts.endAddress) == ScanRows::Outcome::SyncCancel) {
                stopped = true;
                break;
            }
        }
    }
    rows.flush();
    QStringList result = text.split(CrLf);
    // Drops the empty text after the final CR LF; with no rows, the list ends up empty.
    result.removeLast();
    return result;
}
