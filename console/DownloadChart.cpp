/*
 * Builds and refreshes a Qt chart of a download table: one line series per column, plus scatter
 * series marking clipped readings and events. The x values are computed once. They are seconds
 * from the first row when every row is timed, and the scan number otherwise. buildAxes must run
 * before buildSeries because the series attach to the axes it creates. redraw downsamples each
 * shown column into the requested span, fits each value axis to its points, relabels the time axis
 * and then places the marks at the first axis's limits.
 */
#include "console/DownloadChart.h"

#include "console/ValueAxisRange.h"

#include "console/ChartDownsampler.h"
#include "console/TimeAxisLabels.h"
#include "logger/download/DownloadTable.h"

#include <QStringList>
#include <QTime>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

DownloadChart::DownloadChart(QChart &chart, const DownloadTable &table)
    : m_chart(chart)
    , m_table(table)
    , m_timed(table.allTimed())
{
    m_xs.reserve(size_t(table.rowCount()));
    // For example, rows at utcMs 1000 and 3500 get x values 0 and 2.5.
    const qint64 origin = m_timed ? table.utcMs(0) : 0;
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        m_xs.push_back(m_timed ? double(table.utcMs(r) - origin) / 1000.0 : double(table.scan(r)));
    m_chart.legend()->setAlignment(Qt::AlignBottom);
    // A caption cut short for room shows whole under the pointer.
    m_chart.legend()->setShowToolTips(true);
    buildAxes();
    buildSeries();
}

double DownloadChart::wholeFrom() const
{
    return m_xs.empty() ? 0 : m_xs.front();
}

double DownloadChart::wholeTo() const
{
    return m_xs.empty() ? 1 : m_xs.back();
}

