/*
 * Tests ChartHistory, which stores timestamped readings per channel, and RealTimeChart, which
 * draws them. Both run on a VirtualEventLoop so the test controls redraw timing. ChartBench builds
 * a chart with eight installed channels whose save folder is a temporary directory. Its feed adds
 * one reading a second on channels 1 and 2. Readings go in through addReading and reach the series
 * only at a redraw, either when the loop advances or through redrawNow. The tests then inspect
 * series points, clip marks and value axes, and click the channel, window, pause and save
 * controls.
 */
#include "console/ChartHistory.h"
#include "console/RealTimeChart.h"
#include "sim/VirtualEventLoop.h"
#include "tests/support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Fixed start time so every timestamp is reproducible; each reading is Start plus a whole number
// of seconds.
const QDateTime Start(QDate(2026, 5, 4), QTime(9, 0));

struct ChartBench
{
    VirtualEventLoop loop;
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
    // The chart asks for its folder through this lambda; capturing this works because folder is
    // declared, and so built, before chart.
    RealTimeChart chart{loop, dialogs, [this] { return folder.path(); }};

    ChartBench() { chart.setInstalledChannels(8); }

    // One reading a second on channels 1 and 2 for the given seconds.
    void feed(int seconds, int from = 0)
    {
        for (int s = from; s < from + seconds; ++s) {
            // Channel 1 cycles through 100 to 106 (100 + s % 7) and channel 2 through -5 to -7.
            // Any feed of seven or more seconds therefore peaks at 106 on channel 1.
            chart.addReading(1, Start.addSecs(s), 100.0 + s % 7, false);
            chart.addReading(2, Start.addSecs(s), -5.0 - s % 3, false);
        }
    }
};

double maxY(const QList<QPointF> &points)
{
    // Starts below any real value, so an empty list yields -1e300.
    double m = -1e300;
    for (const QPointF &p : points)
        m = std::max(m, p.y());
    return m;
}

} // namespace

TEST(ChartHistory, ADayAtOneReadingASecondDrawsInFewPointsAndKeepsItsPeaks)
{
    ChartHistory history;
    const qint64 t0 = Start.toMSecsSinceEpoch();
    // A full day of one-second readings of a slow sine, with a single +999 spike at second 50000
    // and a -999 dip at second 60000.
    for (int s = 0; s < 86400; ++s)
        history.add(3, t0 + s * 1000LL, s == 50000 ? 999.0 : (s == 60000 ? -999.0 : std::sin(s / 100.0)), false);
    // Asked for 600 buckets over the day, the checks allow 600 to 1200 points, up to two per
    // bucket. Both extremes must survive and x must never decrease.
    const QList<QPointF> points = history.points(3, t0, t0 + 86400'000LL, 600);
    EXPECT_LE(points.size(), 1200);
    EXPECT_GT(points.size(), 600);
    EXPECT_EQ(maxY(points), 999.0);
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const QPointF &p) { return p.y() == -999.0; }));
    for (int i = 1; i < points.size(); ++i)
        ASSERT_LE(points[i - 1].x(), points[i].x());
}

TEST(ChartHistory, KeepsADayAndNoMore)
{
    ChartHistory history;
    const qint64 t0 = Start.toMSecsSinceEpoch();
    history.add(1, t0, 1.0, false);
    // The second reading lies one second beyond KeepMs after the first, so the first is dropped
    // and one reading remains.
    history.add(1, t0 + ChartHistory::KeepMs + 1000, 2.0, false);
    EXPECT_EQ(history.count(1), 1);
    // Channel 9 is outside the stored channels, so the reading is not kept and its count stays 0.
    history.add(9, t0, 1.0, false); // no channel 9
    EXPECT_EQ(history.count(9), 0);
}

TEST(RealTimeChart, FollowsTheReadingsAFewTimesASecond)
{
    ChartBench bench;
    bench.feed(30);
    // Adding readings only stores them; the series stays empty until the loop fires a redraw.
    EXPECT_EQ(bench.chart.series(1).count(), 0) << "drawn at the next redraw, not per reading";
    // Advancing 0.3 s of virtual time is enough for the redraw timer to fire.
    bench.loop.advanceSeconds(0.3);
    EXPECT_GT(bench.chart.series(1).count(), 0);
    // Thirty seconds cover every value of s % 7, so the peak is 100 + 6 = 106.
    EXPECT_EQ(maxY(bench.chart.series(1).points()), 106.0);
    EXPECT_EQ(bench.chart.series(3).count(), 0);
}

TEST(RealTimeChart, ChannelsSwitchOffAndTheWindowChoosesTheSpan)
{
    ChartBench bench;
    bench.feed(600);
    // Clicking channel 2's box unticks it, which hides its series and leaves it with no points.
    bench.chart.channelBox(2)->click();
    EXPECT_FALSE(bench.chart.series(2).isVisible());
    EXPECT_EQ(bench.chart.series(2).count(), 0);
    // With the day window the first point is the first reading, at Start.
    bench.chart.windowBox()->setCurrentIndex(4); // last day
    EXPECT_EQ(bench.chart.series(1).points().first().x(), double(Start.toMSecsSinceEpoch()));
    bench.chart.windowBox()->setCurrentIndex(0); // last minute
    const QList<QPointF> points = bench.chart.series(1).points();
    ASSERT_FALSE(points.isEmpty());
    // With the one-minute window the first drawn point is no earlier than 60 s before the last
    // reading at second 599.
    EXPECT_GE(points.first().x(), double(Start.addSecs(599 - 60).toMSecsSinceEpoch()));
    EXPECT_EQ(bench.chart.windowSeconds(), 60);
    // Lowering the installed channels to one disables channel 2's box.
    bench.chart.setInstalledChannels(1);
    EXPECT_FALSE(bench.chart.channelBox(2)->isEnabled());
}

