/*
 * Drives the two notes dialogs with QTest keystrokes and checks how their plain-text boxes handle
 * keys. The first test uses Shift+Return for a line break and Ctrl+Tab for a literal tab in the
 * Download Notes box. A bare Return then closes that dialog as accepted, keeping the typed text.
 * The second test checks that Return in the calibration-data notes box inserts a line break and
 * that a bare Tab moves focus out of the box.
 */
#include "calibration/frmCalDataNotes.h"
#include "console/frmDownloadNotes.h"
#include "tests/support/QStringPrinter.h"
#include "ui_frmCalDataNotes.h"
#include "ui_frmDownloadNotes.h"

#include <QTest>
#include <gtest/gtest.h>

// The notes boxes as typed into: Tab moves on, Ctrl+Tab types a tab; in the
// Download Notes window Enter is OK and Shift+Enter breaks the line.
TEST(NotesBoxKeys, EnterIsOkInTheDownloadNotes)
{
    frmDownloadNotes dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPlainTextEdit *box = dialog.ui().txtDownloadNotes;
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("first"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box, QStringLiteral("second"));
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialog.notes(), QStringLiteral("first\nsecond\tx"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(NotesBoxKeys, TabLeavesTheBox)
{
    frmCalDataNotes dialog;
    dialog.show();
    dialog.activateWindow();
    // The window is activated, not only exposed, because the focus checks below depend on it
    // holding keyboard focus; the test stops here if it never does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QPlainTextEdit *box = dialog.ui().txtCalDataNotes;
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("a"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(dialog.notes(), QStringLiteral("a\n")) << "Enter breaks the line where it is no OK";
}
