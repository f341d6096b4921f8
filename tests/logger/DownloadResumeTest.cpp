#include "tests/logger/DownloadBench.h"
#include "tests/support/QStringPrinter.h"

#include "wire/WireFormats.h"
#include "logger/download/DownloadRebuild.h"
#include "logger/download/DownloadTableReader.h"
#include "logger/download/RawDownloadFile.h"
#include "sim/HeaderWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr int BreakLine = 700;

// Channels 1-3 and a monitor: five words a scan, so line 700 falls inside
// a scan.
RecordedTest longTest()
{
    return RecordedTest::ramp(3, 2, 1500);
}

// The rows between the data heading and the end of the data.
QStringList rows(const QStringList &csv)
{
    const qsizetype start = csv.indexOf(QRegularExpression("^Start of Downloaded Data,"));
    const qsizetype end = csv.indexOf(QRegularExpression("^End of Downloaded Data,"));
    return start < 0 || end < start ? QStringList() : csv.mid(start + 1, end - start - 1);
}

// The text of the last "Resume Download" box.
QString resumeBox(const ScriptedDialogs &dialogs)
{
    for (auto box = dialogs.shown().rbegin(); box != dialogs.shown().rend(); ++box) {
        if (box->title == "Resume Download")
            return box->text;
    }
    return {};
}

QStringList dataLines(const QStringList &raw)
{
    return raw.filter(QRegularExpression("^e[0-9A-F]{6}#"));
}

// The addresses of the data lines the program asked the logger for.
QList<qint64> addressesRead(const QString &wire)
{
    QList<qint64> read;
    static const QRegularExpression data("e([0-9A-F]{6})\\|");
    for (auto m = data.globalMatch(wire); m.hasNext();)
        read << fnHexToLong(m.next().captured(1));
    return read;
}

// A download broken by the cable pulled at line 700, the cable back and
// the logger read again, ready for the next download.
struct BrokenDownload
{
    explicit BrokenDownload(const std::function<void(DownloadBench &)> &whileUnplugged = {},
                            const LoggerImage &image = longTest().image())
        : bench(image)
    {
        DataDownload::Hooks hooks = bench.connection.downloadHooks();
        hooks.fileOptions = [this] { return bench.options; };
        hooks.timeZoneHours = [] { return 0; };
        hooks.resumeMode = [] { return DataDownload::ResumeMode::Offer; };
        bench.downloader.setHooks(hooks);
        bench.chooseName("run");
        bench.atAddress([this](qint64 address) {
            if (address == BreakLine * 16 && !broken) {
                broken = true;
                bench.logger.unplug();
            }
        });
        bench.dialogs.allow("Premature download Termination");
        bench.download();
        bench.loop.advanceSeconds(10);
        EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Aborted);
        if (whileUnplugged)
            whileUnplugged(bench);
        bench.logger.plugIn();
        bench.loop.advanceSeconds(30);
        EXPECT_TRUE(bench.connection.header.headerValid);
        bench.port.forget();
    }

    DownloadBench bench;
    bool broken = false;
};

// The same test downloaded without a break, as "whole", with its tidy file.
struct WholeDownload
{
    explicit WholeDownload(const LoggerImage &image = longTest().image()) : bench(image)
    {
        bench.options.tidy = true;
        bench.chooseName("whole");
        bench.download();
    }

    DownloadBench bench;
};

} // namespace

TEST(DownloadResume, ResumedDownloadGivesTheRowsOfAnUnbrokenOneReadingOnlyTheRest)
{
    const WholeDownload whole;
    ASSERT_EQ(whole.bench.downloader.ending(), DataDownload::Ending::Complete);

    BrokenDownload broken;
    DownloadBench &bench = broken.bench;
    ASSERT_EQ(dataLines(bench.lines("run_Aborted.RAW")).size(), BreakLine);
    bench.dialogs.expect("Resume Download", Dialogs::Yes);
    bench.chooseName("run2");
    bench.download();

    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_EQ(resumeBox(bench.dialogs),
              "A download of this test ended early:\r\n" + bench.folder() + "/run_Aborted.RAW\r\n"
                  + QString::number(BreakLine * 16) + " of "
                  + QString::number(bench.connection.capture.values().active.pointer.value)
                  + " bytes were read.\r\n\r\nPress Yes to resume it, No to download everything again, "
                    "Cancel to stop.");
    EXPECT_EQ(rows(bench.lines("run2.CSV")), rows(whole.bench.lines("whole.CSV")));
    EXPECT_EQ(dataLines(bench.lines("run2.RAW")), dataLines(whole.bench.lines("whole.RAW")));
    // The last line taken from the file is checked against the logger, then
    // the logger is read from the break on.
    const QList<qint64> read = addressesRead(bench.port.writtenText());
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read.first(), (BreakLine - 1) * 16);
    EXPECT_TRUE(read.contains(BreakLine * 16));
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](qint64 a) { return a >= (BreakLine - 1) * 16; }));
    EXPECT_TRUE(bench.lines("run2.CSV").contains(
        "Resumed from file: " + bench.folder() + "/run_Aborted.RAW at address " + fnHex6(BreakLine * 16)
        + " (700 lines taken from it)."));
    // The broken download keeps its names beside the complete one.
    EXPECT_TRUE(bench.files().contains("run_Aborted.RAW"));
    EXPECT_TRUE(bench.files().contains("run_Aborted.CSV"));
}

