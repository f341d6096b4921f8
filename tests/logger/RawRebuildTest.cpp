/*
 * Tests reading a download RAW file and rebuilding its CSV outputs. Downloaded runs a download of
 * a ramp test on a DownloadBench into the bench folder as "run". The tests read run.RAW with
 * RawDownloadFile, rebuild it with DownloadRebuild into another folder and compare against the
 * download's own CSV, leaving out lines that carry the time of writing. Other tests feed metadata
 * JSON placed beside the RAW file, damaged byte images of the file and a copy one data line short.
 * They check refusals, reads that stop at the fault, and whether the rebuilt CSV claims to be
 * complete.
 */
#include "tests/logger/DownloadBench.h"
#include "tests/support/QStringPrinter.h"

#include "wire/WireFormats.h"
#include "logger/LoggerHeader.h"
#include "logger/download/DownloadRebuild.h"
#include "logger/download/DownloadTableReader.h"
#include "logger/download/RawDownloadFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lines whose cells depend on the moment and place the file was written,
// not on the logger's data.
bool presentTimeLine(const QString &line)
{
    // Matched by prefix; withoutPresentTime drops each such line before comparing.
    return line.startsWith("Header Downloaded:,") || line.startsWith("Download Time Zone:,")
        || line.startsWith("Saved complete as file: ");
}

QStringList withoutPresentTime(QStringList lines)
{
    lines.removeIf(presentTimeLine);
    return lines;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which the parser refuses.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A download of channels 1-3 with channel 2 as monitor, clips included.
struct Downloaded
{
    Downloaded()
        : test(RecordedTest::ramp(3, 2, 300, 300))
        , bench((clip(test), test.image()))
    {
        bench.chooseName("run");
        bench.download();
    }
    static void clip(RecordedTest &t)
    {
        // Scan 5's first channel and scan 6's third are set to 0 and 4095, the clipped readings.
        t.scans[5].counts[0] = 0;
        t.scans[6].counts[2] = 4095;
    }
    QString path(const QString &name) const { return bench.folder() + u'/' + name; }

    RecordedTest test;
    DownloadBench bench;
};

} // namespace

TEST(RawRebuild, RawFileReadsBackHeaderLiveBlockEveryDataLineAndNotes)
{
    Downloaded d;
    const RawDownloadFile raw = RawDownloadFile::read(d.path("run.RAW"));
    ASSERT_TRUE(raw.refusal.isEmpty()) << raw.refusal.toStdString();
    EXPECT_TRUE(raw.dataProblem.isEmpty()) << raw.dataProblem.toStdString();
    EXPECT_EQ(raw.headerText, d.bench.connection.header.headerText);
    EXPECT_EQ(raw.statusByteText, d.bench.connection.statusByte.statusText());
    EXPECT_EQ(raw.live.active.pointer.value, d.bench.connection.capture.values().active.pointer.value);
    // The wait count in the live block's preset line is 300.
    EXPECT_EQ(raw.live.preset.waits.value, 300u);
    EXPECT_EQ(raw.baseName, d.bench.folder() + "/run");
    const qint64 pointer = raw.live.active.pointer.value;
    // Each data line holds 16 bytes, rounded up: a pointer of 100 gives (100 + 15) / 16 = 7 lines.
    EXPECT_EQ(raw.dataLines.size(), (pointer + 15) / 16);
    EXPECT_TRUE(raw.closed);
    EXPECT_EQ(raw.notes.last(), "End of Download Notes");

    // The header is decoded again from the RAW file's own header lines.
    const LoggerHeader header = DownloadRebuild::header(raw);
    EXPECT_EQ(header.serialNumber, d.bench.connection.header.serialNumber);
    EXPECT_EQ(header.startDate, d.bench.connection.header.startDate);
    EXPECT_EQ(header.channel[1].location, d.bench.connection.header.channel[1].location);
    EXPECT_EQ(header.channel[1].slope.text, d.bench.connection.header.channel[1].slope.text);
}

TEST(RawRebuild, RebuiltCsvEqualsTheDownloadsApartFromPresentTimeCells)
{
    Downloaded d;
    const RawDownloadFile raw = RawDownloadFile::read(d.path("run.RAW"));
    DownloadRebuild rebuild(raw, d.bench.dialogs);
    // Reads the metadata JSON beside the RAW file, run.json for run.RAW.
    rebuild.setExtras(DownloadRebuild::extrasBeside(d.path("run.RAW")));
    // The monitor channel is found from the data: its maximum and minimum
    // hold channel 2's readings.
    EXPECT_EQ(rebuild.columns().monitorChannel, 2);
    QDir().mkpath(d.bench.folder() + "/again");
    // The "again" folder is empty, so the plain name is free.
    const QString base = DownloadRebuild::freeBase(d.path("run.RAW"), d.bench.folder() + "/again");
    EXPECT_EQ(base, d.bench.folder() + "/again/run");
    const DownloadRebuild::Outcome outcome = rebuild.write(base);
    ASSERT_TRUE(outcome.written) << outcome.message.toStdString();

    const QStringList original = d.bench.lines("run.CSV");
    const QStringList rebuilt = d.bench.lines("again/run.CSV");
    const QStringList a = withoutPresentTime(rebuilt);
    const QStringList b = withoutPresentTime(original);
    // Stops at the first failure to avoid a flood of mismatches; lengths are compared after the
    // loop.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()) && !HasFailure(); ++i)
        EXPECT_EQ(a[i].toStdString(), b[i].toStdString()) << "line " << i;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(rebuilt.last(), "Saved complete as file: " + base + ".CSV");
    // Beside the original, the name in use is never overwritten.
    EXPECT_EQ(DownloadRebuild::freeBase(d.path("run.RAW"), QString()), d.bench.folder() + "/run-rebuilt");
}

