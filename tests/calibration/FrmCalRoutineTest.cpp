/*
 * Drives the single-channel calibration window end to end against a simulated logger. It covers
 * channel box checks, loading a record, computing factors with clip warnings, and saving the block
 * with its read-back, progress bar and handover to the Cal Data tab. It also covers hand-entered
 * factors, refused boxes, a logger that stops answering, exit prompts, factory reset, the settings
 * clipboard, junk input and unplugging. Tests type into boxes, script the dialogs beforehand, and
 * check both the port's writes (textWrites) and the logger's memory (loggerLine). Channel n's
 * block sits at page 0x06 + n - 1, so channel 2 writes to 07x0 and channel 3 to 08x0.
 */
#include "calibration/CalNumbers.h"
#include "calibration/ChannelBlock.h"
#include "console/MainTab.h"
#include "sim/LoggerPresets.h"
#include "tests/calibration/CalWindowFixture.h"
#include "tests/support/QStringPrinter.h"
#include "ui_FrmStartup.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <functional>
#include <QFile>
#include <QFocusEvent>
#include <QProgressBar>
#include <QSettings>

namespace {

const QString ClipLow = QStringLiteral("Channel will clip LOW data--Compare Calculation Results with EU at A");

class FrmCalRoutineTest : public CalWindowFixture
{
protected:
    FrmCalRoutineTest() : CalWindowFixture(LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now())) {}

    // The two-point example: counts 0 and 4000 read as 0 and 4000.
    void typeExample()
    {
        const std::pair<int, const char *> values[] = {
            {7, "0"}, {8, "0"}, {9, "0"}, {10, "1000"}, {11, "4000"}, {12, "4000"},
            {13, "4000"}, {16, "1000"}, {17, "0"}, {18, "1"}, {2, "2027/06/30"},
        };
        for (auto [field, text] : values)
            type(field, QLatin1String(text));
    }
    void leaveChannelBox()
    {
        // The focus-out is sent straight to the channel box so that its leave handling runs
        // without focus moving anywhere.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(calUi().TxtSensorNum, &out);
    }
    // The logger stops answering as soon as the line at address is written,
    // before it can confirm it.
    void silenceOnWriteOf(int address, const QString &text)
    {
        // The handler runs on each memory change. Once the line at the address holds the text,
        // silencing after zero lines lets that write land while its confirmation never comes.
        logger.setMemoryChangedHandler([this, address, text] {
            if (loggerLine(address) == text)
                logger.faults().silenceAfterLines(0);
        });
    }
    QStringList writesAt(int page) const
    {
        QStringList lines;
        for (const QString &w : textWrites()) {
            // The first two hex digits of an address are the page: 0x07 selects channel 2's
            // writes.
            if (w.left(2).toInt(nullptr, 16) == page)
                lines << w;
        }
        return lines;
    }
};

} // namespace

