/*
 * Converts between a logger reply and the single line the RAW file stores for it. escaped and
 * unescaped undo each other for lines that hold a control character, and reply picks between them
 * by length alone.
 */
#include "logger/download/RawText.h"

#include "logger/ControlText.h"

namespace RawText {

using ControlText::isControl;

QString escaped(const QString &line)
{
    // A line without control characters is returned as is, so its backslashes are doubled only
    // when it also holds a control character. A NUL, for example, becomes "\x00".
    if (!ControlText::contains(line))
        return line;
    QString text;
    text.reserve(line.size() + 16);
    for (QChar c : line) {
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (isControl(c))
            text += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            text += c;
    }
    return text;
}

std::optional<QString> unescaped(const QString &line)
{
    QString text;
    text.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\\') {
            text += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == u'\\') {
            text += u'\\';
            ++i;
            continue;
        }
        bool ok = false;
        // i + 3 < size makes sure both hex digits are there. A lone backslash, a short "\x",
        // digits that are not hex, or a code that is not a control character make the whole line
        // no escaped form.
        const int code = i + 3 < line.size() && line[i + 1] == u'x' ? line.mid(i + 2, 2).toInt(&ok, 16) : -1;
        if (!ok || !isControl(QChar(code)))
            return std::nullopt;
        text += QChar(code);
        i += 3;
    }
    return text;
}

QString reply(const QString &written, qsizetype replyLength)
{
    // If a line is too long but no escaped form, it comes back as written, so the length check
    // that follows rejects it.
    return written.size() > replyLength ? unescaped(written).value_or(written) : written;
}

QString escapedLines(const QString &block)
{
    QStringList lines = block.split(QStringLiteral("\r\n"));
    for (QString &line : lines)
        line = escaped(line);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace RawText
