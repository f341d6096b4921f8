/*
 * Converts between the texts of calibration boxes and numbers and dates. Parsing first strips
 * comma grouping, then reads either the longest leading number through HeaderDecoder or the whole
 * text strictly; toFloat keeps values inside the float range before they are written. Printing
 * gives general text with 7 or 15 significant digits, a fixed five-decimal exponent picture, and
 * day numbers; due dates parse from "yyyy/mm/dd" or "yyyy-mm-dd".
 */
#include "calibration/CalNumbers.h"

#include "logger/HeaderDecoder.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

// The grids show figures with thousands grouped ("1,527.25"), as the
// operator may type them: the commas between whole groups of three go.
QString CalNumbers::withoutGrouping(const QString &text)
{
    // Only a leading run of groups is changed: "1,527.25" matches, "1,52" and "12,3456" do not,
    // and the lookahead refuses a run followed by another digit or comma, as in "1,527,25".
    static const QRegularExpression grouped(QStringLiteral("^(\\s*[+-]?)([0-9]{1,3}(?:,[0-9]{3})+)(?![0-9,])"));
    const QRegularExpressionMatch m = grouped.match(text);
    if (!m.hasMatch())
        return text;
    // The blanks and sign are kept and everything after the run follows unchanged.
    return m.captured(1) + m.captured(2).remove(u',') + text.mid(m.capturedEnd(2));
}

double CalNumbers::value(const QString &text)
{
    return HeaderDecoder::numericValue(withoutGrouping(text));
}

std::optional<double> CalNumbers::strictValue(const QString &text)
{
    // Accepts "5", "5.", ".5" or "-1.2e3" with surrounding blanks; refuses an empty text, a lone
    // point and "1.2.3".
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\s*$"));
    const QString plain = withoutGrouping(text);
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    const double result = plain.trimmed().toDouble();
    // A text that matched but does not give a finite value is refused too.
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<float> CalNumbers::toFloat(double value)
{
    // A value like 1e39 lies beyond float's largest value, about 3.4e38, and gives nothing.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(value);
}

namespace {

QString general(double value, int digits)
{
    // Zero first, as log10 of zero is minus infinity.
    if (value == 0.0)
        return QStringLiteral("0");
    // The power of ten of the leading digit: 0.000123 gives -4 and 1234567 gives 6.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    QString text;
    // With 7 digits, 0.000001 (exponent -6) and 12345678 (exponent 7) take exponent form, while
    // 1234567 does not.
    if (exponent < -5 || exponent >= digits) {
        // 1.5e-7 prints as "1.500000E-07" and its mantissa is cut to "1.5", giving "1.5E-07".
        text = QString::number(value, 'E', digits - 1);
        // Trailing zeros of the mantissa go, and the exponent keeps two digits.
        const qsizetype e = text.indexOf(QLatin1Char('E'));
        QString mantissa = text.left(e);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        text = mantissa + text.mid(e);
    } else {
        text = QString::number(value, 'g', digits);
    }
    return text;
}

} // namespace

QString CalNumbers::generalText(float value)
{
    return general(double(value), 7);
}

QString CalNumbers::generalText(double value)
{
    return general(value, 15);
}

QString CalNumbers::scientificPicture(double value)
{
    // Qt writes at least two exponent digits, as the picture does.
    return QString::number(value, 'E', 5);
}

std::optional<QDate> CalNumbers::dueDate(const QString &text)
{
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})\\s*$"));
    const QRegularExpressionMatch match = date.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // QDate rejects month 13 or day 31 of a 30-day month, so such a match still gives nothing.
    const QDate result(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QString CalNumbers::defaultDueDate(const QDate &today)
{
    return today.addDays(2).toString(QStringLiteral("yyyy/MM/dd"));
}

std::optional<QString> CalNumbers::dayNumberText(const QDate &date)
{
    // The day number may not be below zero or beyond five digits.
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    if (!date.isValid() || days < 0 || days > 99999)
        return std::nullopt;
    // Padded to five digits: day 9999 prints as "09999.".
    return QStringLiteral("%1.").arg(days, 5, 10, QLatin1Char('0'));
}