// The channel box names one of the installed channels; anything else is put
// right with the box's message.
TEST_F(FrmCalRoutineTest, ChannelBoxIsValidated)
{
    openChannel(QStringLiteral("1"));
    // Out-of-range input clamps to 8 or 1 and shows the message. "abc" reads as 0, and "1e9" reads
    // as a number past 8. Fractional text stays as typed with no message, and both 2.5 and 3.5
    // select index 2.
    const struct
    {
        const char *typed;
        const char *message;
        const char *shown;
        int index;
    } cases[] = {
        {"9", "Channel number greater than number of installed channels, please re-enter channel number.", "8", 7},
        {"0", "Channel number less than one, please re-enter channel number", "1", 0},
        {"abc", "Channel number less than one, please re-enter channel number", "1", 0},
        {"2.5", nullptr, "2.5", 2},
        {"3.5", nullptr, "3.5", 2},
        {"1e9", "Channel number greater than number of installed channels, please re-enter channel number.", "8", 7},
    };
    for (const auto &c : cases) {
        // The count before each case checks that a refused entry shows exactly one message box.
        const size_t before = dialogs.shown().size();
        if (c.message)
            dialogs.expect(FrmCalRoutine::InvalidChannelTitle);
        type(1, QLatin1String(c.typed));
        leaveChannelBox();
        EXPECT_EQ(calUi().TxtSensorNum->text(), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(cal().calChannel(), c.index) << c.typed;
        if (c.message) {
            ASSERT_EQ(dialogs.shown().size(), before + 1) << c.typed;
            EXPECT_EQ(dialogs.shown().back().text, QLatin1String(c.message));
            EXPECT_EQ(dialogs.shown().back().icon, Dialogs::Information);
        }
    }
}

// Loading shows the record as the header read it; leaving the channel box
// loads again, over whatever was typed.
TEST_F(FrmCalRoutineTest, LoadingShowsTheRecord)
{
    openChannel(QStringLiteral("2"));
    // Index 1 holds channel 2's record.
    const ChannelCalRecord &record = connection.header.channel[1];
    EXPECT_EQ(box(19)->text(), record.slope.text);
    EXPECT_EQ(box(4)->text(), record.modelNumber);
    // The model number is held padded to 8 characters, and the box shows it padded.
    EXPECT_EQ(box(4)->text().size(), 8);
    EXPECT_EQ(box(15)->text(), QStringLiteral("00041002"));
    EXPECT_EQ(box(2)->text(), record.calDue);
    EXPECT_EQ(calUi().chkCalType->isChecked(), record.calType == 1);

    // Leaving the box with the same channel reloads it, so the typed slope is replaced by the
    // record's.
    type(19, QStringLiteral("99"));
    type(1, QStringLiteral("2"));
    leaveChannelBox();
    EXPECT_EQ(box(19)->text(), record.slope.text);
}

TEST_F(FrmCalRoutineTest, ComputeShowsResultsAndClipWarnings)
{
    openChannel(QStringLiteral("2"));
    typeExample();
    // Box 9 at -10 triggers the low-clip warning. Compute still fills the outputs.
    type(9, QStringLiteral("-10"));
    dialogs.expect(FrmCalRoutine::ComputeTitle);
    calUi().CmdComputeCalFactors->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, ClipLow);
    EXPECT_EQ(dialogs.shown().back().buttons, Dialogs::OkOnly);
    EXPECT_EQ(box(19)->text(), QStringLiteral("1"));
    EXPECT_EQ(box(20)->text(), QStringLiteral("0"));
    EXPECT_EQ(box(21)->text(), QStringLiteral("0"));
    EXPECT_EQ(box(22)->text(), QStringLiteral("4095"));
    EXPECT_EQ(box(23)->text(), QStringLiteral("1"));
    // The warning colours box 21's text red, while box 22's text stays green.
    EXPECT_EQ(box(21)->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(box(22)->palette().color(QPalette::Text), QColor(0, 128, 0));
    // The outputs and sensitivity are the record's now; slope and offset wait for the write.
    EXPECT_EQ(connection.header.channel[1].sensitivity.text, QStringLiteral("1").leftJustified(12));
    EXPECT_FLOAT_EQ(connection.header.channel[1].sensitivity.value, 1.0f);
}

// Save writes the sixteen lines of the channel's block, reads the header back
// and hands over to the Cal Data tab.
TEST_F(FrmCalRoutineTest, SaveWritesTheBlockAndReadsItBack)
{
    openChannel(QStringLiteral("2"));
    typeExample();
    // An empty due date is replaced by the default when Save runs, as the first check shows.
    type(2, QString());
    type(6, QStringLiteral("PSI"));
    calUi().CmdComputeCalFactors->click();
    std::vector<int> progress;
    // Every value the bar takes is collected: the seven line steps from progressAfter, then 25.
    QObject::connect(calUi().PgbReadHeader, &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
    calUi().CmdSave->click();

    const QString due = CalNumbers::defaultDueDate(loop.now().date());
    EXPECT_EQ(box(2)->text(), due);
    CalBoxes written = cal().boxes();
    const QStringList lines = *ChannelBlock::fromBoxes(written).lines();
    QStringList expected;
    for (int line = 0; line < 16; ++line)
        expected << QStringLiteral("07") + QString::number(line, 16).toUpper() + QStringLiteral("0 ") + lines.at(line);
    EXPECT_EQ(writesAt(0x07), expected);
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(loggerLine(0x0700 + line * 0x10), lines.at(line));

    const ChannelCalRecord &record = connection.header.channel[1];
    EXPECT_EQ(record.slope.text, QStringLiteral("+1.00000E+00"));
    EXPECT_EQ(record.engUnits, QStringLiteral("PSI "));
    EXPECT_EQ(record.calDue, due);
    EXPECT_TRUE(connection.header.headerValid);
    EXPECT_EQ(cal().result(), QDialog::Accepted);
    EXPECT_EQ(ui().SSTab1->currentIndex(), MainTab::CalData);
    EXPECT_TRUE(calUi().PgbReadHeader->isHidden());
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 25}));
    // busy is false once the save finishes.
    EXPECT_FALSE(dialogs.busy());
}

