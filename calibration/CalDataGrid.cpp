/*
 * Fills a QTableWidget with a heading row and one row per channel block of a logger header, from a
 * fixed table of twelve columns whose widths are given in twips and turned into pixels. fill()
 * writes every cell through setText, which creates a read-only item on first use and reuses it
 * afterwards, so a later fill only replaces texts. The calibration-point columns are shown only
 * for a model version holding "-2"; otherwise their cells are blanked. highlight() colours a row's
 * first cell and gives back the palette's button colour when released.
 */
#include "calibration/CalDataGrid.h"

#include "calibration/CalNumbers.h"
#include "logger/LoggerHeader.h"

#include <QColor>
#include <QTableWidget>

namespace {

struct Column
{
    int twips;
    const char *heading;
};

// Indexed by column number; cell() switches on the same numbers, so a column moved here must move
// in that switch too.
constexpr Column Layout[CalDataGrid::Columns] = {
    {600, "Ch #"},       {1000, "Model #"},   {1000, "Sensor #"}, {1500, "Slope"},
    {1500, "Offset"},    {625, "Units"},      {750, "Loc"},       {1200, "Cal Date (y-m-d)"},
    {1000, "Cal 1 Val"}, {750, "Cal 1 EU"},   {1000, "Cal 2 Val"}, {750, "Cal 2 EU"},
};

// A 600-twip column is 40 pixels; a 625-twip one is 41.67, rounded to 42.
constexpr int TwipsPerPixel = 15;
// Columns 8 to 11 (Cal 1 Val to Cal 2 EU) are the calibration points; without them fill() shows
// columns 0 to 7.
constexpr int FirstCalPointColumn = 8;
const QColor Highlight(192, 255, 192);

// The due date with the picture "yyyy-mm-dd"; a text that is no date is shown as it stands.
QString dueDateText(const QString &calDue)
{
    // Trimmed first so the padding blanks of a fixed-width record still parse; when parsing fails
    // the untrimmed text is returned.
    const std::optional<QDate> date = CalNumbers::dueDate(calDue.trimmed());
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : calDue;
}

} // namespace

QString CalDataGrid::heading(int column)
{
    // column must lie in 0 to Columns - 1, since Layout is indexed directly.
    return QString::fromLatin1(Layout[column].heading);
}

int CalDataGrid::widthPixels(int column)
{
    return qRound(double(Layout[column].twips) / TwipsPerPixel);
}

bool CalDataGrid::showsCalPoints(const LoggerHeader &header)
{
    // A plain substring test: "-2" anywhere in the version text counts.
    return header.modelVersion.contains(QStringLiteral("-2"));
}

QString CalDataGrid::cell(const LoggerHeader &header, int channel, int column)
{
    // Channels are numbered from 1 and records from 0: channel 1 reads record 0.
    const ChannelCalRecord &record = header.channel.at(channel - 1);
    switch (column) {
    case 0: return QStringLiteral("Ch ") + QString::number(channel);
    case 1: return record.modelNumber;
    case 2: return record.serialNumber;
    case 3: return record.slope.text;
    case 4: return record.offset.text;
    case 5: return record.engUnits;
    case 6: return record.location;
    case 7: return dueDateText(record.calDue);
    // Nothing sets the calibration points' values: the value cells show 0.
    case 8:
    case 10: return QStringLiteral("0");
    // The EU columns 9 and 11, and any other number, stay empty.
    default: return QString();
    }
}

void CalDataGrid::fill(QTableWidget &grid, const LoggerHeader &header)
{
    const int channels = header.channelBlocks();
    grid.setColumnCount(Columns);
    // Row 0 holds the headings, so row n is channel n, the number cell() expects.
    grid.setRowCount(channels + 1);
    const int shownColumns = showsCalPoints(header) ? Columns : FirstCalPointColumn;
    for (int column = 0; column < Columns; ++column) {
        grid.setColumnWidth(column, widthPixels(column));
        const bool shown = column < shownColumns;
        // Hidden columns get empty texts rather than being removed, which clears what an earlier
        // fill showed there.
        setText(grid, 0, column, shown ? heading(column) : QString());
        for (int channel = 1; channel <= channels; ++channel)
            setText(grid, channel, column, shown ? cell(header, channel, column) : QString());
    }
    // A column is at least its classic width and as wide as what it shows:
    // a sensor serial is never cut while the grid has room.
    for (int column = 0; column < shownColumns; ++column) {
        // Only shown columns are measured; hidden ones keep the layout width set above.
        grid.resizeColumnToContents(column);
        grid.setColumnWidth(column, qMax(widthPixels(column), grid.columnWidth(column)));
    }
}

void CalDataGrid::highlight(QTableWidget &grid, int row, bool on)
{
    QTableWidgetItem *item = grid.item(row, 0);
    // A row never filled has no item and is left alone.
    if (!item)
        return;
    item->setBackground(on ? Highlight : grid.palette().color(QPalette::Button));
}

void CalDataGrid::setText(QTableWidget &grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid.item(row, column);
    // Created once per cell and reused on every later fill.
    if (!item) {
        item = new QTableWidgetItem;
        // The grid shows; the calibration window edits.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, column, item);
    }
    item->setText(text);
}
