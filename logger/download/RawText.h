#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Lines of the download's RAW file, which keeps the logger's replies exactly
// yet must stay one line per record. A header line whose data holds a
// control character (a NUL, a line feed, an escape) is written escaped: "\\"
// for a backslash and "\xHH" for the character. An escaped line is always
// longer than the reply it stands for, so a reader tells the two apart by
// length and checksum, and lines of other loggers stay as they always were.
namespace RawText {

// The line as written: unchanged unless it holds a control character.
QString escaped(const QString &line);
// The escaped line read back; nothing when it is no escaped form.
std::optional<QString> unescaped(const QString &line);
// The reply a RAW line stands for: read back when it is longer than a reply
// of replyLength characters, as only an escaped one is; otherwise as written.
QString reply(const QString &written, qsizetype replyLength);
// Each line of a block of lines ended by CR LF, escaped where it must be.
QString escapedLines(const QString &block);

} // namespace RawText