// Compute, correct a box, Save: the recompute Save runs shows new figures,
// and the logger, the record and the calibration log get what it shows.
TEST_F(FrmCalRoutineTest, SaveAfterACorrectedBoxWritesWhatTheWindowShows)
{
    openChannel(QStringLiteral("2"));
    typeExample();
    calUi().CmdComputeCalFactors->click();
    ASSERT_EQ(box(19)->text(), QStringLiteral("1"));
    // Box 12 going from 4000 to 2000 halves the slope from 1 to 0.5, and the recompute inside Save
    // must show it.
    type(12, QStringLiteral("2000"));
    // Save recomputes, so the compute title is allowed rather than expected once.
    dialogs.allow(FrmCalRoutine::ComputeTitle);
    calUi().CmdSave->click();

    EXPECT_EQ(box(19)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(loggerLine(0x0710).mid(4), QStringLiteral("+5.00000E-01"));
    EXPECT_EQ(loggerLine(0x07B0).left(12), QStringLiteral("+2.00000E+03"));
    EXPECT_FLOAT_EQ(connection.header.channel[1].slope.value, 0.5f);
    // Both the record and the copy of what the logger holds take the written slope.
    EXPECT_FLOAT_EQ(connection.header.channelInLogger[1].slope.value, 0.5f);
    QFile log(QDir(window->state().defaultPath).filePath("CalibrationLog.csv"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // The eleventh comma field of the newest log line holds the slope as written.
    EXPECT_EQ(lines.last().section(u',', 10, 10), "+5.00000E-01") << lines.last().toStdString();
}

// A slope or offset typed after a Compute: a typed slope is written as it is;
// a typed offset with the computed slope asks first.
TEST_F(FrmCalRoutineTest, HandEnteredSlopeAndOffset)
{
    openChannel(QStringLiteral("2"));
    typeExample();
    calUi().CmdComputeCalFactors->click();
    type(20, QStringLiteral("2.5"));
    // An offset typed after Compute, with the computed slope kept, asks first. Cancel ends the
    // save before any write.
    dialogs.expect(CalChannelWrite::HandEntryTitle, Dialogs::Cancel);
    calUi().CmdSave->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("The Slope or Offset appear to be manually entered.\r\n\r\n"
                             "Click OK to keep the entered Slope & Offset, or\r\n\r\n"
                             "Click Cancel to Exit then click the\r\nCompute Cal Factors button to calculate new values."));
    EXPECT_EQ(dialogs.shown().back().buttons, Dialogs::OkCancel);
    EXPECT_TRUE(textWrites().isEmpty());

    dialogs.expect(CalChannelWrite::HandEntryTitle, Dialogs::Ok);
    calUi().CmdSave->click();
    EXPECT_EQ(loggerLine(0x0720).mid(4), QStringLiteral("+2.50000E+00"));

    // A typed slope is taken without a question.
    cal().setChannelBox(QStringLiteral("3"));
    cal().loadChannel();
    typeExample();
    calUi().CmdComputeCalFactors->click();
    type(19, QStringLiteral("0.5"));
    calUi().CmdSave->click();
    EXPECT_EQ(loggerLine(0x0810).mid(4), QStringLiteral("+5.00000E-01"));
}

// A box that is no number the logger can hold, or a due date that is no
// date, refuses the write before the first line.
TEST_F(FrmCalRoutineTest, UnwritableBoxesWriteNothing)
{
    openChannel(QStringLiteral("2"));
    // One unholdable number and one impossible month each refuse the save before any line is sent.
    for (const auto &[field, text] : {std::pair{7, "1e39"}, std::pair{2, "2027/13/01"}}) {
        typeExample();
        calUi().CmdComputeCalFactors->click();
        type(field, QLatin1String(text));
        dialogs.expect(QStringLiteral("Unanticipated Error"), Dialogs::Ok);
        calUi().CmdSave->click();
        EXPECT_EQ(dialogs.shown().back().text,
                  QStringLiteral("Error in entering data. If Type error 13 reenter cal date."));
        EXPECT_TRUE(textWrites().isEmpty()) << text;
        EXPECT_NE(cal().result(), QDialog::Accepted);
    }
}

// The logger stops answering at line 0760: the lines before it stay
// written, the window stays open and nothing is read back.
TEST_F(FrmCalRoutineTest, FailedLineEndsTheSave)
{
    openChannel(QStringLiteral("2"));
    typeExample();
    calUi().CmdComputeCalFactors->click();
    const QStringList lines = *ChannelBlock::fromBoxes(cal().boxes()).lines();
    silenceOnWriteOf(0x0760, lines.at(6));
    dialogs.expect(QStringLiteral("Unanticipated error"), Dialogs::Ok);
    calUi().CmdSave->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("Unanticipated error writing &H0760, please check input values."));
    EXPECT_EQ(dialogs.shown().back().buttons, Dialogs::OkCancel);
    // The line before the failed one stays written.
    EXPECT_EQ(loggerLine(0x0750), lines.at(5));
    // No write to 0770 was attempted after the failure.
    EXPECT_TRUE(writesAt(0x07).filter(QStringLiteral("0770 ")).isEmpty());
    EXPECT_NE(cal().result(), QDialog::Accepted);
    EXPECT_FALSE(dialogs.busy());
}

TEST_F(FrmCalRoutineTest, ExitAsksOnlyWhenABoxChanged)
{
    openChannel(QStringLiteral("2"));
    calUi().CmdExitNoSave->click();
    // With no box changed, Exit closes without a question.
    EXPECT_TRUE(dialogs.shown().empty());

    type(6, QStringLiteral("kPa"));
    dialogs.expect(QStringLiteral("Save Changes?"), Dialogs::No);
    calUi().CmdExitNoSave->click();
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("Do you want to save your changes?\r\n\r\nClick Yes to Save, or\r\nClick No  to Exit without saving."));
    EXPECT_TRUE(textWrites().isEmpty());
    // Answering No leaves no changes pending and writes nothing.
    EXPECT_FALSE(cal().calChangesPending());

    // Toggling the cal type counts as a change. Answering Yes saves all 16 lines and accepts the
    // window.
    calUi().chkCalType->toggle();
    dialogs.expect(QStringLiteral("Save Changes?"), Dialogs::Yes);
    calUi().CmdExitNoSave->click();
    EXPECT_EQ(writesAt(0x07).size(), 16);
    EXPECT_EQ(cal().result(), QDialog::Accepted);
}

