/*
 * Reads and writes comma-separated quoted records. lines decodes file bytes into text lines, items
 * splits one line into values with lenient quote handling, and quoted writes a value back.
 * controlCharacterLine runs items over every line to find values that must not reach a logger.
 */
#include "logger/QuotedRecords.h"

#include "logger/ControlText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

QString QuotedRecords::quoted(const QString &text)
{
    QString doubled = text;
    // Example: the text a"b is written as "a""b".
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QStringList QuotedRecords::lines(const QByteArray &bytes, int maxLines, Encoding encoding)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = encoding == Encoding::Latin1 ? QString::fromLatin1(bytes) : QString(utf8.decode(bytes));
    // Read as Latin-1, a UTF-8 byte-order mark shows up as these three characters and is removed.
    // Otherwise, invalid UTF-8 makes the whole file fall back to Latin-1.
    if (encoding == Encoding::Latin1 && text.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
        text.remove(0, 3);
    else if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression endings(QStringLiteral("\r\n|\r|\n"));
    QStringList result = text.split(endings);
    // Lines past maxLines are dropped without notice. A trailing line ending yields one final
    // empty line.
    if (result.size() > maxLines)
        result.resize(maxLines);
    return result;
}

// Items are separated by commas outside quotes. Inside quotes "" is one
// quote; a lone quote that does not close the item (a file written by an
// older program that did not double them) is kept as a character.
QStringList QuotedRecords::items(const QString &line)
{
    QStringList result;
    QString item;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c != u'"') {
                item += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                item += c;
                ++i;
            } else if (i + 1 == line.size() || line.at(i + 1) == u',') {
                // A quote closes the item only before a comma or at the end of the line. In "a"b"
                // the middle quote is kept, and the item reads a"b.
                inQuotes = false;
            } else {
                item += c;
            }
        } else if (c == u',') {
            // A quoted item keeps its spaces; an unquoted item is trimmed.
            result << (wasQuoted ? item : item.trimmed());
            item.clear();
            wasQuoted = false;
        } else if (c == u'"' && item.trimmed().isEmpty() && !wasQuoted) {
            // A quote opens a quoted item only when nothing but spaces precede it in the item, and
            // those spaces are discarded.
            item.clear();
            inQuotes = true;
            wasQuoted = true;
        } else {
            item += c;
        }
    }
    result << (wasQuoted ? item : item.trimmed());
    return result;
}


int QuotedRecords::controlCharacterLine(const QStringList &lines)
{
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QStringList values = items(lines[n]);
        if (std::any_of(values.cbegin(), values.cend(), ControlText::contains))
            return int(n + 1);
    }
    // Numbers are 1-based, so 0 can mean that no line holds a control character.
    return 0;
}
