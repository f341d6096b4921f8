/*
 * Checks how the calibration-data tab shows the logger's channel records, and how Perform
 * Calibration and a double-click on the grid open the calibration window. Fixtures start from a
 * preset logger image, possibly edited by withModel or withInstalled, open the tab through
 * CalDataFixture, and then read cells, dialogs and port traffic. CalDataPerform counts password
 * prompts and cancels them. Its Logging variant must get through the Stop Logging and Stop for
 * Calibration boxes before a window opens.
 */
#include "tests/calibration/CalDataFixture.h"

#include "calibration/CalDataGrid.h"
#include "console/frmEnterPassword.h"
#include "tests/support/QStringPrinter.h"

#include <QHeaderView>

namespace {

// The image with another model text in the identity line.
LoggerImage withModel(LoggerImage image, const QByteArray &model)
{
    // Overwrites the eight bytes at 0x0200 with the model text, for example "T410-2MC".
    image.header.replace(0x0200, 8, model);
    return image;
}

// The image stating `channels` installed channels.
LoggerImage withInstalled(LoggerImage image, char channels)
{
    // Byte 14 of the 0x0210 line holds the channel count as a character, so '0' reads as zero
    // installed channels.
    image.header[0x0210 + 14] = channels;
    return image;
}

// Texts of the first eight heading cells; columns 8 to 11 depend on the model.
const QStringList Headings = {"Ch #", "Model #", "Sensor #", "Slope", "Offset", "Units", "Loc",
                              "Cal Date (y-m-d)"};

} // namespace

class CalDataGridShown : public CalDataFixture
{
protected:
    CalDataGridShown() : CalDataFixture(preset(LoggerPreset::Finished)) {}
};

TEST_F(CalDataGridShown, RowsHoldEveryChannelsRecordUnderTheHeadingRow)
{
    openOnCalData();
    EXPECT_EQ(ui().SSTab1->currentIndex(), MainTab::CalData);
    // The built-in header is hidden, so row 0 of the table carries the headings and channel n sits
    // in row n.
    ASSERT_EQ(grid().rowCount(), 9) << "the heading row and channels 1-8";
    ASSERT_EQ(grid().columnCount(), 12);
    EXPECT_TRUE(grid().horizontalHeader()->isHidden());
    EXPECT_EQ(row(0).mid(0, 8), Headings);
    EXPECT_EQ(row(0).mid(8), QStringList(4, QString())) << "no \"-2\" in T410-8MC";
    // The pressure transducer of channel 1, due 2012/09/19 in the logger.
    EXPECT_EQ(row(1).mid(0, 8), QStringList({"Ch 1", "PX309-1K", "P1187342", "+2.77778E-01", "-4.16667E+01",
                                              "PSI ", "PUMP", "2012-09-19"}));
    // The record keeps the logger's slashes while the grid shows dashes.
    EXPECT_EQ(connection.header.channel[0].calDue, "2012/09/19");
    EXPECT_EQ(cell(2, 0), "Ch 2");
    EXPECT_EQ(cell(2, 1), "TMP-RTD3");
    EXPECT_EQ(cell(3, 1), "HMP-60  ") << "texts keep their blanks";
    EXPECT_EQ(cell(8, 0), "Ch 8");
    // With this model the four calibration-point columns stay empty in every channel row.
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(row(r).mid(8), QStringList(4, QString())) << r;
}

