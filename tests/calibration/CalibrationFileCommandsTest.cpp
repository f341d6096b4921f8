/*
 * Tests the calibration file commands through the windows. They cover one channel's boxes saved to
 * a file and read back, refusals of cancelled, missing, wrong-kind, control-character and
 * non-regular files, and the Cal Data tab's all-channel save with notes and its password-gated
 * recall. Each test scripts the dialogs fixture before the click. expectFileName answers the next
 * file dialog, expect answers a message box by its title, and onModal runs a callback on the next
 * modal dialog. Files are written under the fixture's dir, and textWrites checks that loading from
 * a file sends nothing to the logger.
 */
#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationFileCommands.h"
#include "calibration/frmCalDataNotes.h"
#include "console/MainTab.h"
#include "calibration/CalNumbers.h"
#include "sim/LoggerPresets.h"
#include "tests/calibration/CalWindowFixture.h"
#include "tests/support/QStringPrinter.h"
#include "ui_FrmStartup.h"
#include "ui_frmCalDataNotes.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// Titles of the confirmation boxes; expect matches a shown box by its title.
const QString SaveQuestion = QStringLiteral("Save Settings to File");
const QString LoadQuestion = QStringLiteral("Load File");

class CalibrationFileCommandsTest : public CalWindowFixture
{
protected:
    // The logger is built from the Finished preset at the virtual loop's present time, so due
    // dates derived from loop.now() agree with it.
    CalibrationFileCommandsTest()
        : CalWindowFixture(LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now()))
    {
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray contents(const QString &file) const
    {
        QFile f(file);
        // A file that cannot be opened gives an empty array, so the startsWith and contains checks
        // fail instead of the test stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The notes dialog answered as an operator would.
    void answerNotes(const QString &notes, bool ok)
    {
        // The callback types the notes, presses OK or Cancel and returns the dialog's result as
        // the modal's answer. It also checks that the dialog opens with its first print option
        // selected.
        dialogs.onModal([notes, ok](QObject *object) {
            auto *dialog = qobject_cast<frmCalDataNotes *>(object);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Cal Data Notes"));
            EXPECT_TRUE(dialog->ui().optWhereToPrint1->isChecked());
            QTest::keyClicks(dialog->ui().txtCalDataNotes, notes);
            (ok ? dialog->ui().cmdOK : dialog->ui().cmdCancel)->click();
            return dialog->result();
        });
    }
};

} // namespace

// One channel saved from the window reads back into another channel's boxes.
TEST_F(CalibrationFileCommandsTest, ChannelFileIntoAnotherChannel)
{
    openChannel(QStringLiteral("2"));
    // An emptied due date is filled with the default due date when the file is saved, as the check
    // after the click shows.
    type(2, QString());
    // A quote and a comma in the model number test the file's quoting. The load must return the
    // text unchanged.
    type(4, QStringLiteral("A\"B, C"));
    calUi().chkCalType->setChecked(true);
    // The boxes are kept as saved, so a field the test never typed into (19) can be compared after
    // the load.
    const CalBoxes saved = cal().boxes();
    dialogs.expectFileName(path("ch2.txt"));
    dialogs.expect(SaveQuestion, Dialogs::Ok);
    calUi().cmdSaveToFile->click();
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, QStringLiteral("Save Settings File"));
    EXPECT_EQ(dialogs.fileDialogs()[0].filter, CalibrationFileCommands::Filter);
    EXPECT_EQ(dialogs.fileDialogs()[0].folder, dir.filePath(QStringLiteral("data")));
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("Save as ") + path("ch2.txt") + u'?');
    EXPECT_EQ(dialogs.shown().back().defaultButton, Dialogs::DefaultButton2);
    EXPECT_EQ(box(2)->text(), CalNumbers::defaultDueDate(loop.now().date()));
    EXPECT_TRUE(contents(path("ch2.txt")).startsWith("\"VOSK & Signal Conditioning Calibration Data\",\"File\"\r\n"));

    // Moving to channel 5 and loading it overwrites the boxes, so the later load must bring
    // channel 2's values into another channel.
    type(1, QStringLiteral("5"));
    cal().loadChannel();
    // Unchecking the cal type makes the load set it again from the file.
    calUi().chkCalType->setChecked(false);
    dialogs.expectFileName(path("ch2.txt"));
    dialogs.expect(LoadQuestion, Dialogs::Ok);
    calUi().cmdGetFromFile->click();
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("Load from ") + path("ch2.txt") + u'?');
    // The channel box keeps 5: reading the file fills the other boxes but does not switch the
    // window back to channel 2.
    EXPECT_EQ(box(1)->text(), QStringLiteral("5"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("A\"B, C"));
    EXPECT_EQ(box(2)->text(), CalNumbers::defaultDueDate(loop.now().date()));
    EXPECT_EQ(box(19)->text(), saved[19]);
    EXPECT_TRUE(calUi().chkCalType->isChecked());
    // Loading into the boxes sends nothing to the logger; only a write from the window would.
    EXPECT_TRUE(textWrites().isEmpty());
}

