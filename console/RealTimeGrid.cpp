/*
 * Keeps a QTableWidget as the real-time grid. Row 0 holds the headings and row k holds channel k,
 * so channel numbers index rows directly. build grows or shrinks the table, fills sensor names,
 * location codes and units, and puts "0" into empty statistics cells. setCell and cell do nothing
 * for cells that do not exist, so a channel outside the table only reads as empty text.
 */
#include "console/RealTimeGrid.h"

#include "logger/LoggerHeader.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

RealTimeGrid::RealTimeGrid(QTableWidget &table)
    : m_table(table)
{
    m_table.setColumnCount(Columns);
    // Only the heading row until build is given a channel count.
    m_table.setRowCount(1);
    m_table.horizontalHeader()->hide();
    m_table.verticalHeader()->hide();
    // The table's own corner button selects everything; it is named for
    // screen readers like every other button.
    m_table.setCornerButtonEnabled(false);
    for (QAbstractButton *corner : m_table.findChildren<QAbstractButton *>())
        corner->setAccessibleName(QStringLiteral("Select All"));
    // The empty heading sits over the reading column.
    static const char *const headings[Columns] = {"Sensor Number", "Loc Code", "", "Eng Units",
                                                 "Average", "Max Deviation", "3-Sigma"};
    for (int c = 0; c < Columns; ++c)
        m_table.setItem(0, c, new QTableWidgetItem(QString::fromLatin1(headings[c])));
    keepEveryRowInSight();
}

// The grid is as tall as the heading and eight channels, whatever the window
// gives: the chart below takes only the room that is left.
void RealTimeGrid::keepEveryRowInSight()
{
    // Rows one line of text high, columns as wide as what they show.
    m_table.setWordWrap(false);
    m_table.verticalHeader()->setMinimumSectionSize(1);
    // Rows are the font's line height plus 8 pixels.
    m_table.verticalHeader()->setDefaultSectionSize(m_table.fontMetrics().height() + 8);
    m_table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sized for the heading plus the largest number of channel blocks, with room kept for the
    // horizontal scroll bar, so a full logger needs no vertical scrolling.
    const int rows = 1 + LoggerHeader::ChannelBlocks;
    const int scrollBar = m_table.horizontalScrollBar()->sizeHint().height();
    const int height = rows * m_table.verticalHeader()->defaultSectionSize() + 2 * m_table.frameWidth() + scrollBar;
    m_table.setMinimumHeight(height);
    m_table.setMaximumHeight(height);
}

void RealTimeGrid::ensureSize(int channels)
{
    // Setting the row count drops rows beyond it; items are created only where missing, so the
    // text in rows that stay survives.
    m_table.setRowCount(channels + 1);
    for (int r = 1; r <= channels; ++r)
        for (int c = 0; c < Columns; ++c)
            if (!m_table.item(r, c))
                m_table.setItem(r, c, new QTableWidgetItem());
}

void RealTimeGrid::build(int channels, const LoggerHeader &header, DisplayMode mode)
{
    // A negative count is treated as zero, leaving only the headings.
    ensureSize(qMax(channels, 0));
    for (int k = 1; k <= channels; ++k) {
        // Channel 3 becomes "Sensor 3" and channel 12 becomes "Sensor12".
        setCell(k, Sensor, QStringLiteral("Sensor") + QString::number(k).rightJustified(2, u' '));
        // Channels beyond the header's records get no location code.
        const QString location = k <= LoggerHeader::ChannelRecords ? header.channel[size_t(k - 1)].location
                                                                     : QString();
        setCell(k, LocCode, location);
        for (int c : {Average, MaxDeviation, ThreeSigma})
            if (cell(k, Column(c)).isEmpty())
                setCell(k, Column(c), QStringLiteral("0"));
    }
    rebuildUnits(header, mode);
}

void RealTimeGrid::rebuildUnits(const LoggerHeader &header, DisplayMode mode)
{
    for (int k = 1; k <= channels(); ++k)
        setCell(k, Units, unitText(header, k, mode));
}

QString RealTimeGrid::unitText(const LoggerHeader &header, int channel, DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::Counts:
        return QStringLiteral("Counts");
    case DisplayMode::TrueMillivolts:
        return QStringLiteral("True mV");
    case DisplayMode::EngineeringUnits:
        break;
    }
    // Engineering units come from the header; channels outside its records have none.
    if (channel < 1 || channel > LoggerHeader::ChannelRecords)
        return {};
    return header.channel[size_t(channel - 1)].engUnits;
}

int RealTimeGrid::channels() const
{
    // Minus the heading row.
    return m_table.rowCount() - 1;
}

void RealTimeGrid::setCell(int channel, Column column, const QString &text)
{
    if (QTableWidgetItem *item = m_table.item(channel, column))
        item->setText(text);
}

QString RealTimeGrid::cell(int channel, Column column) const
{
    const QTableWidgetItem *item = m_table.item(channel, column);
    return item ? item->text() : QString();
}

void RealTimeGrid::clearValues()
{
    for (int k = 1; k <= channels(); ++k)
        for (int c : {Reading, Average, MaxDeviation, ThreeSigma})
            setCell(k, Column(c), QString());
}

void RealTimeGrid::clearStatistics()
{
    for (int k = 1; k <= channels(); ++k)
        for (int c : {Average, MaxDeviation, ThreeSigma})
            setCell(k, Column(c), QString());
}
