/*
 * Appends one CSV line per written channel to the calibration log in the data folder: the time
 * with its UTC offset, the logger serial, the channel number and the old and new value of six
 * fields. A new or empty file first gets the quoted heading line; existing lines are never
 * truncated, and a last line missing its newline is ended before new lines follow. Texts are
 * trimmed and quoted through CsvText, slopes and offsets stay number cells, and due dates that
 * parse are printed "yyyy-MM-dd".
 */
#include "calibration/CalibrationLog.h"

#include "calibration/CalNumbers.h"
#include "logger/download/CsvText.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

} // namespace

QString CalibrationLog::headerLine()
{
    QStringList names = {QStringLiteral("Date and time"), QStringLiteral("Logger serial"),
                         QStringLiteral("Channel")};
    // The order must match the pairs in line(): each field gives an Old and a New column, twelve
    // in all after the first three.
    const char *const fields[] = {"model", "sensor serial", "units", "slope", "offset", "due date"};
    for (const char *field : fields) {
        names << QStringLiteral("Old ") + QLatin1String(field) << QStringLiteral("New ") + QLatin1String(field);
    }
    QStringList cells;
    for (const QString &name : names)
        cells << CsvText::quoted(name);
    return cells.join(u',');
}

QString CalibrationLog::timeText(const QDateTime &when)
{
    // Seconds east of UTC: -18000 gives 300 minutes, printed "-05:00"; 19800 gives "+05:30".
    const int offset = when.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// The cells follow headerLine's order, each old value directly before its new one.
QString CalibrationLog::line(const QString &loggerSerial, const Entry &entry, const QDateTime &when)
{
    const ChannelCalRecord &a = entry.before;
    const ChannelCalRecord &b = entry.after;
    const QStringList cells = {
        timeText(when),
        textCell(loggerSerial),
        QString::number(entry.channel),
        textCell(a.modelNumber), textCell(b.modelNumber),
        textCell(a.serialNumber), textCell(b.serialNumber),
        textCell(a.engUnits), textCell(b.engUnits),
        numberCell(a.slope), numberCell(b.slope),
        numberCell(a.offset), numberCell(b.offset),
        dueDateCell(a.calDue), dueDateCell(b.calDue),
    };
    return cells.join(u',');
}

// The fixed-width texts lose their padding blanks; a text a spreadsheet
// would take for a formula is neutralised as in the download files.
QString CalibrationLog::textCell(const QString &text)
{
    return CsvText::quoted(text.trimmed());
}

// A number stays a number cell; anything else is a quoted text.
QString CalibrationLog::numberCell(const CalValue &value)
{
    // A blank slope or offset leaves the cell empty.
    return value.text.trimmed().isEmpty() ? QString() : CsvText::number(value.text);
}

QString CalibrationLog::dueDateCell(const QString &calDue)
{
    const std::optional<QDate> date = CalNumbers::dueDate(calDue.trimmed());
    // A due date that does not parse is kept as quoted text.
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : textCell(calDue);
}

bool CalibrationLog::append(const QString &folder, const QString &loggerSerial, const QList<Entry> &entries,
                            const QDateTime &when, QString *error)
{
    // Nothing to add: success without opening or creating the file.
    if (entries.isEmpty())
        return true;
    // The folder must exist; the file itself is created when missing.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        if (error)
            *error = QStringLiteral("The data folder \"%1\" does not exist.").arg(folder);
        return false;
    }
    QFile file(QDir(folder).filePath(fileName()));
    // Read and write, never truncate: the lines already there stay.
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text;
    const qint64 size = file.size();
    // Only an empty file receives the heading line.
    if (size == 0) {
        text = headerLine() + LineBreak;
    } else {
        // A last line cut short (a full disk, a crash) is ended first, so the
        // new lines do not run into it.
        file.seek(size - 1);
        // Only "\n" counts as an ending; a file ending in a lone "\r" gets a line break added.
        if (file.read(1) != "\n")
            text = LineBreak;
    }
    for (const Entry &entry : entries)
        text += line(loggerSerial, entry, when) + LineBreak;
    const QByteArray bytes = text.toUtf8();
    // One write at the old end, then a flush; a short write counts as failure.
    const bool written = file.seek(size) && file.write(bytes) == bytes.size() && file.flush();
    if (!written && error)
        *error = file.errorString();
    return written;
}