// Columns are at least their classic widths and as wide as what they show:
// no serial, slope or heading is cut.
TEST_F(CalDataGridShown, CellsAreReadOnlyAndColumnsFitTheirText)
{
    openOnCalData();
    EXPECT_FALSE(grid().item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    // Minimum widths in pixels for the twelve columns. Each column must also be wide enough for
    // every cell's text, measured in the grid's font.
    const int pixels[] = {40, 67, 67, 100, 100, 42, 50, 80, 67, 50, 67, 50};
    const QFontMetrics metrics(grid().font());
    for (int c = 0; c < 12; ++c) {
        EXPECT_GE(grid().columnWidth(c), pixels[c]) << c;
        for (int r = 0; r < grid().rowCount(); ++r)
            EXPECT_LE(metrics.horizontalAdvance(cell(r, c)), grid().columnWidth(c)) << r << "," << c;
    }
}

TEST_F(CalDataGridShown, WithoutALoggerTheDataLoggerTabIsSelected)
{
    openOnCalData();
    ui().SSTab1->setCurrentIndex(MainTab::Setup);
    // Once the logger reads as disconnected, choosing the calibration tab moves the selection to
    // the data-logger tab.
    connection.state.loggerConnected = false;
    ui().SSTab1->setCurrentIndex(MainTab::CalData);
    EXPECT_EQ(ui().SSTab1->currentIndex(), MainTab::DataLogger);
}

class CalDataDashTwo : public CalDataFixture
{
protected:
    // With the model "T410-2MC" the last four columns get calibration-point headings, and every
    // channel row shows 0 and an empty unit for both points.
    CalDataDashTwo() : CalDataFixture(withModel(preset(LoggerPreset::Finished), "T410-2MC")) {}
};

TEST_F(CalDataDashTwo, CalibrationPointColumnsShowZeroValuesAndEmptyUnits)
{
    openOnCalData();
    EXPECT_EQ(row(0).mid(8), QStringList({"Cal 1 Val", "Cal 1 EU", "Cal 2 Val", "Cal 2 EU"}));
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(row(r).mid(8), QStringList({"0", "", "0", ""})) << r;
}

class CalDataNoChannels : public CalDataFixture
{
protected:
    CalDataNoChannels() : CalDataFixture(withInstalled(preset(LoggerPreset::Finished), '0')) {}
};

TEST_F(CalDataNoChannels, OnlyTheHeadingRowIsShown)
{
    openOnCalData();
    ASSERT_EQ(connection.header.installedChannels, 0);
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(row(0).mid(0, 8), Headings);
}

// Perform Calibration and the double-click, on a logger that is not logging
// and on one that is.
class CalDataPerform : public CalDataFixture
{
protected:
    explicit CalDataPerform(LoggerPreset which = LoggerPreset::Finished) : CalDataFixture(preset(which)) {}

    // Every modal raised afterwards must be a frmEnterPassword; it is counted and answered 0,
    // which cancels it and leaves passwordOK false.
    void cancelPassword()
    {
        dialogs.onModal([this](QObject *object) {
            EXPECT_NE(qobject_cast<frmEnterPassword *>(object), nullptr);
            ++promptsShown;
            return 0;
        });
    }
    int promptsShown = 0;
};

TEST_F(CalDataPerform, CancelledPasswordOpensNothing)
{
    openOnCalData();
    cancelPassword();
    ui().CmdPerfCal->click();
    EXPECT_EQ(promptsShown, 1);
    EXPECT_EQ(windowShown, 0);
    EXPECT_FALSE(window->state().passwordOK);
    EXPECT_EQ(ui().SSTab1->currentIndex(), MainTab::CalData);
}

TEST_F(CalDataPerform, ConfirmsTheLoggerThenOpensTheWindow)
{
    openOnCalData();
    // With the password given, the click first reads the header with "c0200|" to confirm the
    // logger, then opens the window without any box.
    window->state().passwordOK = true;
    port.forget();
    ui().CmdPerfCal->click();
    EXPECT_EQ(windowShown, 1);
    EXPECT_TRUE(port.writtenText().startsWith("c0200|")) << port.writtenText().toStdString();
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CalDataPerform, DoubleClickHighlightsTheRowAndOpensItsChannel)
{
    openOnCalData();
    window->state().passwordOK = true;
    // Double-clicking any column of row 2 chooses channel 2, stores the row, tints its first cell
    // (192, 255, 192) and moves the current cell to column 0.
    doubleClick(2, 3);
    EXPECT_EQ(channelBox, "2");
    EXPECT_EQ(windowShown, 1);
    EXPECT_EQ(window->state().calGridRow, 2);
    EXPECT_EQ(grid().item(2, 0)->background().color(), QColor(192, 255, 192));
    EXPECT_EQ(grid().currentColumn(), 0);

    // A second double-click moves the tint, and the earlier row loses it.
    doubleClick(4, 1);
    EXPECT_EQ(channelBox, "4");
    EXPECT_NE(grid().item(2, 0)->background().color(), QColor(192, 255, 192)) << "the previous row let go";
    EXPECT_EQ(grid().item(4, 0)->background().color(), QColor(192, 255, 192));

    // Selecting the tab again lets the highlighted row go.
    ui().SSTab1->setCurrentIndex(MainTab::Setup);
    ui().SSTab1->setCurrentIndex(MainTab::CalData);
    EXPECT_NE(grid().item(4, 0)->background().color(), QColor(192, 255, 192));
}

TEST_F(CalDataPerform, DoubleClickOnTheHeadingRowOnlyConfirms)
{
    openOnCalData();
    window->state().passwordOK = true;
    port.forget();
    // Row 0 holds headings, so the double-click only reads the header: no channel is chosen, no
    // window opens and calGridRow stays 0.
    doubleClick(0, 2);
    EXPECT_TRUE(channelBox.isEmpty());
    EXPECT_EQ(windowShown, 0);
    EXPECT_EQ(window->state().calGridRow, 0);
    EXPECT_TRUE(port.writtenText().startsWith("c0200|"));
}

class CalDataLogging : public CalDataPerform
{
protected:
    // The same helpers, on a logger that is logging.
    CalDataLogging() : CalDataPerform(LoggerPreset::Logging) {}
};

TEST_F(CalDataLogging, CancelAtStopLoggingLeavesLoggingOn)
{
    openOnCalData();
    window->state().passwordOK = true;
    ASSERT_TRUE(connection.statusByte.loggingActive());
    // Cancel at the first box stops everything: no "q" letter reaches the port, and both the
    // status byte and the simulated logger still show logging.
    dialogs.expect("Stop Logging?", Dialogs::Cancel);
    ui().CmdPerfCal->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              "Logging is enabled.\r\nLogging must be turned off before continuing.\r"
              "You must re-initialize the logger to continue logging!\rDownload data if necessary!\r\n\r\n"
              "Do you want to turn off logging now?");
    EXPECT_EQ(dialogs.shown()[0].buttons, Dialogs::OkCancel);
    EXPECT_EQ(windowShown, 0);
    EXPECT_EQ(port.lettersWritten('q'), 0);
    EXPECT_TRUE(connection.statusByte.loggingActive());
    EXPECT_TRUE(logger.isLogging());
}