TEST(RealTimeChart, PauseFreezesThePictureWhileReadingsAreKept)
{
    ChartBench bench;
    bench.feed(10);
    // redrawNow draws at once, so before holds the point count for the first ten seconds.
    bench.chart.redrawNow();
    const int before = int(bench.chart.series(1).count());
    bench.chart.pauseBox()->click();
    bench.feed(20, 10);
    // Twenty more seconds of readings and a second of loop time would normally trigger a redraw;
    // while paused the drawn count stays put.
    bench.loop.advanceSeconds(1);
    EXPECT_EQ(bench.chart.series(1).count(), before);
    bench.chart.pauseBox()->click();
    // Unpausing redraws at once, picking up the readings stored during the pause.
    EXPECT_GT(bench.chart.series(1).count(), before);
}

TEST(RealTimeChart, ClipsAreMarkedAndResetEmptiesTheChart)
{
    ChartBench bench;
    bench.feed(5);
    // With the clip flag set, the 4095 on channel 1 and the NaN on channel 2 each produce a clip
    // mark.
    bench.chart.addReading(1, Start.addSecs(5), 4095, true);
    bench.chart.addReading(2, Start.addSecs(5), std::nan(""), true);
    bench.chart.redrawNow();
    ASSERT_EQ(bench.chart.clipMarks().count(), 2);
    EXPECT_EQ(bench.chart.clipMarks().at(0).y(), 4095);
    // A NaN clip reading still gets its mark at a finite height.
    EXPECT_TRUE(std::isfinite(bench.chart.clipMarks().at(1).y()));
    bench.chart.reset();
    EXPECT_EQ(bench.chart.series(1).count(), 0);
    EXPECT_EQ(bench.chart.clipMarks().count(), 0);
}

TEST(RealTimeChart, SavesThePictureAsPng)
{
    ChartBench bench;
    bench.chart.resize(600, 400);
    bench.feed(20);
    bench.chart.redrawNow();
    const QString file = bench.folder.filePath("chart");
    // The scripted file dialog answers with this name without an extension; the chart saves under
    // it with .png added.
    bench.dialogs.expectFileName(file);
    bench.chart.saveButton()->click();
    QFile png(file + ".png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The first eight bytes must be the PNG file signature.
    EXPECT_EQ(png.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bench.dialogs.fileDialogs().back().filter, "PNG pictures (*.png)");
}

// Each unit has its own scale: a few PSI are not flattened under thousands
// of counts, and a clip mark keeps its height on its channel's scale.
TEST(RealTimeChart, EachUnitHasItsOwnValueAxis)
{
    ChartBench bench;
    // Three distinct units across eight channels give three value axes, and channels with the same
    // unit share one.
    bench.chart.setChannelUnits({"PSI", "Counts", "PSI", "DegF", "DegF", "DegF", "DegF", "DegF"});
    ASSERT_EQ(bench.chart.valueAxes().size(), 3);
    EXPECT_EQ(&bench.chart.valueAxisOf(1), &bench.chart.valueAxisOf(3));
    EXPECT_NE(&bench.chart.valueAxisOf(1), &bench.chart.valueAxisOf(2));
    EXPECT_EQ(bench.chart.valueAxisOf(2).titleText(), "Counts");
    for (int s = 0; s < 10; ++s) {
        bench.chart.addReading(1, Start.addSecs(s), 4.0 + 0.1 * s, false);
        bench.chart.addReading(2, Start.addSecs(s), 4000.0 + s, false);
    }
    bench.chart.addReading(2, Start.addSecs(10), 4095, true);
    bench.chart.redrawNow();
    const QValueAxis &psi = bench.chart.valueAxisOf(1);
    EXPECT_LE(psi.min(), 4.0);
    EXPECT_GE(psi.max(), 4.9);
    EXPECT_LT(psi.max() - psi.min(), 10.0) << "the PSI scale spans the PSI readings";
    const QValueAxis &counts = bench.chart.valueAxisOf(2);
    EXPECT_GE(counts.min(), 3000.0);
    // The clip mark sits where 4095 is on the counts scale, drawn on the first.
    ASSERT_EQ(bench.chart.clipMarks().count(), 1);
    // share is 4095's fraction along the counts axis. The mark's y is that same fraction carried
    // onto channel 1's PSI axis, where the mark is drawn.
    const double share = (4095 - counts.min()) / (counts.max() - counts.min());
    EXPECT_NEAR(bench.chart.clipMarks().at(0).y(), psi.min() + share * (psi.max() - psi.min()), 1e-9);
}

// Channels the logger lacks are not offered; those on the factory
// calibration are offered but not ticked.
TEST(RealTimeChart, UncalibratedChannelsAreNotTickedByDefault)
{
    ChartBench bench;
    // calibrated[1] is channel 2, given only the factory calibration. With four channels
    // installed, channels 5 to 8 are disabled and unticked.
    std::array<bool, 8> calibrated{};
    calibrated.fill(true);
    calibrated[1] = false;
    bench.chart.setInstalledChannels(4, calibrated);
    EXPECT_TRUE(bench.chart.channelBox(1)->isChecked());
    EXPECT_TRUE(bench.chart.channelBox(2)->isEnabled());
    EXPECT_FALSE(bench.chart.channelBox(2)->isChecked());
    EXPECT_FALSE(bench.chart.series(2).isVisible());
    EXPECT_FALSE(bench.chart.channelBox(5)->isEnabled());
    EXPECT_FALSE(bench.chart.channelBox(5)->isChecked());
    // An unticked channel can still be ticked by hand, which shows its series.
    bench.chart.channelBox(2)->click();
    EXPECT_TRUE(bench.chart.series(2).isVisible());
}
