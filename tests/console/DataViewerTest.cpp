/*
 * Opens download files through the main window's File menu and checks the data viewer that
 * results: its header fields, the chart's series, value axes, clip and event marks, the channel
 * list, zooming and panning by key, wheel and mouse drag, saving the chart as a PNG, and how bad
 * files are refused or read in part. Each test writes its file into the fixture's data folder,
 * scripts the file name the dialog returns, triggers the menu action and then takes the newest
 * DataViewer child of the main window. One test switches the PC's time zone to show that times
 * come from the file's own offsets.
 */
#include "tests/console/MainWindowFixture.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/ScopedTimeZone.h"

#include "console/ChartViewport.h"
#include "console/DataViewer.h"
#include "console/DownloadChart.h"
#include "console/DownloadChartView.h"
#include "console/OpenDownloadCommand.h"
#include "ui_DataViewer.h"

#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace {

// A download's spreadsheet file as the program writes it: two columns, a
// clip of each kind, a status event after scan 2 and rows without a time
// after it.
const QByteArray PartsCsv =
    "Header Downloaded:,2026 12 11 05:31:37,\r\n"
    "\r\n"
    "Description:,\"Pump station 7\"\r\n"
    "Download Time Zone:,0,Initialization Time Zone:,-01\r\n"
    ",NOTE: Initialization and Download Time Zones are NOT the same!\r\n"
    "Model Version:,\"T410-8MC\",Serial Number:,\"00041002\",Cal-Interval:,0,A/D Resolution:,12\r\n"
    "Period:,00:01:00,Waits:,00:02:00,scans:,4,Active Chans:,2\r\n"
    "Init Date:,2026-12-07 03:29:32,Start Date:,2026-12-07 03:31:32,Stop Date:,,Installed Chans:,8\r\n"
    "\r\n"
    ",,,,Chans:,chan. 1,chan. 2,\r\n"
    ",,,,Location:,\"PUMP\",\"PIPE\",\r\n"
    ",,,,TARE:,0,0,\r\n"
    ",,,,Slope:,+2.50000E-01,+1.00000E-01,\r\n"
    ",,,,Offset:,-1.00000E+01,+0.00000E+00,\r\n"
    ",,,,EU's:,\"PSI \",\"DegF\",\r\n"
    "\r\n"
    "Scan#,Date_Time,Chan 1,Chan 2,,\"PUMP\",\"PIPE\",\r\n"
    "Start of Downloaded Data,,Counts,Counts,,\"PSI \",\"DegF\",\r\n"
    "1,2026-12-07 03:31:32,100,500,,=C20*F$13+F$14+F$12,=D20*G$13+G$14+G$12,\r\n"
    "2,2026-12-07 03:32:32,0,510,,Low Clip,=D21*G$13+G$14+G$12,\r\n"
    ",EVENT/ERROR:,_VBatLO_LogDone --- \r\n"
    "3,,120,4095,,=C23*F$13+F$14+F$12,High Clip,\r\n"
    "4,,140,530,,=C24*F$13+F$14+F$12,=D24*G$13+G$14+G$12,\r\n"
    "End of Downloaded Data,2026-12-11 05:32:05\r\n"
    "\r\n"
    "Start of Download Notes\r\n"
    "End of Download Notes\r\n";

// A tidy download has one heading row and one row per scan, with ISO times that carry the logger's
// offset; its channel has a count, a value and a clip column.
const QByteArray TidyCsv = "scan,time,ch1 count,ch1 PUMP (PSI),ch1 clip\r\n"
                           "1,2026-03-29T01:30:00+01:00,100,15,\r\n"
                           "2,2026-03-29T01:31:00+01:00,110,17.5,\r\n"
                           "3,2026-03-29T01:32:00+01:00,120,20,\r\n";

// Copies the points out so that a whole series can be compared with a list literal in one
// assertion.
QList<QPointF> points(const QXYSeries &series)
{
    return series.points();
}

} // namespace

class DataViewerTest : public MainWindowFixture
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dataFolder + u'/' + name;
        QFile file(path);
        // A failed open is recorded as a test failure, but the path is still returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Opens the file through the File menu as the operator does.
    DataViewer *openThroughMenu(const QString &path)
    {
        dialogs.expectFileName(path);
        window->ui().mnuFileOpenDownload->trigger();
        const QList<DataViewer *> viewers = window->findChildren<DataViewer *>();
        // With no viewer, as when the file is refused or the dialog gives no name, this returns
        // null; with several, the last one found is taken as the one just opened.
        return viewers.isEmpty() ? nullptr : viewers.last();
    }
};

