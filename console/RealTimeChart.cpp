/*
 * Plots each channel's kept readings against time, one value axis per distinct unit. addReading
 * only stores a reading in the ChartHistory and starts a single-shot 250 ms timer if none is
 * running, so any rate of readings gives at most four redraws a second. The controls and the unit
 * and channel setters call redrawNow instead, which drops a waiting timer and redraws at once.
 * redraw takes the selected window ending at the newest reading, thins each shown channel to
 * Buckets points, scales every axis to its points, and then moves the clip marks onto the first
 * axis.
 */
#include "console/RealTimeChart.h"

#include "console/ChartPicture.h"
#include "console/ValueAxisRange.h"

#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

// The combo box lists these in this order, so a combo index is an index into this table.
const std::array<RealTimeChart::Window, 5> RealTimeChart::Windows = {{
    {"Last minute", 60},
    {"Last 10 minutes", 600},
    {"Last hour", 3600},
    {"Last 6 hours", 6 * 3600},
    {"Last day", 24 * 3600},
}};

RealTimeChart::RealTimeChart(EventLoop &loop, Dialogs &dialogs, std::function<QString()> dataFolder,
                             QWidget *parent)
    : QWidget(parent)
    , m_loop(loop)
    , m_dialogs(dialogs)
    , m_dataFolder(std::move(dataFolder))
    , m_redraw(loop.createTimer())
{
    setObjectName(QStringLiteral("RealTimeChart"));
    m_redraw->setIntervalMs(RedrawMs);
    m_redraw->setSingleShot(true);
    m_redraw->setHandler([this] { redraw(); });
    // buildChart must run first: the channel boxes take their text colour from the series, and
    // setUnits needs the chart and the series. setUnits also makes the value axes and does the
    // first redraw.
    buildChart();
    buildControls();
    setUnits(QString());
}

RealTimeChart::~RealTimeChart() = default;

