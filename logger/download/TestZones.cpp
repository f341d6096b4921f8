/*
 * Works out which UTC offset a download's times may be stated with, from the logger's
 * initialization zone text and the PC's offset at the test's start. stated() and json() both turn
 * on whether the two offsets agree. text() and parse() convert between seconds and the signed
 * hours-and-minutes text.
 */
#include "logger/download/TestZones.h"

#include "logger/download/FixedOffsetTime.h"

#include <QRegularExpression>

namespace {

// An unknown offset becomes JSON null, so the metadata keeps each key even when its offset is not
// known.
QJsonValue textOrNull(std::optional<int> seconds)
{
    return seconds ? QJsonValue(FixedOffsetTime::offsetText(*seconds)) : QJsonValue();
}

} // namespace

TestZones TestZones::of(const QString &initTimeZone, std::optional<int> pcUtcOffsetSeconds)
{
    return TestZones{FixedOffsetTime::utcOffsetSeconds(initTimeZone), pcUtcOffsetSeconds};
}

std::optional<int> TestZones::stated() const
{
    // Only a known PC offset that differs overrides the logger's. With the PC's unknown, the
    // logger's offset stands on its own, and it may itself be empty.
    if (pc && logger && *pc != *logger)
        return std::nullopt;
    return logger;
}

QString TestZones::text(std::optional<int> seconds)
{
    return seconds ? FixedOffsetTime::offsetText(*seconds) : QString();
}

std::optional<int> TestZones::parse(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(2).toInt();
    const int minutes = m.captured(3).toInt();
    // "+15:00" and "+05:60" give no offset; "-05:30" gives -(5 × 3600 + 30 × 60) = -19800.
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    return m.captured(1) == u"-" ? -seconds : seconds;
}

QJsonObject TestZones::json(const QString &initTimeZone, int downloadHours) const
{
    QString note;
    // A known logger offset with an unknown PC offset gets no note.
    if (logger && pc && !agree())
        note = QStringLiteral("The logger's zone (%1) and the PC's zone at the test's start (%2) differ, so "
                              "which one the logger's clock kept cannot be known: times are written as the "
                              "logger's clock read them, without an offset.")
                   .arg(text(logger), text(pc));
    else if (!logger)
        note = QStringLiteral("The logger's zone cannot be read: times are written without an offset.");
    return QJsonObject{
        {"initialization", initTimeZone},
        {"download", downloadHours},
        {"logger", textOrNull(logger)},
        {"pc", textOrNull(pc)},
        {"agree", agree()},
        {"utcOffset", textOrNull(stated())},
        {"note", note.isEmpty() ? QJsonValue() : QJsonValue(note)},
    };
}