// A NUL in the status line, a carriage return in an event line and a zone of 100000 hours each
// make that extra absent; plain values are kept.
TEST(RawRebuild, MetadataTextsThatAreNoLinesOfTextAreLeftOut)
{
    QTemporaryDir dir;
    QFile json(dir.filePath("run.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"format": "datalogger-download",
                  "capture": {"statusLine": "Low\u0000Batt", "csvEventLines": ["Header Downloaded:,x", "a\rb"]},
                  "timeZones": {"download": 100000}})");
    json.close();
    const DownloadRebuild::Extras damaged = DownloadRebuild::extrasBeside(dir.filePath("run.RAW"));
    EXPECT_FALSE(damaged.statusLine);
    EXPECT_FALSE(damaged.eventLines);
    EXPECT_FALSE(damaged.downloadZoneHours);

    ASSERT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
    json.write(R"({"format": "datalogger-download",
                  "capture": {"statusLine": "_VBatLO --- ", "csvEventLines": ["Header Downloaded:,x", ""]},
                  "timeZones": {"download": -5}})");
    json.close();
    const DownloadRebuild::Extras plain = DownloadRebuild::extrasBeside(dir.filePath("run.RAW"));
    EXPECT_EQ(plain.statusLine.value_or("none"), "_VBatLO --- ");
    // Event lines are joined with CR LF after each, a blank line included.
    EXPECT_EQ(plain.eventLines.value_or("none"), "Header Downloaded:,x\r\n\r\n");
    EXPECT_EQ(plain.downloadZoneHours.value_or(0), -5);
}

// Columns in the metadata that the RAW file's data cannot have (none, a
// monitor without its channel, more words a scan) give way to the RAW
// file's own: the rebuild never drops every scan and calls it done.
TEST(RawRebuild, UnsoundColumnsBesideTheRawGiveWayToItsOwn)
{
    Downloaded d;
    const RawDownloadFile raw = RawDownloadFile::read(d.path("run.RAW"));
    // Writes run.json with the given columns and monitor 2, rebuilds into its own folder and
    // returns the CSV without the time lines.
    const auto rebuilt = [&](const QByteArray &columns, const QString &folder) {
        QFile json(d.path("run.json"));
        EXPECT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
        json.write(R"({"format": "datalogger-download", "test": {"columns": )" + columns
                   + R"(, "monitorChannel": 2}})");
        json.close();
        DownloadRebuild rebuild(raw, d.bench.dialogs);
        rebuild.setExtras(DownloadRebuild::extrasBeside(d.path("run.RAW")));
        QDir().mkpath(d.bench.folder() + u'/' + folder);
        const QString base = d.bench.folder() + u'/' + folder + "/run";
        EXPECT_TRUE(rebuild.write(base).written) << folder.toStdString();
        return withoutPresentTime(d.bench.lines(folder + "/run.CSV"));
    };
    // The columns that match the RAW file reproduce the download's CSV.
    const QStringList sound = rebuilt("[0, 1, 2, 8, 9]", "sound");
    EXPECT_EQ(sound, withoutPresentTime(d.bench.lines("run.CSV")));
    for (const QByteArray damaged : {QByteArray("[]"), QByteArray("[9]"), QByteArray("[0, 1, 2, 3, 4, 5, 6, 7]"),
                                     QByteArray("[0, 1, 2, 8]"), QByteArray("[0, 1, 2]")})
        EXPECT_EQ(rebuilt(damaged, "damaged" + QString::number(damaged.size())), sound) << damaged.toStdString();
}