TEST(DownloadResume, ReinitializedLoggerIsRefusedWithTheReasonAndDownloadsAfreshOnlyWhenTold)
{
    // The logger is initialized again while unplugged: a later initialization date.
    BrokenDownload broken([](DownloadBench &unplugged) {
        LoggerImage image = unplugged.logger.image();
        const QString line = HeaderWriter(image.header).textAt(0x0420);
        HeaderWriter(image.header).text(0x0420, QString::number(line.left(5).toInt() + 1) + line.mid(5));
        unplugged.logger.loadImage(image);
    });
    DownloadBench &bench = broken.bench;

    bench.dialogs.expect("Resume Download", Dialogs::Cancel);
    bench.download();
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::NotStarted);
    const QString text = resumeBox(bench.dialogs);
    EXPECT_TRUE(text.startsWith("The download that ended early in\r\n" + bench.folder()
                                + "/run_Aborted.RAW\r\ncannot be resumed: the logger was initialized again since"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Press OK to download everything, Cancel to stop.")) << text.toStdString();

    bench.dialogs.expect("Resume Download", Dialogs::Ok);
    bench.chooseName("fresh");
    bench.download();
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_FALSE(bench.lines("fresh.CSV").join("\n").contains("Resumed from file"));
}

// Once the logger recorded a complete download made afresh, the older
// broken one is no longer offered.
TEST(DownloadResume, ABrokenDownloadOlderThanTheLoggersLastIsNotOffered)
{
    BrokenDownload broken;
    DownloadBench &bench = broken.bench;
    bench.loop.advanceSeconds(120);
    bench.dialogs.expect("Resume Download", Dialogs::No);
    bench.chooseName("fresh");
    bench.download();
    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    ASSERT_TRUE(bench.files().contains("run_Aborted.RAW"));

    bench.chooseName("again");
    bench.download();
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_EQ(bench.dialogs.titles().count("Resume Download"), 1) << bench.dialogs.titles().join(", ").toStdString();
}

TEST(DownloadResume, TheFileIsStitchedOnlyToAMemorySeenToHoldItsLastLine)
{
    struct Case
    {
        const char *name;
        std::function<void(DownloadBench &)> whileUnplugged;
        std::function<void(DownloadBench &)> beforeDownload;
        QString why;
    };
    const QString last = fnHex6((BreakLine - 1) * 16);
    const std::vector<Case> cases = {
        {"a byte of the last line changed",
         [](DownloadBench &unplugged) {
             LoggerImage image = unplugged.logger.image();
             image.data[(BreakLine - 1) * 16 + 3] = char(image.data[(BreakLine - 1) * 16 + 3] ^ 0x01);
             unplugged.logger.loadImage(image);
         },
         {}, "the logger's memory at address " + last + " is not what the file holds."},
        {"the last line cannot be read", {},
         [](DownloadBench &plugged) { plugged.logger.faults().wrongChecksums(SimFaults::Forever); },
         "the logger's memory at address " + last + " could not be read to compare it with the file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrokenDownload broken(c.whileUnplugged);
        DownloadBench &bench = broken.bench;
        if (c.beforeDownload)
            c.beforeDownload(bench);
        bench.dialogs.expect("Resume Download", Dialogs::Cancel);
        bench.download();
        EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::NotStarted);
        EXPECT_TRUE(resumeBox(bench.dialogs).contains("cannot be resumed: " + c.why))
            << resumeBox(bench.dialogs).toStdString();
    }
}

TEST(DownloadResume, WithoutTheRawOptionAWorkingRawIsKeptOnlyWhileItCanServe)
{
    DownloadBench bench(RecordedTest::ramp(2, 0, 50).image());
    bench.options.raw = false;
    bench.chooseName("run");
    bench.download();
    EXPECT_EQ(bench.files(), QStringList{"run.CSV"});
}

// A RAW file cut by a power failure (a torn last line, bytes that are no
// text, a tail of NULs) is read up to its last sound line and resumed.
TEST(DownloadResume, ARawFileCutByAPowerFailureIsResumedFromItsLastSoundLine)
{
    const WholeDownload whole;
    ASSERT_EQ(whole.bench.downloader.ending(), DataDownload::Ending::Complete);

    BrokenDownload broken;
    DownloadBench &bench = broken.bench;
    const QString path = bench.folder() + "/run_Aborted.RAW";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The last data line torn in half, then what the disk held.
    const qsizetype last = bytes.lastIndexOf("\ne");
    bytes.truncate(last + 20);
    bytes += QByteArray("\xFF\xFE garbage\r\n", 12) + QByteArray(4096, '\0');
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    bench.dialogs.expect("Resume Download", Dialogs::Yes);
    bench.chooseName("run2");
    bench.download();
    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_TRUE(resumeBox(bench.dialogs).contains(QString::number((BreakLine - 1) * 16) + " of "))
        << resumeBox(bench.dialogs).toStdString();
    EXPECT_EQ(rows(bench.lines("run2.CSV")), rows(whole.bench.lines("whole.CSV")));
    EXPECT_EQ(dataLines(bench.lines("run2.RAW")), dataLines(whole.bench.lines("whole.RAW")));
}

// The newest broken downloads of other loggers do not hide this logger's,
// and a resume that finished within the same minute is not offered again.
TEST(DownloadResume, OnlyThisLoggersFilesCountAndAFinishedResumeIsNotOfferedAgain)
{
    BrokenDownload broken;
    DownloadBench &bench = broken.bench;
    QFile own(bench.folder() + "/run_Aborted.RAW");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    QByteArray other = own.readAll();
    own.close();
    const qsizetype serial = other.indexOf("\nc0200#") + 1 + 6 + 8;
    other.replace(serial, 8, "99999999");
    for (int n = 0; n < 25; ++n) {
        QFile file(bench.folder() + QStringLiteral("/other%1_Aborted.RAW").arg(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(60 + n), QFileDevice::FileModificationTime);
    }
    bench.dialogs.expect("Resume Download", Dialogs::Yes);
    bench.chooseName("run2");
    bench.download();
    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_EQ(bench.dialogs.titles().count("Resume Download"), 1);
    // The broken download was made in the minute the logger now records as
    // its last download, seconds before the resume finished.
    const QDateTime recorded =
        QDateTime::fromString(bench.connection.header.lastDownloadTime.trimmed(), "yyyy/MM/dd hh:mm");
    ASSERT_TRUE(recorded.isValid());
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    QByteArray bytes = own.readAll();
    own.close();
    const qsizetype on = bytes.indexOf("Downloaded on: ") + 15;
    bytes.replace(on, 19, recorded.addSecs(30).toString("yyyy-MM-dd hh:mm:ss").toLatin1());
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write(bytes);
    own.close();

    bench.chooseName("again");
    bench.download();
    EXPECT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_EQ(bench.dialogs.titles().count("Resume Download"), 1) << bench.dialogs.titles().join(", ").toStdString();
    EXPECT_FALSE(bench.lines("again.CSV").join("\n").contains("Resumed from file"));
}

// A logger whose texts hold a NUL, a line feed, an escape, quotes and
// commas: its download is read back whole by the viewer (CSV, tidy and RAW
// through the rebuild), the RAW file gives the header lines exactly as the
// logger sent them, and a broken download of it is resumed.
TEST(DownloadResume, LoggerTextsWithControlCharactersReadBackWholeAndResume)
{
    RecordedTest test = longTest();
    test.description = QString::fromLatin1("North\0yard\n\"gate\", 2", 22);
    test.calibration[1].location = QString::fromLatin1("\"a,\x1b", 4);
    test.calibration[1].engUnits = QString::fromLatin1("p\x7f\"i", 4);
    const LoggerImage image = test.image();
    WholeDownload whole(image);
    ASSERT_EQ(whole.bench.downloader.ending(), DataDownload::Ending::Complete);
    ASSERT_TRUE(whole.bench.connection.header.headerText.contains(QChar(u'\0')));
    const QString folder = whole.bench.folder();

    const RawDownloadFile raw = RawDownloadFile::read(folder + "/whole.RAW");
    ASSERT_TRUE(raw.refusal.isEmpty()) << raw.refusal.toStdString();
    EXPECT_TRUE(raw.dataProblem.isEmpty()) << raw.dataProblem.toStdString();
    EXPECT_EQ(raw.headerText, whole.bench.connection.header.headerText);
    EXPECT_EQ(raw.dataLines.size(), dataLines(whole.bench.lines("whole.RAW")).size());

    DownloadTableReader reader;
    reader.setRawRebuild([&whole](const QString &path, DownloadTableReader::TidyTexts *texts, QString *error) {
        return DownloadRebuild::tidyTexts(path, whole.bench.dialogs, &texts->rows, &texts->events, &texts->metadata,
                                          error);
    });
    const int scans = int(test.scans.size());
    for (const char *name : {"whole.CSV", "whole.tidy.csv", "whole.RAW"}) {
        const DownloadRead read = reader.read(folder + u'/' + QLatin1String(name));
        EXPECT_FALSE(read.refused) << name << ": " << read.message.toStdString();
        EXPECT_EQ(read.table.rowCount(), scans) << name;
    }

    BrokenDownload broken({}, image);
    DownloadBench &bench = broken.bench;
    bench.dialogs.expect("Resume Download", Dialogs::Yes);
    bench.chooseName("run2");
    bench.download();
    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);
    EXPECT_EQ(rows(bench.lines("run2.CSV")), rows(whole.bench.lines("whole.CSV")));
    EXPECT_EQ(dataLines(bench.lines("run2.RAW")), dataLines(whole.bench.lines("whole.RAW")));
}
