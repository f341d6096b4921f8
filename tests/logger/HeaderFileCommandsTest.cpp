/*
 * Drives the operator's save and load of the logger header through HeaderFileCommands against a
 * simulated logger. Each test first queues the file name the file dialog returns and the boxes it
 * expects, with their answers, then calls the command. It then checks the logger's header image,
 * the last box shown and the backup files in the data folder. A refused load must leave both the
 * header and the folder as they were, and an accepted load leaves the file's header in the logger
 * plus one new backup. The second fixture starts the logger while it is logging, to cover the
 * stop-logging question.
 */
#include "logger/HeaderFileCommands.h"
#include "logger/HeaderDataFile.h"
#include "sim/LoggerPresets.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TransportBench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString Confirm = QStringLiteral("LOAD HEADER FILE to logger memory");

// commands is a member, so it is constructed after all three bases and can be handed the
// connection and dialogs. Its folder and clock are lambdas over this, so each call reads the
// current folder() and loop time.
class HeaderFileCommandsTest : public ::testing::Test, public VirtualLoopOwner, public TransportBench
{
protected:
    explicit HeaderFileCommandsTest(LoggerPreset preset = LoggerPreset::Finished)
        : TransportBench(loop, LoggerPresets::build(preset, VirtualEventLoop().now()))
        , commands({connection, dialogs, [this] { return folder(); }, [this] { return loop.now(); }})
    {
        QDir().mkpath(folder());
        connect();
    }

    QString folder() const { return scratch.filePath(QStringLiteral("data")); }
    QString path(const char *name) const { return folder() + u'/' + QLatin1String(name); }
    QByteArray header() const { return logger.image().header; }
    QStringList backups() const
    {
        // Backups are recognised by the name ending " HEADER BACKUP.txt". The tests count them to
        // show that a load took exactly one backup and a refusal took none.
        return QDir(folder()).entryList({QStringLiteral("* HEADER BACKUP.txt")}, QDir::Files);
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The logger's whole header as a header data file, some records replaced
    // by the raw lines given.
    QByteArray wholeFile(const QMap<int, QByteArray> &replaced = {}) const
    {
        QByteArray text = "\"Logger Header Data\"\r\n";
        for (int address : HeaderDataFile::addresses()) {
            // Every record takes the 16 image bytes at its own address. Hex records write them as
            // 32 upper-case hex digits and text records write them as they stand. The address is
            // written as 4 upper-case hex digits, so 0x0E00 becomes "0E00".
            const QByteArray line = header().mid(address, 16);
            const QByteArray data = address < HeaderDataFile::HexLinesEnd ? line.toHex().toUpper() : line;
            // A replacement is taken as the whole raw line, quotes included, so tests can put in
            // lines that the writer would never produce.
            text += replaced.value(address, "\"" + QByteArray::number(address, 16).rightJustified(4, '0').toUpper()
                                                + "\",\"" + data + "\"") + "\r\n";
        }
        return text;
    }
    // Saves the logger's header as the operator does.
    void save(const char *name)
    {
        dialogs.expectFileName(path(name));
        dialogs.expect(QStringLiteral("Data Save Complete"));
        ASSERT_TRUE(commands.saveHeaderFile());
    }

    HeaderFileCommands commands;
};

} // namespace

// A header saved, spoiled in the logger and loaded again is the header it was.
TEST_F(HeaderFileCommandsTest, SaveThenLoadRestoresTheHeader)
{
    const QByteArray before = header();
    save("saved.txt");
    EXPECT_EQ(dialogs.fileDialogs().back().title, QStringLiteral("Save Settings to File"));
    EXPECT_TRUE(dialogs.fileDialogs().back().folder.endsWith(QStringLiteral(" HEADER DATA.txt")));
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("The Header Data has been saved to ") + path("saved.txt") + QStringLiteral("              ..."));
    const QByteArray file = readFile(path("saved.txt"));
    EXPECT_TRUE(file.startsWith("\"Logger Header Data\"\r\n\"0000\",\""));
    // 257 line endings: one for the marker line and one for each of the 256 records.
    EXPECT_EQ(file.count("\r\n"), 257);

    LoggerImage spoiled = logger.image();
    // One text record and four bytes of a hex record are changed, so the restore has to bring back
    // both kinds of record.
    spoiled.header.replace(0x0700, 16, "SPOILED LINE 700");
    spoiled.header.replace(0x0020, 4, QByteArray("\x12\x34\x56\x78", 4));
    logger.loadImage(spoiled);
    dialogs.expectFileName(path("saved.txt"));
    dialogs.expect(Confirm, Dialogs::Yes);
    dialogs.expect(QStringLiteral("Data Upload to Logger Complete"));
    ASSERT_TRUE(commands.loadHeaderFile());
    EXPECT_EQ(header(), before);
    ASSERT_EQ(backups().size(), 1);
    // The backup still holds the spoiled line, so it was taken from the logger before the load
    // overwrote it, and the completion box names it.
    EXPECT_TRUE(readFile(folder() + u'/' + backups()[0]).contains("SPOILED LINE 700"));
    EXPECT_TRUE(dialogs.shown().back().text.contains(backups()[0]));
}