TEST(RawRebuild, DamagedFilesAreRefusedOrReadUpToTheFault)
{
    Downloaded d;
    const QByteArray good = readAll(d.path("run.RAW"));
    // Offsets of the first data line and of the line at 0000A0, each just after its CR LF; ten
    // data lines come before the latter.
    const qsizetype firstData = good.indexOf("\r\ne000000#") + 2;
    const qsizetype tenth = good.indexOf("\r\ne0000A0#") + 2;
    ASSERT_GT(firstData, 2);
    QByteArray edited = good;
    // Flips one digit 12 bytes into the line at 0000A0, between '0' and '1'.
    edited[tenth + 12] = edited[tenth + 12] == '0' ? '1' : '0';
    QByteArray skipped = good;
    // 44 bytes is one data line with its CR LF, so the line at 0000A0 disappears and 0000B0 comes
    // next.
    skipped.remove(tenth, 44);
    QStringEncoder utf16(QStringEncoder::Utf16);
    // The same text re-encoded as UTF-16, which the reader must refuse.
    const QByteArray wide = utf16.encode(QString::fromUtf8(good));

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString refusal;   // the start of it; empty when the file is read
        int dataLines;     // read before the fault
        QString problem;
    };
    const QList<Case> cases{
        {"edited data digit", edited, {}, 10, "line"},
        {"missing line", skipped, {}, 10, "address 0000B0 where 0000A0 was due"},
        {"cut inside a data line", good.left(tenth + 20), {}, 10, "not a data line"},
        {"cut after a data line", good.left(tenth + 44), {}, 11, ""},
        {"cut inside the header", good.left(200), "Line 8 is not a header line", 0, {}},
        {"UTF-16", wide, "This is not a download RAW file: it is not text in UTF-8.", 0, {}},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "This is not a download RAW file", 0, {}},
        {"empty", QByteArray(), "This is not a download RAW file", 0, {}},
        {"a CSV", readAll(d.path("run.CSV")), "This is not a download RAW file", 0, {}},
        {"header line edited", QByteArray(good).replace("c0200#", "c0200%"), "Line 1 is not a header line", 0, {}},
    };
    for (const Case &c : cases) {
        const RawDownloadFile raw = RawDownloadFile::parse(c.bytes);
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(raw.refusal.startsWith(c.refusal)) << c.name << ": " << raw.refusal.toStdString();
            // Nothing read before the fault is kept for a caller to trust.
            EXPECT_TRUE(raw.dataLines.isEmpty() && raw.headerLines.isEmpty() && raw.headerText.isEmpty())
                << c.name;
            continue;
        }
        EXPECT_TRUE(raw.refusal.isEmpty()) << c.name << ": " << raw.refusal.toStdString();
        EXPECT_EQ(raw.dataLines.size(), c.dataLines) << c.name;
        EXPECT_TRUE(raw.dataProblem.contains(c.problem)) << c.name << ": " << raw.dataProblem.toStdString();
        // What was read rebuilds; the rows end where the trusted data ends.
        DownloadRebuild rebuild(raw, d.bench.dialogs);
        QDir().mkpath(d.bench.folder() + "/damaged");
        const DownloadRebuild::Outcome outcome =
            rebuild.write(DownloadRebuild::freeBase(d.path("run.RAW"), d.bench.folder() + "/damaged"));
        EXPECT_TRUE(outcome.written) << c.name;
        // Both rebuilt tables hold the same scans, a scan the cut left short
        // among them.
        const DownloadTableReader reader;
        // The .CSV and .tidy.csv tables must hold the same rows.
        const DownloadRead parts = reader.read(outcome.baseName + ".CSV");
        const DownloadRead tidy = reader.read(outcome.baseName + ".tidy.csv");
        EXPECT_EQ(parts.message.toStdString(), "") << c.name;
        EXPECT_EQ(parts.table.rowCount(), tidy.table.rowCount()) << c.name;
    }
}

// A closed RAW file is whole only when its data lines reach the logger's
// pointer: rebuilt one line short, it is a download that ended early.
TEST(RawRebuild, OneDataLineShortIsNotComplete)
{
    Downloaded d;
    // Walks back from the end to the last data line (e, six hex digits, #) and removes it.
    QStringList lines = QString::fromLatin1(readAll(d.path("run.RAW"))).split("\r\n");
    qsizetype last = lines.size() - 1;
    while (last >= 0 && !QRegularExpression("^e[0-9A-F]{6}#").match(lines[last]).hasMatch())
        --last;
    ASSERT_GT(last, 0);
    lines.removeAt(last);
    QFile file(d.path("short.RAW"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join("\r\n").toLatin1());
    file.close();

    for (const char *name : {"run", "short"}) {
        const RawDownloadFile raw = RawDownloadFile::read(d.path(QString(name) + ".RAW"));
        ASSERT_TRUE(raw.refusal.isEmpty()) << raw.refusal.toStdString();
        DownloadRebuild rebuild(raw, d.bench.dialogs);
        QDir().mkpath(d.bench.folder() + "/" + name);
        const QString base = d.bench.folder() + "/" + name + "/out";
        ASSERT_TRUE(rebuild.write(base).written) << name;
        // The last CSV line claims "Saved complete" only for the untouched RAW file.
        const bool whole = d.bench.lines(QString(name) + "/out.CSV").last().startsWith("Saved complete as file:");
        EXPECT_EQ(whole, QString(name) == "run") << name;
    }
}
