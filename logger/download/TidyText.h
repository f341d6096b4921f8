#pragma once

#include <QString>
#include <QStringList>

// The lines of the tidy files: RFC 4180 with CR LF line ends, one line per
// record, a field in double quotes only when it holds a comma or a quote
// (quotes inside doubled). A control character a logger's text may hold
// (a line break, a NUL) is written as a blank; the metadata keeps the text
// exactly.
namespace TidyText {

QString field(const QString &text);
// The fields joined by commas, with the line end.
QString line(const QStringList &fields);

} // namespace TidyText
