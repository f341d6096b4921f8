/*
 * Tests how the header reader copes with bad or missing lines, using a HeaderBench built from the
 * finished logger preset. Each test changes the simulated logger's memory lines or faults, runs
 * subReadHeader, subReadHeaderNotes or subConfirmSN, and then checks three things: the text
 * written to the port, the decoded header fields, and the recorded state flags, events and
 * messages. The helpers build the image at the virtual loop's current time, cut a line with a
 * carriage return, and form the expected text-write command. Several checks depend on the reader's
 * fixed order of line reads: whether a later line's read command ("c" plus its address) appears
 * shows whether the read went on or stopped.
 */
#include "tests/logger/HeaderBench.h"

#include "wire/WireFormats.h"
#include "sim/LoggerPresets.h"

#include <gtest/gtest.h>

namespace {

// Title the scripted dialogs must match; the ConfirmSN test queues one expectation with it for
// each answer.
const QString ConfirmTitle = QStringLiteral("Confirm Serial Number");

LoggerImage finished()
{
    // A fresh VirtualEventLoop supplies the time, so every bench starts from the same preset
    // contents stamped at that loop's start.
    return LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now());
}

// A carriage return inside a text line cuts every reply to it short, so the
// line can never be read.
QString unreadable(const QString &line)
{
    // The length is kept: the character at index 5 is replaced by '\r', so "ABCDEFG" becomes
    // "ABCDE\rG".
    return line.left(5) + '\r' + line.mid(6);
}

// Expected text write, with no read-back command after it: textWrite("0760", t) gives "d0760#" + t
// + the checksum of "0760#" + t + "|".
QString textWrite(const QString &address, const QString &text)
{
    const QString body = address + "#" + text;
    return "d" + body + fnChecksum(body) + "|";
}

} // namespace

// A due-date line whose digits are x's is repaired with zeros on the logger, while a line that is
// blank apart from its trailing x's is left alone and read as the default date.
TEST(HeaderRepair, DueDateLeftAsXIsWrittenBackAndABlankOneShowsTheDefault)
{
    HeaderBench bench(finished());
    bench.setLine(0x0760, "40123.xxxxxxAB12");
    bench.setLine(0x0860, QString(12, ' ') + "xxxx");
    bench.reader.subReadHeader();

    EXPECT_TRUE(bench.port.writtenText().contains(textWrite("0760", "40123.000000AB12")));
    // Exactly one "d0" write shows that only 0760 was written; the blank 0860 line got no
    // write-back.
    EXPECT_EQ(bench.port.writtenText().count("d0"), 1);
    EXPECT_EQ(bench.lineAt(0x0760), "40123.000000AB12");
    EXPECT_EQ(bench.header.channel[1].calDue, "2009/11/06");
    EXPECT_EQ(bench.header.channel[2].calDue, "2010/01/01");
    EXPECT_EQ(bench.lineAt(0x0860), QString(12, ' ') + "xxxx");
    EXPECT_TRUE(bench.header.headerValid);
}

