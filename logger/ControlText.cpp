/*
 * Finds and blanks control characters: C0 codes other than tab, and DEL. contains and blanked both
 * test each character through isControl.
 */
#include "logger/ControlText.h"

#include <algorithm>

namespace ControlText {

bool isControl(QChar c)
{
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
}

bool contains(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isControl);
}

QString blanked(const QString &text)
{
    QString result = text;
    std::replace_if(result.begin(), result.end(), isControl, u' ');
    return result;
}

} // namespace ControlText
