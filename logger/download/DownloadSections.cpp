/*
 * Builds the fixed text lines that surround the data rows in the CSV and RAW download files: the
 * CSV heading with its column titles and units, the RAW live block and heading, and the lines that
 * open and close the notes. Each function returns whole lines as a QStringList for the caller to
 * write in order, and none keeps state between calls. Free text in CSV lines goes through CsvText
 * quoting, and the same text in RAW lines goes through ControlText::blanked. replaceZeroSlopes
 * changes the header in place, so a download and a rebuild work out their rows from the same
 * slopes.
 */
#include "logger/download/DownloadSections.h"

#include "logger/ControlText.h"
#include "logger/EventCapture.h"
#include "logger/LoggerHeader.h"
#include "logger/download/CsvHeaderBlock.h"
#include "logger/download/CsvText.h"

namespace DownloadSections {

namespace {

// Takes the record's field through a pointer to member, so one helper serves both the location row
// and the units row. A column whose channel index is negative gets empty text, but its suffix is
// still appended before quoting.
QString channelText(const LoggerHeader &header, const DownloadColumns &columns, int column,
                    QString ChannelCalRecord::*field)
{
    const int index = columns.channelIndex(column);
    const QString text = index >= 0 ? header.channel[index].*field : QString();
    return CsvText::quoted(text + DownloadColumns::suffix(column));
}

// Joins the fields' hex text with underscores in the order listed; for example, fields "0A" and
// "1F" give "0A_1F".
QString joined(std::initializer_list<const HexField *> fields)
{
    QStringList texts;
    for (const HexField *field : fields)
        texts << field->hex;
    return texts.join(u'_');
}

} // namespace

// Titles start "Scan#,Date_Time," and add "Chan n," for each active column, with n one-based. The
// units row puts "Start of Downloaded Data" under Scan# and "Counts" under each count column.
// Active columns {0,2} give titles "Scan#,Date_Time,Chan 1,Chan 3,,loc1,loc3,".
QStringList csvDataHeading(const LoggerHeader &header, const DownloadColumns &columns,
                           const Origin &origin)
{
    const QList<int> active = columns.activeList();
    QString titles = QStringLiteral("Scan#,Date_Time,");
    QString units = QStringLiteral("Start of Downloaded Data,,");
    for (int column : active) {
        titles += QStringLiteral("Chan %1,").arg(column + 1);
        units += QStringLiteral("Counts,");
    }
    // One extra comma in both rows leaves an empty column between the count block and the
    // engineering block, so titles and units stay aligned.
    titles += u',';
    units += u',';
    for (int column : active) {
        titles += channelText(header, columns, column, &ChannelCalRecord::location) + u',';
        units += channelText(header, columns, column, &ChannelCalRecord::engUnits) + u',';
    }
    // Two empty lines, the "Downloaded on:" line, the titles and then the units, in that order.
    return {
        QString(),
        QString(),
        QStringLiteral("Downloaded on:,%1,at LocCode:,%2,%3,%4")
            .arg(CsvHeaderBlock::dateTimeText(origin.downloadTime), CsvText::quoted(origin.locationCode),
                 CsvText::quoted(QStringLiteral("by: ") + header.initializedBy.trimmed()),
                 CsvText::quoted(QStringLiteral("as file: ") + origin.baseName)),
        titles,
        units,
    };
}

// The EVENTS, SETUP and LAST lines each have a label line naming their underscore-joined fields in
// the same order.
QStringList rawLiveBlock(const LiveBlockValues &v, const LiveSection &status)
{
    const LiveSetupFields &p = v.preset;
    const LiveSetupFields &a = v.active;
    return {
        QStringLiteral("Pic Header Info").leftJustified(30),
        QString(),
        QStringLiteral("STATUS: ") + status.statusText,
        QString(),
        QStringLiteral("SB at download: ") + status.statusByteText,
        QStringLiteral("EVENTS: InitByte_MemByte_ToNextScan_Waits_Scans_Pointer"),
        QStringLiteral("a0000# ")
            + joined({&v.eepromMarker, &v.memoryByte, &v.nextSample, &v.eventWaits, &v.eventScans,
                      &v.eventPointer}),
        QStringLiteral("SETUP:  CalInt_Period_Waits_Scans_Channels_Pointer"),
        QStringLiteral("a0010# ")
            + joined({&p.calInterval, &p.period, &p.waits, &p.scans, &p.channels, &p.pointer}),
        QString(),
        QStringLiteral("LAST:         _Period_Waits_Scans_Channels_Pointer"),
        QStringLiteral("a0020#     _") + joined({&a.period, &a.waits, &a.scans, &a.channels, &a.pointer}),
        QString(),
        QStringLiteral("DATA").leftJustified(28) + u'.',
    };
}

// The initialization zone is written twice: on its own line and again after "In Zone:".
QStringList rawDataHeading(const LoggerHeader &header, const Origin &origin)
{
    return {
        QStringLiteral("Initialization Time Zone: ") + ControlText::blanked(header.initTimeZone),
        QStringLiteral("Downloaded on: %1  at LocCode: %2  In Zone: %3")
            .arg(CsvHeaderBlock::dateTimeText(origin.downloadTime), ControlText::blanked(origin.locationCode),
                 ControlText::blanked(header.initTimeZone)),
        QStringLiteral("  as file: ") + ControlText::blanked(origin.baseName),
        QStringLiteral("Start of Downloaded Data"),
    };
}

QStringList notesOpening(const QDateTime &now)
{
    return {
        QStringLiteral("End of Downloaded Data,") + CsvHeaderBlock::dateTimeText(now),
        QString(),
        QStringLiteral("Start of Download Notes"),
    };
}

QStringList csvNotes(const QStringList &notes)
{
    QStringList cells;
    for (const QString &line : notes)
        cells << CsvText::cell(line);
    return cells;
}

QStringList rawNotes(const QStringList &notes)
{
    QStringList lines;
    for (const QString &line : notes)
        lines << ControlText::blanked(line);
    return lines;
}

QStringList notesClosing()
{
    return {QString(), QStringLiteral("End of Download Notes")};
}

// The comparison is exact, so only a stored 0 is replaced (negative zero compares equal too). The
// text and the value are replaced together, so the written text and the computed values agree.
void replaceZeroSlopes(LoggerHeader &header)
{
    for (ChannelCalRecord &channel : header.channel) {
        if (channel.slope.value == 0.0f)
            channel.slope = CalValue{QStringLiteral("1"), 1.0f};
    }
}

} // namespace DownloadSections