TEST_F(DataViewerTest, TheFileMenuOffersOpenDownloadAndRebuildFromRaw)
{
    loadConfigured();
    const QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    // Alt+F stays the Defaults tab's factory button.
    EXPECT_EQ(menus[0]->text(), "Fil&e");
    EXPECT_EQ(menus[1]->text(), "&Help");
    EXPECT_EQ(window->ui().mnuFileOpenDownload->text(), "&Open Download...");
    EXPECT_EQ(window->ui().mnuFileRebuildRaw->text(), "&Rebuild from RAW...");
    EXPECT_TRUE(window->ui().mnuFileRebuildRaw->isEnabled());

    // An empty name from the dialog leaves nothing to open, so no viewer may appear.
    dialogs.expectFileName(QString());
    window->ui().mnuFileOpenDownload->trigger();
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Open Download");
    EXPECT_EQ(dialogs.fileDialogs()[0].folder, dataFolder);
    EXPECT_TRUE(dialogs.fileDialogs()[0].filter.contains("RAW"));
    EXPECT_TRUE(window->findChildren<DataViewer *>().isEmpty());
}

TEST_F(DataViewerTest, ASpreadsheetDownloadShowsItsLoggerValuesClipsAndEvents)
{
    loadConfigured();
    DataViewer *viewer = openThroughMenu(write("00041002-20261211-053139 .CSV", PartsCsv));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isWindow());
    // The logger line joins the serial number and the model version from the file's header lines.
    EXPECT_EQ(viewer->ui().txtLogger->text(), "00041002 T410-8MC");
    EXPECT_EQ(viewer->ui().txtTest->text(), "Pump station 7");
    EXPECT_EQ(viewer->ui().txtStart->text(), "2026-12-07 03:31:32 UTC+01:00");
    EXPECT_EQ(viewer->ui().txtPeriod->text(), "00:01:00");
    EXPECT_EQ(viewer->ui().txtReadNote->text(), "read all 4 rows");
    EXPECT_EQ(viewer->windowTitle(), "Data Viewer - 00041002-20261211-053139 .CSV");

    // Rows after the event carry no time: the chart runs over scan numbers.
    DownloadChart &chart = viewer->chart();
    EXPECT_FALSE(chart.timed());
    EXPECT_EQ(chart.series(0).name(), "ch1 PUMP (PSI)");
    // Values come from counts through the file's slope and offset: channel 1 is count × 0.25 − 10,
    // so 100, 120 and 140 give 15, 20 and 25; the low-clipped scan 2 has no point.
    EXPECT_EQ(points(chart.series(0)), (QList<QPointF>{{1, 15}, {3, 20}, {4, 25}}));
    // Channel 2 is count × 0.1, so 500, 510 and 530 give 50, 51 and 53; scan 3, clipped high, is
    // left out.
    EXPECT_EQ(points(chart.series(1)), (QList<QPointF>{{1, 50}, {2, 51}, {4, 53}}));
    EXPECT_EQ(chart.clipMarks().name(), "Clips");
    // Each unit on its own scale: 50 DegF does not flatten 15 PSI.
    ASSERT_EQ(chart.valueAxes().size(), 2);
    EXPECT_EQ(chart.valueAxisOf(0).titleText(), "PSI");
    EXPECT_EQ(chart.valueAxisOf(1).titleText(), "DegF");
    EXPECT_LE(chart.valueAxisOf(0).max(), 30);
    EXPECT_GE(chart.valueAxisOf(1).min(), 45);
    EXPECT_NE(chart.series(0).color(), chart.series(1).color());
    // Clip marks at the bottom of the plot for a low clip, at the top for a high one.
    const QValueAxis &first = *chart.valueAxes().front();
    // Both marks sit on the first value axis, whichever column they belong to, so one scale places
    // them all.
    ASSERT_EQ(chart.clipMarks().count(), 2);
    EXPECT_EQ(chart.clipMarks().at(0).x(), 2);
    EXPECT_EQ(chart.clipMarks().at(0).y(), first.min());
    EXPECT_EQ(chart.clipMarks().at(1).x(), 3);
    EXPECT_EQ(chart.clipMarks().at(1).y(), first.max());
    EXPECT_EQ(chart.eventMarks().name(), "Events");
    ASSERT_EQ(chart.eventMarks().count(), 1);
    // The event row follows scan 2, so its mark is drawn at scan 2.
    EXPECT_EQ(chart.eventMarks().at(0).x(), 2);

    // A column switched off leaves the chart and its clips.
    QListWidget *list = viewer->ui().lstChannels;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "ch2 PIPE (DegF)");
    EXPECT_EQ(list->item(1)->toolTip(), "ch2 PIPE (DegF)") << "whole under the pointer";
    // The entry's text colour matches its line, so the list serves as the legend.
    EXPECT_EQ(list->item(1)->foreground().color(), chart.series(1).color());
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(chart.series(1).isVisible());
    // A hidden column also drops its points; with channel 2 off, only channel 1's low clip
    // remains.
    EXPECT_TRUE(points(chart.series(1)).isEmpty());
    EXPECT_EQ(chart.clipMarks().count(), 1);
    list->item(1)->setCheckState(Qt::Checked);
    // Ticking the column again brings back its three points.
    EXPECT_EQ(points(chart.series(1)).size(), 3);
}