void DownloadChart::buildAxes()
{
    if (m_timed) {
        m_timeAxis = new QCategoryAxis(&m_chart);
        m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The offset is in seconds. When the table states none, the title is just "Time".
        const int offset = m_table.utcOffset().value_or(0);
        m_timeAxis->setTitleText(m_table.utcOffset()
                                     ? QStringLiteral("Time (UTC%1%2)")
                                           .arg(QChar(offset < 0 ? u'-' : u'+'))
                                           .arg(QTime(0, 0).addSecs(qAbs(offset)).toString(QStringLiteral("hh:mm")))
                                     : QStringLiteral("Time"));
        m_xAxis = m_timeAxis;
    } else {
        m_xAxis = new QValueAxis(&m_chart);
        m_xAxis->setLabelFormat(QStringLiteral("%.0f"));
        m_xAxis->setTitleText(QStringLiteral("Scan number"));
    }
    m_chart.addAxis(m_xAxis, Qt::AlignBottom);
    // Each unit on a scale of its own, left, right, left...
    QStringList units;
    for (const DownloadTable::Column &column : m_table.columns) {
        // Units are trimmed, so "V" and "V " share one axis.
        qsizetype index = units.indexOf(column.units.trimmed());
        if (index < 0) {
            index = units.size();
            units << column.units.trimmed();
            auto *axis = new QValueAxis(&m_chart);
            axis->setTitleText(units.last());
            // Axes alternate sides by order of first appearance: the first unit goes left, the
            // second right, the third left again.
            m_chart.addAxis(axis, index % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            m_valueAxes << axis;
        }
        // m_axisOf runs parallel to the columns and holds each column's index into m_valueAxes.
        m_axisOf << int(index);
    }
    // A table with no columns still gets one axis, because the marks and redraw use
    // m_valueAxes.front().
    if (m_valueAxes.isEmpty()) {
        m_valueAxes << new QValueAxis(&m_chart);
        m_chart.addAxis(m_valueAxes.front(), Qt::AlignLeft);
    }
}

QColor DownloadChart::colour(int column)
{
    // Sixteen colours told apart easily, then again darker.
    static const QColor Palette[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
        QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
        QColor(0x17, 0xbe, 0xcf), QColor(0x00, 0x00, 0x80), QColor(0x80, 0x80, 0x00), QColor(0x00, 0x80, 0x80),
        QColor(0xaa, 0x6e, 0x28), QColor(0x80, 0x00, 0x80), QColor(0x46, 0xf0, 0xf0), QColor(0x3c, 0xb4, 0x4b),
    };
    constexpr int count = int(std::size(Palette));
    const QColor base = Palette[column % count];
    // For example, column 17 takes Palette[1] darkened by 140, and column 33 takes the same base
    // darkened by 180.
    return column < count ? base : base.darker(100 + 40 * (column / count));
}

void DownloadChart::buildSeries()
{
    auto attach = [this](auto *series, QValueAxis *axis) {
        // QtCharts needs a series added to the chart before attachAxis can bind it.
        m_chart.addSeries(series);
        series->attachAxis(m_xAxis);
        series->attachAxis(axis);
    };
    for (int c = 0; c < m_table.columns.size(); ++c) {
        auto *series = new QLineSeries(&m_chart);
        series->setName(m_table.columns[c].caption());
        series->setColor(colour(c));
        attach(series, m_valueAxes[m_axisOf[c]]);
        m_series << series;
    }
    m_clips = new QScatterSeries(&m_chart);
    m_clips->setName(QStringLiteral("Clips"));
    m_clips->setColor(Qt::red);
    m_clips->setMarkerSize(8);
    // Marks sit at the top or bottom of the plot, the same on every scale.
    attach(m_clips, m_valueAxes.front());
    m_events = new QScatterSeries(&m_chart);
    m_events->setName(QStringLiteral("Events"));
    m_events->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    m_events->setColor(Qt::black);
    m_events->setMarkerSize(10);
    attach(m_events, m_valueAxes.front());
}

void DownloadChart::setShown(int column, bool shown)
{
    m_series[column]->setVisible(shown);
}

bool DownloadChart::shown(int column) const
{
    return m_series[column]->isVisible();
}

void DownloadChart::redraw(double from, double to, int buckets)
{
    // The stride is the column count, because the values and clips are stored row by row, one
    // entry per column.
    const qsizetype stride = m_table.columns.size();
    const size_t axes = size_t(m_valueAxes.size());
    // An axis with no visible points keeps these infinite bounds when it reaches valueAxisRange.
    std::vector<double> low(axes, std::numeric_limits<double>::infinity());
    std::vector<double> high(axes, -std::numeric_limits<double>::infinity());
    std::vector<bool> used(axes, false);
    for (int c = 0; c < m_series.size(); ++c) {
        const size_t axis = size_t(m_axisOf[c]);
        QList<QPointF> points;
        // A hidden column gets an empty list, which clears its old points.
        if (shown(c)) {
            used[axis] = true;
            points = ChartDownsampler::minMax(m_xs, m_table.columnValues(c), stride, from, to, buckets);
        }
        for (const QPointF &p : points) {
            low[axis] = std::min(low[axis], p.y());
            high[axis] = std::max(high[axis], p.y());
        }
        m_series[c]->replace(points);
    }
    for (size_t a = 0; a < axes; ++a) {
        const auto [bottom, top] = valueAxisRange(low[a], high[a]);
        m_valueAxes[qsizetype(a)]->setRange(bottom, top);
        // The first axis stays visible even when unused, since the clip and event marks hang on
        // it.
        m_valueAxes[qsizetype(a)]->setVisible(used[a] || a == 0);
    }
    m_xAxis->setRange(from, to);
    if (m_timeAxis)
        labelTimes(from, to);
    const QValueAxis &first = *m_valueAxes.front();
    // The marks take the first axis's limits after its range has just been set, so they sit at the
    // plot's edges.
    markClips(from, to, buckets, first.min(), first.max());
    markEvents(from, to, first.max());
}

void DownloadChart::labelTimes(double from, double to)
{
    for (const QString &label : m_timeAxis->categoriesLabels())
        m_timeAxis->remove(label);
    m_timeAxis->setStartValue(from);
    const auto ticks = TimeAxisLabels::ticks(m_table.utcMs(0), m_table.utcOffset().value_or(0), from, to, MostLabels);
    for (const TimeAxisLabels::Tick &tick : ticks)
        m_timeAxis->append(tick.label, tick.x);
    m_timeAxis->setRange(from, to);
}

// One mark per column and bucket at most: at the bottom for a low clip,
// at the top for a high one.
void DownloadChart::markClips(double from, double to, int buckets, double low, double high)
{
    // Only rows whose x falls in the span are examined.
    const auto [begin, end] = ChartDownsampler::span(m_xs, from, to);
    const qsizetype stride = m_table.columns.size();
    const double width = (to - from) / std::max(1, buckets);
    QList<QPointF> marks;
    for (int c = 0; c < m_series.size(); ++c) {
        if (!shown(c))
            continue;
        const quint8 *clips = m_table.columnClips(c);
        qint64 lastBucket = std::numeric_limits<qint64>::min();
        for (qsizetype r = begin; r < end; ++r) {
            const quint8 clip = clips[r * stride];
            // Each key combines the bucket index with the clip kind, so a low clip and a high clip
            // in one bucket get separate marks. For example, with from 2, width 0.5 and x 3.2,
            // floor(2.4) gives 2, and the key is 8 plus the clip value. Only repeats of the
            // previous key are skipped.
            const qint64 bucket = qint64(std::floor((m_xs[size_t(r)] - from) / width)) * 4 + clip;
            if (clip == DownloadTable::NoClip || bucket == lastBucket)
                continue;
            lastBucket = bucket;
            marks.append(QPointF(m_xs[size_t(r)], clip == DownloadTable::LowClip ? low : high));
        }
    }
    m_clips->replace(marks);
}

void DownloadChart::markEvents(double from, double to, double high)
{
    QList<QPointF> marks;
    for (const DownloadTable::Event &event : m_table.events) {
        qsizetype row = 0;
        // Binary search for the last row whose scan is at or before the event. If none is, row
        // stays 0. This relies on scan numbers ascending by row.
        for (qsizetype lo = 0, hi = m_table.rowCount(); lo < hi;) {
            const qsizetype mid = (lo + hi) / 2;
            if (m_table.scan(mid) <= event.afterScan) {
                row = mid;
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        const double x = m_xs.empty() ? 0 : m_xs[size_t(row)];
        // An event is marked only when it is in view, and only when its x differs from the
        // previous mark's x, so several events after one row share one mark.
        if (x >= from && x <= to && (marks.isEmpty() || marks.last().x() != x))
            marks.append(QPointF(x, high));
    }
    m_events->replace(marks);
}