// Each case makes one optional calibration line of channel 0 unreadable and expects the field read
// as zero, with the read going on to channel 1.
TEST(HeaderRepair, AFailedOptionalLineReadsZeroAndTheNextChannelFollows)
{
    const struct
    {
        int address;
        // Pointer to the member of channel 0 that the failed line feeds; it is read through .*
        // below.
        CalValue ChannelCalRecord::*field;
        const char *notAsked; // the channel's line after it, not read
    } cases[] = {
        {0x06E0, &ChannelCalRecord::scOutputAt0, "c06F0"},
        {0x06F0, &ChannelCalRecord::scOutputAt100, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        HeaderBench bench(finished());
        // Only this line is cut; all other lines keep the preset's contents.
        bench.setLine(c.address, unreadable(bench.lineAt(c.address)));
        bench.reader.subReadHeader();

        const QString wire = bench.port.writtenText();
        EXPECT_EQ((bench.header.channel[0].*c.field).text, "0");
        EXPECT_EQ((bench.header.channel[0].*c.field).value, 0.0f);
        // For 06E0 the next line, 06F0, must not be asked for; 06F0 has no such line, so nullptr
        // skips this check.
        if (c.notAsked)
            EXPECT_FALSE(wire.contains(c.notAsked));
        // Channel 1's first line, 0700, is still asked for, and its location "PIPE" is decoded, so
        // the reader moved on after the failure.
        EXPECT_TRUE(wire.contains("c0700"));
        EXPECT_EQ(bench.header.channel[1].location, "PIPE");
        EXPECT_TRUE(bench.header.headerValid);
        EXPECT_FALSE(bench.state.commAbort);
        // No connectionCheck event means an optional line's failure does not send the link to its
        // line check.
        EXPECT_FALSE(bench.events.contains("connectionCheck"));
    }
}

// A required line (0410) that fails ends the read at once and leaves the header fields as they
// were.
TEST(HeaderRepair, AFailedLineStopsTheReadAndKeepsThePreviousHeader)
{
    HeaderBench bench(finished());
    bench.setLine(0x0410, unreadable(bench.lineAt(0x0410)));
    // Values seeded before the read, so the test can show that the failed read leaves them in
    // place and only clears headerValid.
    bench.header.modelVersion = "previous";
    bench.header.scanPeriod = 5;
    bench.header.headerText = "old text";
    bench.header.headerValid = true;
    bench.reader.subReadHeader();

    // 0420 follows 0410; since it is never asked for, the read stopped at the failing line.
    EXPECT_FALSE(bench.port.writtenText().contains("c0420"));
    EXPECT_EQ(bench.header.modelVersion, "previous");
    EXPECT_EQ(bench.header.scanPeriod, 5u);
    EXPECT_EQ(bench.header.headerText, "old text");
    EXPECT_FALSE(bench.header.headerValid);
    EXPECT_FALSE(bench.state.commAbort);
    // Progress is still 0, since no line counted as read.
    EXPECT_EQ(bench.lastProgress, 0.0);
    // The download file block is not rebuilt; the link looks at the line again.
    EXPECT_EQ(bench.events, QStringList({"monitorFrame", "autoBaud", "connectionCheck"}));
    EXPECT_EQ(bench.messages, QStringList({"Downloading Logger Header Data"}));
}

// A download-file line that cannot be read is blanked on the logger with 16 spaces and then read
// again, after which the header is valid.
TEST(HeaderRepair, AnUnreadableDownloadFileLineIsBlankedAndReadAgain)
{
    HeaderBench bench(finished());
    bench.setLine(0x0560, unreadable(QString(16, 'x')));
    bench.reader.subReadHeader();

    EXPECT_TRUE(bench.port.writtenText().contains(textWrite("0560", QString(16, ' '))));
    // The 16 blanks read back from 0560 form the last 16 characters of the 32-character field.
    EXPECT_EQ(bench.header.lastDownloadFile, QString(16, 'x') + QString(16, ' '));
    EXPECT_TRUE(bench.header.headerValid);
    // 0DF0 was asked for, so the read ran on to its last line after the repair.
    EXPECT_TRUE(bench.port.writtenText().contains("c0DF0"));
}

// The logger falls silent just as the download-file line is to be repaired; the blanking write
// fails and the read ends as invalid.
TEST(HeaderRepair, ALoggerThatStopsAnsweringAtTheDownloadFileLineEndsTheRead)
{
    HeaderBench bench(finished());
    // Silence once 0550 has been read: 22 lines in.
    QObject::connect(&bench.reader, &HeaderReader::progressChanged, [&bench](double value, int) {
        // progressChanged reports the count of lines read, so the silence fault is set the moment
        // that count reaches 22.
        if (value == 22.0)
            bench.logger.faults().silenceAfterLines(0);
    });
    bench.reader.subReadHeader();

    EXPECT_FALSE(bench.header.headerValid);
    EXPECT_TRUE(bench.events.contains("connectionCheck"));
    // One blanking write was tried and no line was asked for after it.
    const QString afterLine0550 = bench.port.writtenText().section("c0550|", 1);
    // A 'd' shows that a blanking write was attempted.
    EXPECT_TRUE(afterLine0550.contains('d'));
    // Nothing after that first write contains a 'c', so no read command followed it.
    EXPECT_FALSE(afterLine0550.section('d', 1).contains('c'));
    EXPECT_FALSE(bench.port.writtenText().contains("c0600"));
}

// The logger drops every write to 0560, so the blanked line stays unreadable and the reader must
// give up instead of looping.
TEST(HeaderRepair, ADownloadFileLineThatKeepsFailingIsGivenUp)
{
    HeaderBench bench(finished());
    bench.setLine(0x0560, unreadable(QString(16, 'x')));
    // Writes to 0560 are dropped by the simulated logger, so the x's with the carriage return
    // remain after the blanking write.
    bench.logger.faults().forgetHeaderWrites(0x0560);
    bench.reader.subReadHeader();

    EXPECT_FALSE(bench.header.headerValid);
    EXPECT_TRUE(bench.events.contains("connectionCheck"));
    // The blanks never stay, so the line cannot be read back: one try only.
    EXPECT_EQ(bench.port.writtenText().count("d0560"), 1);
    EXPECT_FALSE(bench.port.writtenText().contains("c0600"));
}

// A page that was never written keeps the notes shown; a note that fills
// the page has no room for its end mark and is read whole.
TEST(HeaderNotes, DecodesThePageAndKeepsNotesOfAnUnwrittenPage)
{
    HeaderBench bench(finished());
    // "@@" decodes to CR LF and "^" ends the notes, so "EF" after it is dropped: the notes become
    // "AB\r\nCD".
    bench.setLine(0x0E00, "AB@@CD^EF");
    bench.reader.subReadHeaderNotes();
    EXPECT_EQ(bench.header.notes, "AB\r\nCD");
    EXPECT_EQ(bench.notesShown, QStringList({"AB\r\nCD"}));

    // All 16 lines from 0E00 to 0EF0 filled with x's make the unwritten page; the notes and the
    // single shown entry stay as before.
    for (int line = 0; line < 16; ++line)
        bench.setLine(0x0E00 + 16 * line, "xxxxxxxxxxxxxxxx");
    bench.reader.subReadHeaderNotes();
    EXPECT_EQ(bench.header.notes, "AB\r\nCD");
    EXPECT_EQ(bench.notesShown.size(), 1);

    for (int line = 0; line < 16; ++line)
        bench.setLine(0x0E00 + 16 * line, "no end mark here");
    bench.reader.subReadHeaderNotes();
    EXPECT_EQ(bench.header.notes, QString("no end mark here").repeated(16));
}

// When a notes line fails, the field shows an error naming the address, the stored notes stay as
// they were and reading stops there.
TEST(HeaderNotes, AFailedNotesLineIsReportedInTheNotesField)
{
    HeaderBench bench(finished());
    bench.header.notes = "before";
    bench.setLine(0x0E50, unreadable("x@@y^"));
    bench.reader.subReadHeaderNotes();
    EXPECT_EQ(bench.notesShown, QStringList({"Error during read at memory location 0E50."}));
    EXPECT_EQ(bench.header.notes, "before");
    EXPECT_FALSE(bench.state.commAbort);
    // 0E60 follows 0E50; because it is never asked for, notes reading stopped at the failure.
    EXPECT_FALSE(bench.port.writtenText().contains("c0E60"));
}

// Model and serial set to match the connected logger's, as shown in the second line of the box
// text below, so no box appears.
TEST(ConfirmSN, TheSameLoggerGoesOnWithoutAsking)
{
    HeaderBench bench(finished());
    bench.header.modelVersion = "T410-8MC";
    bench.header.serialNumber = "00041002";
    bench.reader.subConfirmSN();
    EXPECT_TRUE(bench.dialogs.shown().empty());
    EXPECT_FALSE(bench.state.commAbort);
}

// Memory holds another logger's model and serial; each case scripts the answers and checks whether
// commAbort ends set.
TEST(ConfirmSN, AnotherLoggerAsksAbortRetryIgnore)
{
    const struct
    {
        std::vector<int> answers;
        bool abort;
    } cases[] = {
        {{Dialogs::Abort}, true},
        {{Dialogs::Ignore}, false},
        {{Dialogs::Retry, Dialogs::Abort}, true},
        {{Dialogs::Retry, Dialogs::Retry, Dialogs::Ignore}, false},
    };
    for (const auto &c : cases) {
        HeaderBench bench(finished());
        bench.header.modelVersion = "T410-4UA";
        bench.header.serialNumber = "00041003";
        // commAbort starts true, so the Ignore cases show the confirmation clearing it and the
        // Abort cases show it set.
        bench.state.commAbort = true;
        for (int answer : c.answers)
            bench.dialogs.expect(ConfirmTitle, answer);
        bench.reader.subConfirmSN();

        ASSERT_EQ(bench.dialogs.shown().size(), c.answers.size());
        EXPECT_EQ(bench.dialogs.pendingExpectations(), 0);
        EXPECT_EQ(bench.state.commAbort, c.abort);
        // 0200 is read once for each box shown, so every Retry means another read and another box.
        EXPECT_EQ(bench.port.writtenText().count("c0200"), int(c.answers.size()));
        const ScriptedDialogs::Box &box = bench.dialogs.shown().front();
        EXPECT_EQ(box.buttons, Dialogs::AbortRetryIgnore);
        // The box names the logger whose data is in memory first, then the connected logger.
        EXPECT_EQ(box.text,
                  "Data in memory is for Logger:  Model T410-4UA,  Serial No.: 00041003\r\n"
                  "       The connected Logger is:  Model T410-8MC,  Serial No.: 00041002\r\n"
                  "ABORT   to return and reload the correct logger information."
                  "IGNORE to continue using incorrect logger information.");
    }
}