TEST_F(DataViewerTest, ATidyDownloadRunsOverTheLoggersClockWhateverThePcsZone)
{
    // New York is hours away from the file's +01:00, so a chart converted to the PC's zone would
    // show different clock times.
    const ScopedTimeZone zone("America/New_York");
    loadConfigured();
    DataViewer *viewer = openThroughMenu(write("00041002-20260329-013000 .tidy.csv", TidyCsv));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ui().txtLogger->text(), "00041002");
    EXPECT_EQ(viewer->ui().txtFile->text(), "00041002-20260329-013000 .tidy.csv (tidy CSV)");
    DownloadChart &chart = viewer->chart();
    ASSERT_TRUE(chart.timed());
    // x is seconds since the first row: 01:30, 01:31 and 01:32 give 0, 60 and 120.
    EXPECT_EQ(points(chart.series(0)), (QList<QPointF>{{0, 15}, {60, 17.5}, {120, 20}}));
    const QStringList labels = static_cast<QCategoryAxis &>(chart.xAxis()).categoriesLabels();
    // Labels follow the file's own clock, so 01:31:00 appears even though the PC is set to New
    // York.
    EXPECT_TRUE(labels.contains("01:31:00")) << labels.join(' ').toStdString();
    EXPECT_EQ(chart.xAxis().titleText(), "Time (UTC+01:00)");
}