TEST_F(CalibrationFileCommandsTest, CancelAndRefusals)
{
    openChannel(QStringLiteral("2"));
    const CalBoxes before = cal().boxes();
    // Cancel in the file dialog, then at the question: nothing is written or read.
    dialogs.expectFileName(QString());
    calUi().cmdSaveToFile->click();
    dialogs.expectFileName(path("no.txt"));
    dialogs.expect(SaveQuestion, Dialogs::Cancel);
    calUi().cmdSaveToFile->click();
    EXPECT_FALSE(QFile::exists(path("no.txt")));

    dialogs.expectFileName(path("missing.txt"));
    dialogs.expect(LoadQuestion, Dialogs::Ok);
    // The second expect under the same title, with no answer, accepts the "File not found." box
    // that follows the question.
    dialogs.expect(LoadQuestion);
    calUi().cmdGetFromFile->click();
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("File not found."));

    // A file of the other kind is refused by its first line.
    QFile other(path("all.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // This first line names the all-channel kind of file, which the one-channel load refuses.
    other.write("\"Signal Conditioning Calibration Data\",\"\"\r\n\"19: Logger Slope     \",\"9\"\r\n");
    other.close();
    dialogs.expectFileName(path("all.txt"));
    dialogs.expect(LoadQuestion, Dialogs::Ok);
    dialogs.expect(CalibrationFileCommands::WrongTypeTitle);
    calUi().cmdGetFromFile->click();
    EXPECT_EQ(dialogs.shown().back().text,
              path("all.txt") + QStringLiteral(" is not a VOSK & Signal Conditioning Calibration Data file."));
    EXPECT_EQ(dialogs.shown().back().icon, Dialogs::Critical);
    // A refused file leaves every box as it was before the load.
    EXPECT_EQ(cal().boxes().text, before.text);

    // A control character in a value would reach the logger and break the
    // lines of every later download: the file is refused, naming the line.
    // A FIFO named as the file is refused, not waited on.
    QFile nul(path("nul.txt"));
    ASSERT_TRUE(nul.open(QIODevice::WriteOnly));
    // The length is passed explicitly because the literal holds a NUL byte, which would otherwise
    // end the data early. The value also carries an escape byte.
    nul.write(QByteArray("\"VOSK & Signal Conditioning Calibration Data\",\"File\"\r\n\" 4: Model Num        \",\"AB\0\x1b\"\r\n", 86));
    nul.close();
    dialogs.expectFileName(path("nul.txt"));
    dialogs.expect(LoadQuestion, Dialogs::Ok);
    dialogs.expect(LoadQuestion);
    calUi().cmdGetFromFile->click();
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("Line 2 of ") + path("nul.txt")
                                                + QStringLiteral(" holds a control character, which a logger's "
                                                                 "calibration must not carry.\r\nNothing was loaded."));
    // mkfifo makes a named pipe. Opening one for reading would block until a writer appeared, so
    // the load has to refuse it before opening.
    ASSERT_EQ(::mkfifo(qPrintable(path("fifo.txt")), 0600), 0);
    dialogs.expectFileName(path("fifo.txt"));
    dialogs.expect(LoadQuestion, Dialogs::Ok);
    dialogs.expect(LoadQuestion);
    calUi().cmdGetFromFile->click();
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(QStringLiteral("is not a regular file.")));
    EXPECT_EQ(cal().boxes().text, before.text);
}