void RealTimeChart::buildChart()
{
    m_chart = new QChart();
    // The channel boxes below, in their series' colours, are the legend: the
    // plot keeps the height.
    m_chart->legend()->hide();
    m_timeAxis = new QDateTimeAxis(m_chart);
    m_timeAxis->setFormat(QStringLiteral("hh:mm:ss"));
    m_timeAxis->setTitleText(QStringLiteral("Time"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    // Series for channel c is kept at m_series[c - 1]; every per-channel array here is indexed the
    // same way.
    for (int c = 1; c <= ChartHistory::Channels; ++c) {
        auto *series = new QLineSeries(m_chart);
        series->setName(QStringLiteral("Ch %1").arg(c));
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        m_series[c - 1] = series;
    }
    // One scatter series holds the clip marks of all channels.
    m_clips = new QScatterSeries(m_chart);
    m_clips->setName(QStringLiteral("Clip"));
    m_clips->setColor(Qt::red);
    m_clips->setMarkerSize(8);
    m_chart->addSeries(m_clips);
    m_clips->attachAxis(m_timeAxis);
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartRealTime"));
    m_view->setAccessibleName(QStringLiteral("Live chart"));
    m_view->setRenderHint(QPainter::Antialiasing, false);
    m_view->setMinimumHeight(150);
}

void RealTimeChart::buildControls()
{
    auto *controls = new QHBoxLayout();
    for (int c = 1; c <= ChartHistory::Channels; ++c) {
        auto *box = new QCheckBox(QStringLiteral("Ch %1").arg(c), this);
        box->setObjectName(QStringLiteral("chkChartCh%1").arg(c));
        box->setAccessibleName(box->text());
        box->setToolTip(QStringLiteral("Channel %1 on the chart, in this colour").arg(c));
        QPalette colour = box->palette();
        colour.setColor(QPalette::WindowText, m_series[c - 1]->color());
        box->setPalette(colour);
        box->setChecked(true);
        // Toggling a box redraws at once, so the axis ranges are worked out again without a hidden
        // channel.
        connect(box, &QCheckBox::toggled, this, [this, c](bool on) {
            m_series[c - 1]->setVisible(on);
            redrawNow();
        });
        controls->addWidget(box);
        m_channelBoxes[c - 1] = box;
    }
    auto *windowLabel = new QLabel(QStringLiteral("&Time window:"), this);
    m_window = new QComboBox(this);
    m_window->setObjectName(QStringLiteral("cboChartWindow"));
    m_window->setAccessibleName(QStringLiteral("Time window:"));
    windowLabel->setBuddy(m_window);
    for (const Window &w : Windows)
        m_window->addItem(QString::fromLatin1(w.caption));
    // The index is set before the signal is connected, so it does not trigger a redraw.
    m_window->setCurrentIndex(0);
    connect(m_window, &QComboBox::currentIndexChanged, this, [this] { redrawNow(); });
    m_pause = new QCheckBox(QStringLiteral("&Pause chart"), this);
    m_pause->setObjectName(QStringLiteral("chkChartPause"));
    m_pause->setAccessibleName(QStringLiteral("Pause chart"));
    // Pausing needs no action here: redraw and scheduleRedraw do nothing while the box is ticked,
    // but addReading still stores readings. Unpausing redraws with everything kept in the
    // meantime.
    connect(m_pause, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            redrawNow();
    });
    m_save = new QPushButton(QStringLiteral("Save as Picture..."), this);
    m_save->setObjectName(QStringLiteral("cmdChartSavePicture"));
    m_save->setAccessibleName(QStringLiteral("Save as Picture..."));
    connect(m_save, &QPushButton::clicked, this, &RealTimeChart::savePicture);
    controls->addStretch();
    controls->addWidget(windowLabel);
    controls->addWidget(m_window);
    controls->addWidget(m_pause);
    controls->addWidget(m_save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A stretch factor of 1 gives the chart all spare height above the controls row.
    layout->addWidget(m_view, 1);
    layout->addLayout(controls);
}

void RealTimeChart::addReading(int channel, const QDateTime &time, double value, bool clip)
{
    m_history.add(channel, time.toMSecsSinceEpoch(), value, clip);
    scheduleRedraw();
}

void RealTimeChart::reset()
{
    m_history.clear();
    redrawNow();
}

void RealTimeChart::setUnits(const QString &units)
{
    setChannelUnits(QStringList(ChartHistory::Channels, units));
}

void RealTimeChart::setChannelUnits(const QStringList &units)
{
    // The chart keeps one axis for each possible unit, and shows those in
    // use: axes taken out of a chart can leave their labels drawn behind.
    if (m_valueAxes.isEmpty()) {
        for (int index = 0; index < ChartHistory::Channels; ++index) {
            auto *axis = new QValueAxis(m_chart);
            axis->setObjectName(QStringLiteral("valueAxis%1").arg(index + 1));
            // Left, right, left...: each unit's numbers beside its own scale.
            m_chart->addAxis(axis, index % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            m_valueAxes << axis;
        }
    }
    // Every value axis is detached from every series, including the clip series, so that after
    // reattaching no series holds two value axes.
    for (QValueAxis *axis : std::as_const(m_valueAxes))
        for (QAbstractSeries *series : m_chart->series())
            if (series->attachedAxes().contains(axis))
                series->detachAxis(axis);
    QStringList titles;
    // Units are numbered by first appearance after trimming. For example, "PSI", "counts", "PSI"
    // puts channels 1 and 3 on axis 0 and channel 2 on axis 1, with two titles. A missing list
    // entry counts as an empty unit.
    for (int c = 1; c <= ChartHistory::Channels; ++c) {
        const QString unit = units.value(c - 1).trimmed();
        qsizetype index = titles.indexOf(unit);
        if (index < 0) {
            index = titles.size();
            titles << unit;
        }
        m_axisOf[c - 1] = int(index);
        m_series[c - 1]->attachAxis(m_valueAxes[index]);
    }
    m_unitCount = int(titles.size());
    // Axes past the unit count get an empty title and stay hidden.
    for (int index = 0; index < ChartHistory::Channels; ++index) {
        m_valueAxes[index]->setTitleText(titles.value(index));
        m_valueAxes[index]->setVisible(index < m_unitCount);
    }
    // Clip marks are drawn against the first scale, at their own height.
    m_clips->attachAxis(m_valueAxes.front());
    redrawNow();
}

void RealTimeChart::setInstalledChannels(int channels)
{
    // Every channel counts as calibrated, so each installed channel is ticked.
    std::array<bool, ChartHistory::Channels> calibrated;
    calibrated.fill(true);
    setInstalledChannels(channels, calibrated);
}

void RealTimeChart::setInstalledChannels(int channels, const std::array<bool, ChartHistory::Channels> &calibrated)
{
    for (int c = 1; c <= ChartHistory::Channels; ++c) {
        const bool installed = c <= channels;
        QCheckBox *box = m_channelBoxes[c - 1];
        // Channels past the count are disabled and unticked.
        box->setEnabled(installed);
        {
            // The signals are blocked so the toggled handler does not redraw once per box. That is
            // why the series' visibility is set by hand on the next lines, with a single redraw at
            // the end.
            const QSignalBlocker quiet(box);
            box->setChecked(installed && calibrated[c - 1]);
        }
        m_series[c - 1]->setVisible(box->isChecked());
    }
    redrawNow();
}

QList<QValueAxis *> RealTimeChart::valueAxes() const
{
    // Only the first m_unitCount axes are in use; the rest are hidden spares.
    return m_valueAxes.mid(0, m_unitCount);
}

const QValueAxis &RealTimeChart::valueAxisOf(int channel) const
{
    // channel is numbered from 1.
    return *m_valueAxes[m_axisOf[channel - 1]];
}

const QLineSeries &RealTimeChart::series(int channel) const
{
    return *m_series[channel - 1];
}

const QScatterSeries &RealTimeChart::clipMarks() const
{
    return *m_clips;
}

qint64 RealTimeChart::windowSeconds() const
{
    // The clamp maps a combo index of -1, meaning no selection, to the first window.
    return Windows[std::clamp(m_window->currentIndex(), 0, int(Windows.size()) - 1)].seconds;
}

bool RealTimeChart::paused() const
{
    return m_pause->isChecked();
}

void RealTimeChart::scheduleRedraw()
{
    // A running timer will redraw with this reading as well, so it is not restarted. This keeps
    // redraws to one per RedrawMs.
    if (!paused() && !m_redraw->isActive())
        m_redraw->start();
}

void RealTimeChart::redrawNow()
{
    // Stopping the timer prevents a second redraw of the same data right after this one.
    m_redraw->stop();
    redraw();
}

bool RealTimeChart::shown(int channel) const
{
    const QCheckBox *box = m_channelBoxes[channel - 1];
    // A disabled box counts as hidden even if it were ticked.
    return box->isEnabled() && box->isChecked();
}

void RealTimeChart::redraw()
{
    // m_valueAxes is empty only before setChannelUnits has made the axes.
    if (paused() || m_valueAxes.isEmpty())
        return;
    // Before the first reading the axis shows the minutes up to now.
    const qint64 toMs = m_history.latestMs() > 0 ? m_history.latestMs() : m_loop.now().toMSecsSinceEpoch();
    // For example, with "Last 10 minutes" and the newest reading at 1,000,000 ms, the window
    // starts at 400,000 ms.
    const qint64 fromMs = toMs - windowSeconds() * 1000;
    const qsizetype axes = m_unitCount;
    // The limits start at plus and minus infinity. An axis with no finite points passes them
    // unchanged to valueAxisRange.
    std::vector<double> low(size_t(axes), std::numeric_limits<double>::infinity());
    std::vector<double> high(size_t(axes), -std::numeric_limits<double>::infinity());
    std::vector<bool> used(size_t(axes), false);
    std::array<QList<QPointF>, ChartHistory::Channels> clips;
    for (int c = 1; c <= ChartHistory::Channels; ++c) {
        const size_t axis = size_t(m_axisOf[c - 1]);
        // A hidden channel gets an empty list, so its series is cleared rather than left showing
        // old points.
        QList<QPointF> points = shown(c) ? m_history.points(c, fromMs, toMs, Buckets) : QList<QPointF>{};
        // Points that are not finite are dropped, so they do not reach the min and max or the
        // line.
        points.erase(std::remove_if(points.begin(), points.end(),
                                    [](const QPointF &p) { return !std::isfinite(p.y()); }),
                     points.end());
        for (const QPointF &p : points) {
            low[axis] = std::min(low[axis], p.y());
            high[axis] = std::max(high[axis], p.y());
        }
        m_series[c - 1]->replace(points);
        // Only shown channels mark their axis as used and give clip marks.
        if (shown(c)) {
            used[axis] = true;
            clips[c - 1] = m_history.clips(c, fromMs, toMs);
        }
    }
    for (qsizetype a = 0; a < axes; ++a) {
        const auto [bottom, top] = valueAxisRange(low[size_t(a)], high[size_t(a)]);
        m_valueAxes[a]->setRange(bottom, top);
        // Axis 0 always stays visible, because the clip marks are drawn against it.
        m_valueAxes[a]->setVisible(used[size_t(a)] || a == 0);
    }
    // This must follow setRange, because placeClipMarks reads each axis's new min and max.
    placeClipMarks(clips);
    // Only "Last day" is over six hours, and it adds the date to the labels.
    m_timeAxis->setFormat(windowSeconds() > 6 * 3600 ? QStringLiteral("MM-dd hh:mm")
                                                     : QStringLiteral("hh:mm:ss"));
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
}

// Each channel's clips at their height on the channel's own scale (at its
// bottom when the reading is no number), carried over to the first scale,
// which the marks are drawn against.
void RealTimeChart::placeClipMarks(const std::array<QList<QPointF>, ChartHistory::Channels> &clips)
{
    const QValueAxis &first = *m_valueAxes.front();
    QList<QPointF> marks;
    for (int c = 1; c <= ChartHistory::Channels; ++c) {
        const QValueAxis &own = valueAxisOf(c);
        // For example, a clip at 5 on an own axis of 0 to 10 gives a share of 0.5. On a first axis
        // of -100 to 100, that mark lands at 0. A zero span puts the mark at the first axis's
        // bottom.
        const double span = own.max() - own.min();
        for (const QPointF &p : clips[c - 1]) {
            const double y = std::isfinite(p.y()) ? p.y() : own.min();
            const double share = span > 0 ? (y - own.min()) / span : 0.0;
            // Channels already on the first axis keep their own y unchanged.
            marks << QPointF(p.x(), &own == &first ? y : first.min() + share * (first.max() - first.min()));
        }
    }
    m_clips->replace(marks);
}

void RealTimeChart::savePicture()
{
    // Without a folder function, QDir gets an empty path, and the proposed name is relative to the
    // current directory.
    const QString proposed = QDir(m_dataFolder ? m_dataFolder() : QString()).filePath(
        QStringLiteral("RealTime-") + m_loop.now().toString(QStringLiteral("yyyyMMdd-hhmmss"))
        + QStringLiteral(".png"));
    // The proposed name carries the current time to the second, so saves made in different seconds
    // get different names.
    ChartPicture::save(*m_view, m_dialogs, proposed, QStringLiteral("Save Chart as Picture"),
                       QStringLiteral("Save as Picture"));
}