TEST_F(DataViewerTest, KeysAndMouseZoomAndPan)
{
    loadConfigured();
    // Rows with an empty time make the chart run over scan numbers, 1 to 1001, a span of 1000.
    QByteArray rows = "scan,time,ch1 count,ch1 value,ch1 clip\r\n";
    for (int s = 1; s <= 1001; ++s)
        rows += QByteArray::number(s) + ",," + QByteArray::number(s % 50 + 1) + ',' + QByteArray::number(s % 50) + ",\r\n";
    DataViewer *viewer = openThroughMenu(write("long.tidy.csv", rows));
    ASSERT_NE(viewer, nullptr);
    viewer->resize(900, 600);
    ChartViewport &v = viewer->viewport();
    DownloadChartView &view = viewer->chartView();
    EXPECT_EQ(v.from(), 1);
    EXPECT_EQ(v.to(), 1001);

    QTest::keyClick(&view, Qt::Key_Plus);
    // One press of the plus key divides the span by ZoomStep, and the x axis follows the viewport.
    EXPECT_DOUBLE_EQ(v.to() - v.from(), 1000 / DownloadChartView::ZoomStep);
    EXPECT_EQ(viewer->chart().xAxis().min(), v.from());
    const double from = v.from();
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_GT(v.from(), from);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    // Two steps left after one step right must end before the point where the zoom started.
    EXPECT_LT(v.from(), from);
    QTest::keyClick(&view, Qt::Key_Minus);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(v.from(), 1);
    // Home restores the whole range after the zoom back out.
    EXPECT_EQ(v.to(), 1001);

    // The wheel over the chart: its events reach the view through its viewport.
    const QPointF centre = view.viewport()->rect().center();
    // An angle delta of 120 is one wheel notch in Qt's units of an eighth of a degree; it zooms by
    // the same step as the plus key.
    QWheelEvent wheel(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is sent to the viewport, not the view, because a graphics view receives mouse and
    // wheel input through its viewport widget.
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_TRUE(v.zoomed());
    EXPECT_NEAR(v.to() - v.from(), 1000 / DownloadChartView::ZoomStep, 1e-6);
    // Dragging with the right button takes the data along: to the left
    // brings later scans in.
    const double before = v.from();
    const QPoint press = view.viewport()->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, press, view.viewport()->mapToGlobal(press), Qt::RightButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &down);
    const QPoint left = press - QPoint(100, 0);
    QMouseEvent move(QEvent::MouseMove, left, view.viewport()->mapToGlobal(left), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QMouseEvent up(QEvent::MouseButtonRelease, left, view.viewport()->mapToGlobal(left), Qt::RightButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &up);
    EXPECT_GT(v.from(), before);
    // Panning moves the range but keeps its span.
    EXPECT_NEAR(v.to() - v.from(), 1000 / DownloadChartView::ZoomStep, 1e-6);
    viewer->ui().cmdResetZoom->click();
    EXPECT_FALSE(v.zoomed());
    EXPECT_EQ(viewer->ui().cmdResetZoom->accessibleName(), viewer->ui().cmdResetZoom->text());
}

TEST_F(DataViewerTest, SaveAsPngWritesThePicture)
{
    loadConfigured();
    DataViewer *viewer = openThroughMenu(write("pump.tidy.csv", TidyCsv));
    ASSERT_NE(viewer, nullptr);
    const QString picture = dataFolder + "/chart";
    dialogs.expectFileName(picture);
    viewer->ui().cmdSavePng->click();
    // The open dialog is the first file dialog and the save dialog comes after it.
    ASSERT_GE(dialogs.fileDialogs().size(), 2u);
    EXPECT_EQ(dialogs.fileDialogs().back().title, "Save Chart as PNG");
    // The suggested name is the opened file's name with its extension replaced by .png, in the
    // same folder.
    EXPECT_EQ(dialogs.fileDialogs().back().folder, dataFolder + "/pump.tidy.png");
    // The name the dialog gave had no extension, so the picture is looked for with .png added.
    const QImage image(picture + ".png");
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
}

TEST_F(DataViewerTest, AFileThatIsNoDownloadIsRefusedInABox)
{
    loadConfigured();
    dialogs.expect("Open Download");
    // A file without the Description line is refused before any viewer is made, so none is found.
    EXPECT_EQ(openThroughMenu(write("other.CSV", "Name,Age\r\nBob,42\r\n")), nullptr);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text,
              "other.CSV cannot be opened: it is not a logger download (no \"Description:\" line at its top).");
    EXPECT_EQ(dialogs.shown().back().icon, int(Dialogs::Critical));
}

TEST_F(DataViewerTest, AFileSpoiltPartWayIsShownUpToTheFaultAndSaysSo)
{
    loadConfigured();
    // Cutting five bytes removes "20,\r\n" from the last row, leaving 3, its time, 120 and an
    // empty cell after the trailing comma: four cells against five headings.
    DataViewer *viewer = openThroughMenu(write("cut.tidy.csv", TidyCsv.left(TidyCsv.size() - 5)));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ui().txtReadNote->text(), "cut.tidy.csv: read 2 rows; line 4: the row has 4 cells, the heading 5.");
    // Rows before the fault are kept and charted.
    EXPECT_EQ(points(viewer->chart().series(0)).size(), 2);
}

TEST_F(DataViewerTest, EveryFieldIsNamedByItsLabel)
{
    loadConfigured();
    DataViewer *viewer = openThroughMenu(write("pump.tidy.csv", TidyCsv));
    ASSERT_NE(viewer, nullptr);
    for (QLabel *label : viewer->findChildren<QLabel *>()) {
        // A label without a buddy names no field and is skipped.
        if (!label->buddy())
            continue;
        EXPECT_EQ(label->buddy()->accessibleName(), label->text()) << label->objectName().toStdString();
    }
    EXPECT_EQ(viewer->ui().lblChannels->buddy(), viewer->ui().lstChannels);
    // Buttons have no label, so their own caption must also be their accessible name.
    for (QPushButton *button : viewer->findChildren<QPushButton *>())
        EXPECT_EQ(button->accessibleName(), button->text());
}

// Eight channels and their monitor minima: every line in a colour of its own.
TEST(DownloadChartColours, EveryColumnHasItsOwnColour)
{
    // Colours are compared by RGB value, so two columns that share a colour shrink the set below
    // 24.
    QSet<QRgb> seen;
    for (int column = 0; column < 24; ++column)
        seen.insert(DownloadChart::colour(column).rgb());
    EXPECT_EQ(seen.size(), 24);
}