// Escape and the window's close box leave the window as Exit does: a
// changed box is asked about first.
TEST_F(FrmCalRoutineTest, EscapeAndTheCloseBoxAskAsExitDoes)
{
    // Escape and close() are each run on a freshly loaded channel with a changed box.
    const std::function<void()> leaves[] = {
        [this] { QTest::keyClick(&cal(), Qt::Key_Escape); },
        [this] { cal().close(); },
    };
    for (const auto &leave : leaves) {
        openChannel(QStringLiteral("2"));
        type(6, QStringLiteral("kPa"));
        dialogs.expect(QStringLiteral("Save Changes?"), Dialogs::No);
        const size_t before = dialogs.shown().size();
        cal().show();
        leave();
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Save Changes?"));
        // Answering No closes the window as rejected and writes nothing.
        EXPECT_EQ(cal().result(), QDialog::Rejected);
        EXPECT_FALSE(cal().isVisible());
        EXPECT_TRUE(textWrites().isEmpty());
    }
}

TEST_F(FrmCalRoutineTest, FactoryResetWritesTheDefaultBlock)
{
    openChannel(QStringLiteral("3"));
    // Factory reset asks nothing and writes the default block for the open channel.
    calUi().cmdFactoryDefaults->click();
    const QStringList lines = ChannelBlock::factoryDefaults(3, true);
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(loggerLine(0x0800 + line * 0x10), lines.at(line));
    EXPECT_EQ(loggerLine(0x0820).left(4), QStringLiteral("Ch 3"));
    // The record's output at 100 takes the 4095 of the defaults' last line.
    EXPECT_FLOAT_EQ(connection.header.channel[2].scOutputAt100.value, 4095.0f);
    EXPECT_TRUE(dialogs.shown().empty());
}

// A logger that stops answering ends the reset at the first line it did not
// confirm, and the operator is told which.
TEST_F(FrmCalRoutineTest, FactoryResetStopsAtTheFirstFailedLine)
{
    openChannel(QStringLiteral("1"));
    silenceOnWriteOf(0x0630, ChannelBlock::factoryDefaults(1, true).at(3));
    dialogs.expect(QStringLiteral("Reset to Factory Default"));
    calUi().cmdFactoryDefaults->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("The logger did not take line &H0630, so the reset stopped there.\r\n"
                             "Check the connection, then reset the channel again."));
    EXPECT_EQ(writesAt(0x06).filter(QRegularExpression(QStringLiteral("^06[4-9A-F]0"))), QStringList());
}

