// The operator's time zone: the stored GMT Delta when set, the PC's own zone
// (with its summer time) when never set.
#include "platform/GmtDelta.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"
#include "tests/support/ScopedTimeZone.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GmtDelta, ThePcsZoneUnlessTheOperatorSetOne)
{
    // The zone is pinned to Berlin for the whole test, so the unset case has a known answer: one
    // hour ahead of UTC in winter and two in summer.
    const ScopedTimeZone berlin("Europe/Berlin");
    QTemporaryDir scratch;
    SettingsStore store(scratch.filePath("settings.ini"));
    const QDateTime winter(QDate(2026, 12, 11), QTime(13, 44));
    const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));
    EXPECT_FALSE(GmtDelta::stored(StartupSettings(store)));
    // With nothing stored, hours is the PC's offset negated and in hours, so a winter moment gives
    // -1 and a summer moment gives -2. utcOffsetAt gives the offset in seconds with the opposite
    // sign: 3600 and 7200.
    EXPECT_EQ(GmtDelta::hours(StartupSettings(store), winter), -1);
    EXPECT_EQ(GmtDelta::hours(StartupSettings(store), summer), -2);
    EXPECT_EQ(GmtDelta::utcOffsetAt(StartupSettings(store), winter), 3600);
    EXPECT_EQ(GmtDelta::utcOffsetAt(StartupSettings(store), summer), 7200);

    StartupSettings(store).save(QStringLiteral("GMTDelta"), QStringLiteral("0"));
    // A stored "0" still counts as a setting. stored returns it, and the summer offset becomes
    // zero instead of falling back to the PC's two hours.
    EXPECT_EQ(GmtDelta::stored(StartupSettings(store)), 0);
    EXPECT_EQ(GmtDelta::hours(StartupSettings(store), summer), 0);
    EXPECT_EQ(GmtDelta::utcOffsetAt(StartupSettings(store), summer), 0);
    StartupSettings(store).save(QStringLiteral("GMTDelta"), QStringLiteral("-8"));
    // The sign flips between the stored delta and utcOffsetAt: a delta of -8 gives +28800 seconds.
    EXPECT_EQ(GmtDelta::utcOffsetAt(StartupSettings(store), winter), 8 * 3600);
    // Junk in the store is no setting.
    StartupSettings(store).save(QStringLiteral("GMTDelta"), QStringLiteral("east"));
    // Text that is not a number is ignored, so the winter result falls back to the PC's -1.
    EXPECT_EQ(GmtDelta::hours(StartupSettings(store), winter), -1);
}