// Files that are not whole header images, and the operator's No, write nothing.
TEST_F(HeaderFileCommandsTest, RefusalsWriteNothing)
{
    const QByteArray before = header();
    // The refusals below come at different stages: a wrong marker line, an address outside the
    // header, the operator's No at the confirmation, and a file that does not exist.
    writeFile(path("other.txt"), "\"Signal Conditioning Calibration Data\",\"\"\r\n\"0200\",\"0123456789012345\"\r\n");
    dialogs.expectFileName(path("other.txt"));
    dialogs.expect(QStringLiteral("Wrong Type of Data File"));
    EXPECT_FALSE(commands.loadHeaderFile());
    EXPECT_EQ(dialogs.shown().back().text, path("other.txt") + QStringLiteral(" is not a Logger Header  Data file."));

    writeFile(path("outside.txt"), "\"Logger Header Data\"\r\n\"0200\",\"0123456789012345\"\r\n\"1000\",\"0123456789012345\"\r\n");
    dialogs.expectFileName(path("outside.txt"));
    dialogs.expect(QStringLiteral("Header File Refused"));
    EXPECT_FALSE(commands.loadHeaderFile());

    writeFile(path("good.txt"), wholeFile({{0x0E00, "\"0E00\",\"0123456789012345\""}}));
    dialogs.expectFileName(path("good.txt"));
    dialogs.expect(Confirm, Dialogs::No);
    EXPECT_FALSE(commands.loadHeaderFile());
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("WARNING! THIS OPERATION WILL OVERWIRITE EXISTING HEADER MEMORY COMPLETELY!\r\n"
                             "All Calibration, serial numbering, and other setup data will be replaced!\r\n\r\n"
                             "Continue to Load New Header Data to Logger memory from ")
                  + path("good.txt") + u'?');

    dialogs.expectFileName(path("missing.txt"));
    dialogs.expect(QStringLiteral("Open Settings File"));
    EXPECT_FALSE(commands.loadHeaderFile());
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("File not found."));
    // After all four refusals the header is unchanged and no backup exists, so a load that does
    // not go ahead takes no backup.
    EXPECT_EQ(header(), before);
    EXPECT_TRUE(backups().isEmpty());
}

// A file that is not one whole header, or that would put a control
// character into the logger, is refused before the first write, with the
// line at fault named.
TEST_F(HeaderFileCommandsTest, PartialOversizedAndControlCharacterFilesAreRefusedWhole)
{
    const QByteArray before = header();
    const QByteArray whole = wholeFile();
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString title;
        QString says;
    } cases[] = {
        {"cut.txt", whole.left(whole.indexOf("\"0E00\"")), QStringLiteral("Header File Refused"),
         QStringLiteral("no record for header line 0E00")},
        {"long.txt", whole + QByteArray("\"\"\r\n").repeated(800), QStringLiteral("Header File Refused"),
         QStringLiteral("more than 1000 lines")},
        {"huge.txt", whole + QByteArray(1024 * 1024, ' '), QStringLiteral("Open Settings File"),
         QStringLiteral("larger than 1048576 bytes")},
        {"nul.txt", wholeFile({{0x0700, QByteArray("\"0700\",\"NUL \0 in line 700\"", 26)}}),
         QStringLiteral("Header File Refused"), QStringLiteral("Line 114 of the file (header line 0700) holds a control character")},
        {"esc.txt", wholeFile({{0x0E00, "\"0E00\",\"\x1B[2J escape 0E00\""}}), QStringLiteral("Header File Refused"),
         QStringLiteral("(header line 0E00) holds a control character")},
    };
    for (const auto &c : cases) {
        writeFile(path(c.name), c.bytes);
        dialogs.expectFileName(path(c.name));
        dialogs.expect(c.title);
        EXPECT_FALSE(commands.loadHeaderFile()) << c.name;
        EXPECT_TRUE(dialogs.shown().back().text.contains(c.says)) << dialogs.shown().back().text.toStdString();
    }
    EXPECT_EQ(header(), before);
    EXPECT_TRUE(backups().isEmpty());
}