TEST_F(CalDataLogging, NoAtStopForCalibrationLeavesLoggingOn)
{
    openOnCalData();
    window->state().passwordOK = true;
    // OK at the first box brings a beep and a Yes/No question whose default is the second button,
    // No; answering No opens nothing.
    dialogs.expect("Stop Logging?", Dialogs::Ok);
    dialogs.expect("Stop for Calibration?", Dialogs::No);
    ui().CmdPerfCal->click();
    EXPECT_EQ(dialogs.beeps(), 1);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, "Do you really want to stop the logger?");
    EXPECT_EQ(dialogs.shown()[1].buttons, Dialogs::YesNo);
    EXPECT_EQ(dialogs.shown()[1].icon, Dialogs::Question);
    EXPECT_EQ(dialogs.shown()[1].defaultButton, Dialogs::DefaultButton2);
    EXPECT_EQ(windowShown, 0);
    EXPECT_TRUE(connection.statusByte.loggingActive());
}

TEST_F(CalDataLogging, YesTurnsLoggingOffThenOpensTheWindow)
{
    openOnCalData();
    window->state().passwordOK = true;
    // Yes at both boxes turns logging off in the status byte and in the simulated logger, and the
    // window opens.
    dialogs.expect("Stop Logging?", Dialogs::Ok);
    dialogs.expect("Stop for Calibration?", Dialogs::Yes);
    ui().CmdPerfCal->click();
    EXPECT_EQ(windowShown, 1);
    EXPECT_FALSE(connection.statusByte.loggingActive());
    EXPECT_FALSE(logger.isLogging());
}
