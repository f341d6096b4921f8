#include "logger/download/RawText.h"

#include <algorithm>

namespace RawText {

namespace {
bool isControl(QChar c)
{
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
}
} // namespace

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isControl);
}

QString escaped(const QString &line)
{
    if (!hasControlCharacter(line))
        return line;
    QString text;
    text.reserve(line.size() + 16);
    for (QChar c : line) {
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (isControl(c))
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper().replace(u'X', u'x');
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
        const int code = i + 3 < line.size() && line[i + 1] == u'x' ? line.mid(i + 2, 2).toInt(&ok, 16) : -1;
        if (!ok || !isControl(QChar(code)))
            return std::nullopt;
        text += QChar(code);
        i += 3;
    }
    return text;
}

QString escapedLines(const QString &block)
{
    QStringList lines = block.split(QStringLiteral("\r\n"));
    for (QString &line : lines)
        line = escaped(line);
    return lines.join(QStringLiteral("\r\n"));
}

QString plain(const QString &text)
{
    QString result = text;
    std::replace_if(result.begin(), result.end(), isControl, u' ');
    return result;
}

} // namespace RawText
