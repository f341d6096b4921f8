#include "tests/logger/CsvSheet.h"
#include "tests/logger/DownloadBench.h"
#include "tests/support/QStringPrinter.h"

#include "wire/WireFormats.h"

#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Creates an empty file. ASSERT_TRUE in a void helper returns only from touch, so a failed open is
// reported but the calling test goes on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Channel 2 measures the battery: 0.01 V a count from -5 V, so with no
// limit set on the factory page the threshold is 500 counts.
RecordedTest batteryTest(int lowScan)
{
    // Stored scans run from index 0 to 60. Channel 2 holds 900 counts (4 V) before lowScan and 499
    // counts, one below the threshold, from lowScan on.
    RecordedTest test = RecordedTest::ramp(2, 0, 60);
    test.calibration[1].engUnits = "Vbat";
    test.calibration[1].slope = 0.01f;
    test.calibration[1].offset = -5.0f;
    for (int s = 0; s < test.scans.size(); ++s)
        test.scans[s].counts[1] = s >= lowScan ? 499 : 900;
    return test;
}

} // namespace

TEST(DownloadFiles, ProposedNameCountsFrom002AndNoFileIsEverOverwritten)
{
    DownloadBench bench(RecordedTest::ramp(1, 0, 10).image());
    const QString proposed = "BENCH001-" + bench.loop.now().toString("yyyyMMdd-hhmmss") + " ";
    // An existing .CSV under the proposed name moves the proposal on to that name with 002
    // appended.
    touch(bench.folder() + "/" + proposed + ".CSV");
    touch(bench.folder() + "/taken_Aborted.RAW");
    // This name is refused because taken_Aborted.RAW exists, so the working name counts as taken
    // too. The second answer, fresh.csv, is then saved with its extension in capitals.
    bench.chooseName("taken.CSV");
    bench.chooseName("fresh.csv");
    bench.dialogs.expect("");
    bench.download();

    ASSERT_EQ(bench.dialogs.fileDialogs().size(), 2u);
    const ScriptedDialogs::FileDialog &dialog = bench.dialogs.fileDialogs()[0];
    EXPECT_EQ(dialog.folder, bench.folder() + "/" + proposed + "002");
    EXPECT_EQ(dialog.filter, "All Files (*.*)");
    EXPECT_EQ(bench.dialogs.shown()[0].text, "File already exists--Overwrite not allowed.");
    EXPECT_TRUE(bench.files().contains("fresh.CSV"));
    EXPECT_TRUE(bench.files().contains(proposed + ".CSV"));
}

TEST(DownloadFiles, ADotInTheFolderDoesNotCutTheName)
{
    DownloadBench bench(RecordedTest::ramp(1, 0, 10).image());
    QDir().mkpath(bench.folder() + "/field.data");
    // Only the file name loses its extension, so the folder field.data keeps its dot and pump7.txt
    // becomes pump7.CSV.
    bench.chooseName("field.data/pump7.txt");
    bench.download();
    EXPECT_TRUE(QFile::exists(bench.folder() + "/field.data/pump7.CSV"));
}

TEST(DownloadFiles, CancellingTheFileDialogEndsWithoutFiles)
{
    DownloadBench bench(RecordedTest::ramp(1, 0, 10).image());
    // An empty name answers the save dialog as a cancel: no file is made and no read of data
    // address 0 goes out.
    bench.dialogs.expectFileName("");
    bench.download();
    EXPECT_TRUE(bench.files().isEmpty());
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::NotStarted);
    EXPECT_FALSE(bench.port.writtenText().contains("e000000"));
}

TEST(DownloadFiles, WithBothFilesOffTheDownloadStillRunsAndIsRecorded)
{
    DownloadBench bench(RecordedTest::ramp(2, 0, 50).image());
    bench.options.csv = false;
    bench.options.raw = false;
    bench.chooseName("run");
    bench.download();
    EXPECT_TRUE(bench.files().isEmpty());
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    // 51 scans of 2 two-byte words make 204 bytes, so the last 16-byte line starts at 192 (0xC0).
    // The whole memory was read even though no file was kept.
    EXPECT_TRUE(bench.port.writtenText().contains("e0000C0"));
    EXPECT_EQ(bench.textAt(0x0550), "run.CSV         ");
}

