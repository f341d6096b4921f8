#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The two zones a download's times could be stated in: the one the logger
// was initialized with, and the PC's for the test's start. A logger set up
// by a program that wrote no zone of its own keeps "+00" whatever the PC's
// zone was, so only when the two agree is the offset known; otherwise the
// analysis files state none and say why.
struct TestZones
{
    // Seconds ahead of UTC.
    std::optional<int> logger;
    std::optional<int> pc;

    static TestZones of(const QString &initTimeZone, std::optional<int> pcUtcOffsetSeconds);

    bool agree() const { return logger && pc && *logger == *pc; }
    // The offset the times are stated with: the logger's, unless the PC's
    // zone is known and differs from it.
    std::optional<int> stated() const;
    // "+01:00", or an empty text when unknown.
    static QString text(std::optional<int> seconds);
    // "+01:00" or "-05:30" back to seconds; empty for anything else.
    static std::optional<int> parse(const QString &text);
    // For the metadata: both offsets, whether they agree, the one stated and why.
    QJsonObject json(const QString &initTimeZone, int downloadHours) const;
};
