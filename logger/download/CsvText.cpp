/*
 * Builds the text of cells in the download's comma-separated file. Plain text and numbers pass
 * through; anything else goes through quoted(). Data rows get formulas whose references are built
 * from column letters.
 */
#include "logger/download/CsvText.h"

#include "logger/ControlText.h"
#include "logger/download/DataWords.h"

#include <QRegularExpression>
#include <cmath>

namespace CsvText {

QString quoted(const QString &text)
{
    QString cell = text;
    // Each "\r\n" pair becomes one blank before the remaining control characters are handled.
    cell.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // Checked before blanking, so a leading tab or carriage return still counts as formula-like.
    const bool formulaLike = !cell.isEmpty()
        && QStringLiteral("=+-@\t\r").contains(cell.front());
    cell = ControlText::blanked(cell);
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    // The apostrophe goes after the doubling and inside the quotes: =1+"x" becomes "'=1+""x""".
    if (formulaLike)
        cell.prepend(u'\'');
    return u'"' + cell + u'"';
}

QString cell(const QString &text)
{
    const bool plain = !text.contains(u',') && !text.contains(u'"') && !ControlText::contains(text);
    return plain && (text.isEmpty() || !QStringLiteral("=+-@").contains(text.front())) ? text : quoted(text);
}

QString number(const QString &text)
{
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    // The pattern takes "12", "12.", ".5" and "+1.5E-2" but not "1,5" or "inf". " 3.5 " comes out
    // as "3.5".
    const bool plain = plainNumber.match(trimmed).hasMatch() && std::isfinite(trimmed.toDouble());
    return plain ? trimmed : quoted(trimmed);
}

QString columnLetters(int column)
{
    QString letters;
    // Bijective base 26: 28 gives 'B', then n = 1 gives 'A', so "AB". Zero or less gives an empty
    // text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString engineeringFormula(int countColumn, int ownColumn, int row, int slopeRow)
{
    const QString own = columnLetters(ownColumn);
    // Only the row is pinned by the dollar sign. Count column 2, own column 28, row 20 and slope
    // row 5 give "=B20*AB$5+AB$6+AB$4".
    return QStringLiteral("=%1%2*%3$%4+%3$%5+%3$%6")
        .arg(columnLetters(countColumn))
        .arg(row)
        .arg(own)
        .arg(slopeRow)
        .arg(slopeRow + 1)
        .arg(slopeRow - 1);
}

QString engineeringCell(int count, int countColumn, int ownColumn, int row, int slopeRow)
{
    if (count == 0)
        return QStringLiteral("Low Clip");
    if (count >= DataWords::HighClip)
        return QStringLiteral("High Clip");
    return engineeringFormula(countColumn, ownColumn, row, slopeRow);
}

} // namespace CsvText
