/*
 * Builds the tidy files' CSV lines: each field has its control characters blanked, is quoted only
 * when needed, and the line ends with CR LF.
 */
#include "logger/download/TidyText.h"

#include "logger/ControlText.h"

namespace TidyText {

QString field(const QString &text)
{
    QString cell = ControlText::blanked(text);
    if (!cell.contains(u',') && !cell.contains(u'"'))
        return cell;
    // For example, a"b becomes "a""b".
    return u'"' + cell.replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString line(const QStringList &fields)
{
    QStringList cells;
    cells.reserve(fields.size());
    for (const QString &text : fields)
        cells << field(text);
    return cells.join(u',') + QStringLiteral("\r\n");
}

} // namespace TidyText