TEST_F(FrmCalRoutineTest, ClipboardKeepsOneChannelsBoxes)
{
    openChannel(QStringLiteral("2"));
    typeExample();
    type(2, QString());
    type(4, QStringLiteral("PX \"409\""));
    calUi().chkCalType->setChecked(true);
    dialogs.expect(QString());
    // Save Current keeps the boxes in settings.ini under the CalData keys, quotes and all, and
    // fills the empty due date first.
    calUi().cmdSaveCurrent->click();
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("Settings Saved"));
    const QString due = CalNumbers::defaultDueDate(loop.now().date());
    EXPECT_EQ(box(2)->text(), due);
    QSettings ini(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("DataLogger/T410-Ops/CalData/ModelNum")).toString(), QStringLiteral("PX \"409\""));
    EXPECT_EQ(ini.value(QStringLiteral("DataLogger/T410-Ops/CalData/CalType")).toString(), QStringLiteral("1"));

    // Moving to channel 5 and recalling brings back the kept boxes, while the channel box stays 5.
    type(1, QStringLiteral("5"));
    leaveChannelBox();
    calUi().cmdRecallLast->click();
    EXPECT_EQ(box(4)->text(), QStringLiteral("PX \"409\""));
    EXPECT_EQ(box(2)->text(), due);
    EXPECT_EQ(box(1)->text(), QStringLiteral("5"));
    EXPECT_TRUE(calUi().chkCalType->isChecked());
    // Nothing reaches the record before the channel is written.
    EXPECT_NE(connection.header.channel[4].modelNumber, QStringLiteral("PX \"409\""));
}

// Junk in every box takes the boxes' own path: texts are cut to their
// widths, a text that is no number counts as 0, and a number the logger
// cannot hold refuses the write before its first line.
TEST_F(FrmCalRoutineTest, JunkInEveryBox)
{
    openChannel(QStringLiteral("2"));
    const struct
    {
        QString junk;
        bool written;
    } cases[] = {
        {QStringLiteral("abc"), true},         {QStringLiteral("1,5"), true},
        {QStringLiteral("1e39"), false},       {QString(), true},
        {QString(200, u'x'), true},            {QString(200, u'9'), false},
        {QStringLiteral("-0"), true},          {QStringLiteral("\u00b5A \u2126"), true},
    };
    // Both questions may come up for any case, so they are allowed rather than answered once.
    dialogs.allow(FrmCalRoutine::ComputeTitle);
    dialogs.allow(CalChannelWrite::HandEntryTitle);
    for (const auto &c : cases) {
        cal().setChannelBox(QStringLiteral("2"));
        cal().loadChannel();
        // setText bypasses keystrokes, putting the junk into every box from 3 to 23.
        for (int field = 3; field <= 23; ++field)
            box(field)->setText(c.junk);
        // A valid due date leaves the junk alone to decide whether the write happens.
        box(2)->setText(QStringLiteral("2027/01/31"));
        calUi().CmdComputeCalFactors->click();
        const qsizetype before = writesAt(0x07).size();
        // "1e39" and two hundred 9s are beyond float range, so Save shows its error and writes
        // nothing.
        if (!c.written)
            dialogs.expect(QStringLiteral("Unanticipated Error"));
        calUi().CmdSave->click();
        const QStringList writes = writesAt(0x07).mid(before);
        EXPECT_EQ(writes.size(), c.written ? 16 : 0) << c.junk.toStdString();
        for (const QString &w : writes)
            EXPECT_EQ(w.size(), 5 + 16) << w.toStdString();
    }
}

// A logger that goes away takes its calibration window with it.
TEST_F(FrmCalRoutineTest, LostLoggerHidesTheWindow)
{
    openChannel(QStringLiteral("2"));
    cal().show();
    ASSERT_TRUE(cal().isVisible());
    logger.unplug();
    // settle lets the virtual loop run so that the window notices the lost logger, hides itself
    // and moves the main tab to Waiting.
    settle(10);
    EXPECT_FALSE(cal().isVisible());
    EXPECT_EQ(ui().SSTab1->currentIndex(), MainTab::Waiting);
}