TEST(DownloadFiles, LowBatteryIsToldOnceAndNotInTheLastLine)
{
    struct Case { int lowScan; bool told; };
    // Stored scan 30 going low raises the box once, naming scan #29. A drop in only the last
    // stored scan, 60, is neither shown nor written to the CSV.
    for (const Case c : {Case{30, true}, Case{60, false}}) {
        DownloadBench bench(batteryTest(c.lowScan).image());
        bench.chooseName("run");
        if (c.told)
            bench.dialogs.expect("Low Battery Detected");
        bench.download();
        const QStringList csv = bench.lines("run.CSV");
        EXPECT_EQ(csv.contains("WARNING: Low Battery occured during test."), c.told) << c.lowScan;
        if (c.told)
            EXPECT_EQ(bench.dialogs.shown()[0].text, "Low battery condition detected -- Check Data at Scan #29");
    }
}

TEST(DownloadFiles, ZeroBatterySlopeBecomesOneWithAMessage)
{
    RecordedTest test = batteryTest(100);
    // A zero gain on the battery channel would be divided by. The download sets it to one, says so
    // in a box and still completes.
    test.calibration[1].slope = 0.0f;
    DownloadBench bench(test.image());
    bench.chooseName("run");
    bench.dialogs.expect("subReadData - Battery voltage gain equals zero. itVBatChan =1");
    bench.download();
    EXPECT_EQ(bench.dialogs.shown()[0].text,
              "Battery voltage Calibration data is such that the gain equals zero.\r\n"
              "This will cause a divide by zero error so the gain has been set to one.");
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
}

TEST(DownloadFiles, PointerPastTheTopOfMemoryAsksAndReadsToTheTop)
{
    for (const int answer : {Dialogs::Yes, Dialogs::No}) {
        DownloadBench bench(RecordedTest::ramp(2, 0, 50).image());
        DataDownload::Hooks hooks = bench.connection.downloadHooks();
        hooks.fileOptions = [&bench] { return bench.options; };
        hooks.installedMemory = [] { return 96u; };
        bench.downloader.setHooks(hooks);
        bench.chooseName("run");
        bench.dialogs.expect("subReadData memory error warning", answer);
        if (answer == Dialogs::No) {
            bench.dialogs.expect("Cancel Download Alert", Dialogs::Yes);
            bench.dialogs.expect("Download Cancelled");
        }
        bench.download();
        EXPECT_EQ(bench.dialogs.shown()[0].text,
                  "A Top of Memory pointer error has been detected.\r204 vs 96\r"
                  "Press YES to continue downloading data to the end of memory.\rPress NO to cancel downloading.");
        // Nothing is written at the top of memory.
        EXPECT_FALSE(bench.port.writtenText().contains("f000060"));
        EXPECT_TRUE(bench.port.writtenText().contains(answer == Dialogs::Yes ? "e000050" : "e000000"));
        EXPECT_FALSE(bench.port.writtenText().contains("e000060"));
    }
}

TEST(DownloadFiles, LoggingTestIsStoppedOnlyWhenTheOperatorSaysSoTwice)
{
    struct Case { int stop; int really; bool downloads; };
    // Cancel at the first box, or No at the second, leaves the logger running with status bit 0x10
    // set and writes no files. Only Ok then Yes stops it and downloads. The second box defaults to
    // its second button and comes with one beep.
    for (const Case c : {Case{Dialogs::Cancel, 0, false}, Case{Dialogs::Ok, Dialogs::No, false},
                         Case{Dialogs::Ok, Dialogs::Yes, true}}) {
        RecordedTest test = RecordedTest::ramp(2, 0, 30);
        test.finished = false;
        DownloadBench bench(test.image());
        ASSERT_TRUE(bench.connection.statusByte.loggingActive());
        bench.dialogs.expect("subReadData: Stop Logging?", c.stop);
        if (c.really)
            bench.dialogs.expect("SubReadData: Stop for downloading?", c.really);
        if (c.downloads)
            bench.chooseName("run");
        bench.download();
        EXPECT_EQ(bench.logger.image().statusByte & 0x10, c.downloads ? 0 : 0x10);
        EXPECT_EQ(bench.files().isEmpty(), !c.downloads);
        if (c.really) {
            const ScriptedDialogs::Box &box = bench.dialogs.shown()[1];
            EXPECT_EQ(box.text, "Do you really want to stop the logger to download?");
            EXPECT_EQ(box.defaultButton, Dialogs::DefaultButton2);
            EXPECT_EQ(bench.dialogs.beeps(), 1);
        }
    }
}

