#pragma once

#include <QChar>
#include <QString>

// Control characters in text from a logger or a file: C0 characters other
// than tab, and DEL. They break the lines of every text file the program
// writes and reads back (a NUL, a line feed, a carriage return), so files
// coming in are refused when they carry one, and texts the logger already
// holds have them made blanks where a file cannot keep them.
namespace ControlText {

bool isControl(QChar c);
bool contains(const QString &text);
// The text with every control character made a blank.
QString blanked(const QString &text);

} // namespace ControlText
