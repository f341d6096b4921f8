// A technician's day on the real window and the simulated logger: one
// operation after another, with edits on the Setup tab in between, every
// download held against what the logger's own memory says (MemoryOracle,
// which shares no code with the program's decoding).
#include "tests/console/LoggerWindowFixture.h"

#include "console/MainTab.h"
#include "console/SetupState.h"
#include "console/frmDownloadNotes.h"
#include "sim/LoggerPresets.h"
#include "sim/MemoryOracle.h"
#include "ui_FrmStartup.h"
#include "ui_frmDownloadNotes.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

std::string joined(const QStringList &problems)
{
    return problems.join(u'\n').toStdString();
}

} // namespace

class Workflow : public LoggerWindowFixture
{
protected:
    explicit Workflow(LoggerPreset preset = LoggerPreset::Finished)
        : LoggerWindowFixture(LoggerPresets::build(preset, VirtualEventLoop().now()))
    {
    }

    void SetUp() override { openOnSetupTab(); }

    QString dataFile(const QString &name) const { return QDir(dir.filePath("data")).filePath(name); }

    void choosePeriod(const QString &period, QRadioButton *unit)
    {
        QLineEdit *field = ui().TxtScanPeriod;
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, period);
        QTest::mouseClick(unit, Qt::LeftButton, {}, QPoint(6, unit->height() / 2));
    }
    void clickLabel(QLabel *label) { QTest::mouseClick(label, Qt::LeftButton); }

    // Download from the given button into `name`, answered as an operator
    // answers; the logger's memory as it was at the click is the oracle's.
    void download(QAbstractButton *button, const QString &name)
    {
        dialogs.allow("Data Download");
        dialogs.allow("Previous Download Alert (Sub CmdDownload)");
        dialogs.allow("Low Battery Detected");
        dialogs.allow("subReadData: Stop Logging?");
        dialogs.allow("SubReadData: Stop for downloading?", Dialogs::Yes);
        dialogs.expectFileName(dataFile(name + ".CSV"));
        dialogs.onModal([](QObject *window) {
            auto *notes = qobject_cast<frmDownloadNotes *>(window);
            if (!notes)
                return 0;
            notes->ui().cmdOK->click();
            return notes->result();
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The files of a download against the logger's memory now.
    void expectFilesMatchMemory(const QString &name)
    {
        const MemoryOracle oracle(logger.image());
        ASSERT_FALSE(oracle.scans().isEmpty());
        EXPECT_EQ(joined(oracle.spreadsheetProblems(fileLines(dataFile(name + ".CSV")), true)), "");
        EXPECT_EQ(joined(oracle.tidyProblems(fileLines(dataFile(name + ".tidy.csv")), true)), "");
    }
    int boxesTitled(const QString &title) const { return int(dialogs.titles().count(title)); }
    // The first status event's scan as the file's opening line and its
    // notes give it; -1 when they disagree or either is missing.
    int firstEventScan(const QString &name) const
    {
        const QStringList csv = fileLines(dataFile(name + ".CSV"));
        static const QRegularExpression opening("^Header Downloaded:,.*First event noted occured at scan number (\\d+)\\.$");
        static const QRegularExpression note("^First Status Event occured at scan number (\\d+)\\.$");
        const QStringList a = csv.filter(opening);
        const QStringList b = csv.filter(note);
        if (a.size() != 1 || b.size() != 1 || !csv.contains("WARNING: Status Event."))
            return -1;
        const int scan = opening.match(a.first()).captured(1).toInt();
        return note.match(b.first()).captured(1).toInt() == scan ? scan : -1;
    }
};

// The Setup tab composes the next test; the download decodes the one the
// logger holds, whatever the tab shows meanwhile.
TEST_F(Workflow, SetupTabEditsNeverSteerADownload)
{
    const struct
    {
        const char *what;
        std::function<void()> edit;
    } cases[] = {
        {"channel 4 deselected", [this] { clickLabel(ui().lblActCh4); }},
        {"monitor switched off", [this] { QTest::mouseClick(ui().OptMonitorOff, Qt::LeftButton); }},
        {"a new test composed", [this] {
             clickLabel(ui().lblActCh3);
             clickLabel(ui().lblActCh2);
             choosePeriod("5", ui().OptMins);
         }},
    };
    int run = 0;
    QList<int> eventScans;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui().SSTab1->setCurrentIndex(MainTab::Setup);
        c.edit();
        ui().SSTab1->setCurrentIndex(MainTab::DataLogger);
        const QString name = QStringLiteral("run%1").arg(++run);
        download(ui().CmdDownload, name);
        ASSERT_TRUE(QFile::exists(dataFile(name + ".CSV"))) << dialogs.titles().join(", ").toStdString();
        expectFilesMatchMemory(name);
        EXPECT_EQ(boxesTitled("SubReadData Channel Sync Error"), 0);
        eventScans << firstEventScan(name);
    }
    // The battery-low event of the finished test, at the same scan each time.
    ASSERT_EQ(eventScans.size(), 3);
    EXPECT_GT(eventScans[0], 1000);
    EXPECT_EQ(eventScans, QList<int>(3, eventScans[0]));
}

// Compose a test, Initialize, keep the old test at "DATA HAS NEVER BEEN
// DOWNLOADED!", then download it from the Setup tab's own button.
TEST_F(Workflow, CancelledInitializeThenSetupTabDownloadGetsTheOldTest)
{
    clickLabel(ui().lblActCh4);
    QTest::mouseClick(ui().OptMonitorOff, Qt::LeftButton);
    choosePeriod("2", ui().OptMins);
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Up-load message");
    dialogs.expect("Data Not Downloaded Warning", Dialogs::Cancel);
    ui().CmdInitialize->click();
    ASSERT_FALSE(ui().CmdDwnLoadData->isHidden()) << "the Setup tab offers the download";

    download(ui().CmdDwnLoadData, "kept");
    ASSERT_TRUE(QFile::exists(dataFile("kept.CSV"))) << dialogs.titles().join(", ").toStdString();
    expectFilesMatchMemory("kept");
    EXPECT_EQ(boxesTitled("SubReadData Channel Sync Error"), 0);
}

class RunningWorkflow : public Workflow
{
protected:
    RunningWorkflow()
        : Workflow(LoggerPreset::Logging)
    {
    }
};

// A running logger initialized with channels 1-2 where it logged 1-3: the
// wire carries the composed test in every line, and the next test's
// download has exactly its columns.
TEST_F(RunningWorkflow, InitializeRunningLoggerWithNewSelectionThenDownload)
{
    clickLabel(ui().lblActCh3);
    choosePeriod("30", ui().OptSecs);
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Monitor Channel Warning--Scan Rate");
    dialogs.allow("Up-load message");
    dialogs.allow("Stop for Initialization?", Dialogs::Yes);
    dialogs.allow("Short Duration");
    dialogs.allow("Initialization Complete");
    dialogs.allow("Data Not Downloaded Warning");
    port.forget();
    ui().CmdInitialize->click();
    const QString wire = port.writtenText();
    static const QRegularExpression config(QStringLiteral("b0040#([0-9A-F]{32})"));
    static const QRegularExpression preset(QStringLiteral("b0010#0000[0-9A-F]{4}[0-9A-F]{4}[0-9A-F]{6}[0-9A-F]{6}([0-9A-F]{2})"));
    const QRegularExpressionMatch c = config.match(wire);
    const QRegularExpressionMatch p = preset.match(wire);
    ASSERT_TRUE(c.hasMatch() && p.hasMatch()) << wire.toStdString();
    EXPECT_TRUE(c.captured(1).startsWith("40400000")) << c.captured(1).toStdString();
    EXPECT_EQ(p.captured(1), "02");

    logger.unplug();
    settle();
    logger.plugIn();
    settle(40);
    ASSERT_TRUE(connection.header.headerValid);
    settle(5 * 60);
    ui().SSTab1->setCurrentIndex(MainTab::DataLogger);
    download(ui().CmdDownload, "next");
    ASSERT_TRUE(QFile::exists(dataFile("next.CSV"))) << dialogs.titles().join(", ").toStdString();
    expectFilesMatchMemory("next");
}