// A file that cannot grow (a full disk) ends the download with a box that
// names it; what was written stays under the working name.
TEST(DownloadFiles, WriteErrorKeepsTheWorkingFilesAndRecordsNothing)
{
    DownloadBench bench(RecordedTest::ramp(2, 0, 400).image());
    bench.chooseName("run");
    // The file size limit and the SIGXFSZ handler are saved here and restored right after
    // download(), before any check, so later tests do not run under the small limit.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that passing the limit makes the write fail instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bench.atAddress([](qint64 address) {
        if (address == 320) {
            rlimit small{9000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &small);
        }
    });
    bench.dialogs.expect("Download File Error");
    bench.download();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::WriteFailed);
    EXPECT_TRUE(bench.dialogs.shown()[0].text.contains("run_Aborted."));
    // What was written stays under the working _Aborted names; nothing is renamed to the chosen
    // name.
    EXPECT_EQ(bench.files(), (QStringList{"run_Aborted.CSV", "run_Aborted.RAW"}));
    EXPECT_EQ(bench.textAt(0x0540), QString(16, 'x'));
}

TEST(DownloadFiles, MemoryFullOfJunkEndsCleanly)
{
    struct Case { const char *name; char fill; qint16 channels; };
    for (const Case c : {Case{"erased", char(0xFF), 2}, Case{"zeros", 0, 2}, Case{"invalid tags", char(0x99), 2},
                         Case{"channel count junk", 0x11, 15}}) {
        RecordedTest test = RecordedTest::ramp(2, 0, 40);
        LoggerImage image = test.image();
        // Two channels of 2 bytes over 41 scans make 164 bytes, the whole data area. The last case
        // also sets the channel count digit to F (15) though only 2 channels were recorded.
        std::fill(image.data.begin(), image.data.begin() + 41 * 4, c.fill);
        // The header's active channel count, a hexadecimal digit in 0440.
        image.header[0x0440 + 12] = fnHex1(c.channels).at(0).toLatin1();
        DownloadBench bench(image);
        bench.chooseName("run");
        // allow rather than expect lets any number of sync error boxes appear, each answered
        // Retry. Each case must still reach End of Downloaded Data and end as complete.
        bench.dialogs.allow("SubReadData Channel Sync Error", Dialogs::Retry);
        bench.download();
        EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete) << c.name;
        EXPECT_EQ(CsvSheet(bench.lines("run.CSV")).findRow("End of Downloaded Data") > 0, true) << c.name;
    }
}

// The data folder removed while the download writes into it: the files went
// with it, so the download must not end as complete (nor be recorded in the
// logger as saved).
TEST(DownloadFiles, FolderRemovedDuringTheDownloadIsAWriteFailureNotAComplete)
{
    DownloadBench bench(RecordedTest::ramp(2, 0, 3000).image());
    bench.chooseName("run");
    bench.atAddress([&bench](qint64 address) {
        if (address == 320)
            QDir(bench.folder()).removeRecursively();
    });
    bench.dialogs.expect("Download File Error");
    bench.download();

    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::WriteFailed);
    EXPECT_TRUE(bench.dialogs.shown()[0].text.contains("run_Aborted."));
    EXPECT_TRUE(bench.dialogs.shown()[0].text.contains("no longer exists: nothing of this download is kept"))
        << bench.dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(bench.textAt(0x0540), QString(16, 'x'));
    // The download ends soon after, not at the end of the memory.
    EXPECT_TRUE(bench.port.writtenText().contains("e000140|"));
    // 0x140 is 320, where the folder was removed. 0xA00 is 2560, far short of the 12004 bytes that
    // 3001 scans of 2 words hold, so the reads stopped early.
    EXPECT_FALSE(bench.port.writtenText().contains("e000A00|"));
}

// An operator's note holding a comma or quotes stays one cell of the CSV
// file, and the RAW file keeps it as typed.
TEST(DownloadFiles, EachNoteIsOneCell)
{
    DownloadBench bench(RecordedTest::ramp(2, 0, 20).image());
    DataDownload::Hooks hooks = bench.connection.downloadHooks();
    hooks.fileOptions = [&bench] { return bench.options; };
    hooks.timeZoneHours = [] { return 0; };
    // The line feed makes the note two lines. In the CSV a line holding a comma or quotes is
    // quoted with inner quotes doubled, so "gate" 7 becomes """gate"" 7". The RAW file keeps both
    // lines as typed.
    hooks.downloadNotes = [] { return QStringLiteral("north, then east\n\"gate\" 7"); };
    bench.downloader.setHooks(hooks);
    bench.chooseName("run");
    bench.download();
    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    const QStringList csv = bench.lines("run.CSV");
    EXPECT_TRUE(csv.contains("\"north, then east\"")) << csv.join("\n").toStdString();
    EXPECT_TRUE(csv.contains("\"\"\"gate\"\" 7\""));
    const QStringList raw = bench.lines("run.RAW");
    EXPECT_TRUE(raw.contains("north, then east"));
    EXPECT_TRUE(raw.contains("\"gate\" 7"));
}