// "Save or Print to file" keeps every channel with the operator's notes;
// "Recall from file" brings them back into the records and the grid.
TEST_F(CalibrationFileCommandsTest, AllChannelsThroughTheCalDataTab)
{
    // The window opens on channel 1, then the Cal Data tab is made current, whose buttons the rest
    // of the test uses.
    openChannel(QStringLiteral("1"));
    ui().SSTab1->setCurrentIndex(MainTab::CalData);
    // Channel 3's due date is cleared so that the save has to fill in the default. The record then
    // holds it as yyyy/MM/dd and the file holds it as yyyy-MM-dd.
    connection.header.channel[2].calDue.clear();
    answerNotes(QStringLiteral("Bench 3 check"), true);
    dialogs.expectFileName(path("all.txt"));
    dialogs.expect(SaveQuestion, Dialogs::Ok);
    ui().cmdPrintCalData->click();
    const QByteArray text = contents(path("all.txt"));
    EXPECT_TRUE(text.contains("\"Bench 3 check\",\"\"\r\n"));
    // The sensor number is written unquoted, while labels and notes are quoted.
    EXPECT_TRUE(text.contains("\" 1: Sensor Num       \",8\r\n"));
    const QString due = CalNumbers::defaultDueDate(loop.now().date());
    EXPECT_EQ(connection.header.channel[2].calDue, due);
    EXPECT_TRUE(text.contains(QDate::fromString(due, QStringLiteral("yyyy/MM/dd")).toString(QStringLiteral("yyyy-MM-dd")).toLatin1()));

    // Cancel in the notes dialog saves nothing.
    answerNotes(QStringLiteral("x"), false);
    ui().cmdPrintCalData->click();
    // Still one file dialog: cancelling the notes ends the command before any file is asked for.
    EXPECT_EQ(dialogs.fileDialogs().size(), 1u);

    // Channel 4's record is changed, so the recall can be seen to restore the file's model number.
    const ChannelCalRecord saved = connection.header.channel[3];
    connection.header.channel[3].modelNumber = QStringLiteral("CHANGED ");
    // The calibration password first: the prompt cancelled recalls nothing.
    dialogs.onModal([](QObject *object) {
        auto *prompt = qobject_cast<QDialog *>(object);
        prompt->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        return prompt->result();
    });
    ui().cmdGetFromFile->click();
    EXPECT_EQ(dialogs.fileDialogs().size(), 1u) << "no file asked for";
    EXPECT_EQ(connection.header.channel[3].modelNumber, QStringLiteral("CHANGED "));
    EXPECT_FALSE(window->state().passwordOK);

    dialogs.onModal([](QObject *object) {
        auto *prompt = qobject_cast<QDialog *>(object);
        prompt->show();
        // The prompt is shown while the password is typed and hidden again before its result is
        // returned.
        QTest::keyClicks(prompt->findChild<QLineEdit *>(QStringLiteral("txtPassword")), QStringLiteral("qqq"));
        prompt->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        prompt->hide();
        return prompt->result();
    });
    dialogs.expectFileName(path("all.txt"));
    dialogs.expect(LoadQuestion, Dialogs::Ok);
    dialogs.expect(QStringLiteral("Data Upload Complete"));
    ui().cmdGetFromFile->click();
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("The new Signal Conditioning Calibration Data has been uploaded to the program.\r\n"
                             "If you would like to keep these setting click the 'Save to logger' button."));
    EXPECT_EQ(connection.header.channel[3].modelNumber, saved.modelNumber);
    // The Cal Data grid shows the recalled model number as well as the record.
    EXPECT_EQ(ui().MFGCal->item(4, 1)->text(), saved.modelNumber);
    EXPECT_TRUE(textWrites().isEmpty());

    // Written to the logger, the calibration log compares with what the
    // logger held, not with what the file brought in.
    connection.header.channel[3].modelNumber = QStringLiteral("NEWMODEL");
    dialogs.expect(QStringLiteral("Write All Data"), Dialogs::Yes);
    ui().cmdSaveToLogger->click();
    EXPECT_EQ(connection.header.channel[3].modelNumber, QStringLiteral("NEWMODEL"));
    const QStringList log = QString::fromUtf8(contents(dir.filePath(QStringLiteral("data/CalibrationLog.csv"))))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Nine lines are expected. The fifth line is split on commas: its fourth field holds the model
    // number the logger had, trimmed and quoted, and its fifth field holds the written one.
    ASSERT_EQ(log.size(), 9);
    const QStringList channel4 = log[4].split(u',');
    EXPECT_EQ(channel4[3], QStringLiteral("\"") + saved.modelNumber.trimmed() + u'"');
    EXPECT_EQ(channel4[4], QStringLiteral("\"NEWMODEL\""));
}