// The serial number is the logger's text: it never leads a file out of the
// data folder nor onto another file, and a backup never replaces a file.
TEST_F(HeaderFileCommandsTest, BackupNamesStayInTheDataFolder)
{
    // Each serial holds a path separator, a parent-directory step, or characters that Windows does
    // not allow in file names. It is padded to 8 characters and put both into the logger's image
    // at 0208 and into the header copy that the commands read.
    for (const QByteArray serial : {QByteArray("../../et"), QByteArray("/srv/RVW"), QByteArray("C:\\x*?<")}) {
        // The logger holds it, and the header read took it.
        LoggerImage image = logger.image();
        image.header.replace(0x0208, 8, serial.leftJustified(8, ' '));
        logger.loadImage(image);
        connection.header.serialNumber = QString::fromLatin1(serial.leftJustified(8, ' '));
        const QByteArray file = wholeFile({{0x0E00, "\"0E00\",\"0123456789012345\""}});
        writeFile(path("one.txt"), file);
        // Both listings are taken before the loads, so new files can be counted in the data folder
        // and any file at all above it can be caught.
        const QStringList before = QDir(folder()).entryList(QDir::Files);
        const QStringList above = QDir(scratch.path()).entryList(QDir::Files);
        // The two loads fall in the same second, so a count of two new files shows that the second
        // backup did not replace the first.
        for (int round = 0; round < 2; ++round) {
            dialogs.expectFileName(path("one.txt"));
            dialogs.expect(Confirm, Dialogs::Yes);
            dialogs.expect(QStringLiteral("Data Upload to Logger Complete"));
            ASSERT_TRUE(commands.loadHeaderFile()) << serial.toStdString();
        }
        const QStringList after = QDir(folder()).entryList(QDir::Files);
        EXPECT_EQ(after.size(), before.size() + 2) << "two backups in the same second, two files";
        for (const QString &name : after)
            EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.')) << name.toStdString();
        EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), above) << "nothing above the data folder";
        // An empty file name cancels the save, which leaves the dialog's offered path to check:
        // its folder must be the data folder whatever the serial holds.
        dialogs.expectFileName(QString());
        EXPECT_FALSE(commands.saveHeaderFile());
        EXPECT_EQ(QFileInfo(dialogs.fileDialogs().back().folder).absolutePath(), QDir(folder()).absolutePath());
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
    }
}

// A 15-character record: Yes fixes it and every later one without asking;
// Cancel (asked before any write) leaves the logger untouched.
TEST_F(HeaderFileCommandsTest, WrongLengthsAreFixedOrCancelled)
{
    // 0E00 is one character short, 0E10 is one too long, and 0E20 is exactly 16, so two records
    // need fixing and one does not.
    writeFile(path("short.txt"), wholeFile({{0x0E00, "\"0E00\",\"012345678901234\""},
                                            {0x0E10, "\"0E10\",\"ABCDEFGHIJKLMNOPQ\""},
                                            {0x0E20, "\"0E20\",\"Notes line 0E20.\""}}));
    const QByteArray before = header();
    dialogs.expectFileName(path("short.txt"));
    dialogs.expect(Confirm, Dialogs::Yes);
    // The length question comes after the confirmation but before any write, so Cancel there still
    // leaves the header as it was.
    dialogs.expect(QStringLiteral("MsgLen error in cmdReaderHeaderFile"), Dialogs::Cancel);
    EXPECT_FALSE(commands.loadHeaderFile());
    EXPECT_EQ(dialogs.shown().back().text,
              QStringLiteral("staddr: 0E00\r\nstText: >012345678901234<\r\n"
                             "CANCEL to abort, YES to fix and continue, NO to Fix and check each error"));
    EXPECT_EQ(header(), before);

    dialogs.expectFileName(path("short.txt"));
    dialogs.expect(Confirm, Dialogs::Yes);
    // One Yes covers both bad records, since only one length box is queued. Afterwards 0E00 and
    // 0E10 hold the same 16 characters, none of them from 0E10's letters, while 0E20 is written as
    // given.
    dialogs.expect(QStringLiteral("MsgLen error in cmdReaderHeaderFile"), Dialogs::Yes);
    dialogs.expect(QStringLiteral("Data Upload to Logger Complete"));
    EXPECT_TRUE(commands.loadHeaderFile());
    EXPECT_EQ(header().mid(0x0E00, 16), QByteArray("0123456789012345"));
    EXPECT_EQ(header().mid(0x0E10, 16), QByteArray("0123456789012345"));
    EXPECT_EQ(header().mid(0x0E20, 16), QByteArray("Notes line 0E20."));
}

class HeaderFileWhileLogging : public HeaderFileCommandsTest
{
protected:
    HeaderFileWhileLogging() : HeaderFileCommandsTest(LoggerPreset::Logging) {}
};

// Loading into a logger that is logging asks to stop it first; Cancel writes nothing.
TEST_F(HeaderFileWhileLogging, LoadAsksToStopLoggingFirst)
{
    writeFile(path("one.txt"), wholeFile({{0x0E00, "\"0E00\",\"0123456789012345\""}}));
    const QByteArray before = header();
    dialogs.expectFileName(path("one.txt"));
    dialogs.expect(Confirm, Dialogs::Yes);
    // Cancel at the stop question writes nothing and leaves the logger logging; Ok stops the
    // logging, and the load then goes ahead.
    dialogs.expect(QStringLiteral("Stop Logging?"), Dialogs::Cancel);
    EXPECT_FALSE(commands.loadHeaderFile());
    EXPECT_EQ(header().mid(0x0E00, 16), before.mid(0x0E00, 16));
    EXPECT_TRUE(logger.isLogging());

    dialogs.expectFileName(path("one.txt"));
    dialogs.expect(Confirm, Dialogs::Yes);
    dialogs.expect(QStringLiteral("Stop Logging?"), Dialogs::Ok);
    dialogs.expect(QStringLiteral("Data Upload to Logger Complete"));
    EXPECT_TRUE(commands.loadHeaderFile());
    EXPECT_FALSE(logger.isLogging());
    EXPECT_EQ(header().mid(0x0E00, 16), QByteArray("0123456789012345"));
}
