/*
 * Runs the two commands that move a whole header between the logger and a file. saveHeaderFile
 * confirms the logger, proposes a path through HeaderBackup, reads every line and writes the file.
 * loadHeaderFile reads and parses the chosen file, refuses it with a stated reason, and asks for
 * confirmation and for fixes of wrong-length records. Only then does it check that the logger is
 * confirmed and stopped, keep a backup of the current header and write the records through
 * HeaderLineWriter. m_backup shares the connection, dialogs, folder and clock of Parts.
 */
#include "logger/HeaderFileCommands.h"

#include "wire/WireFormats.h"
#include "logger/HeaderLineWriter.h"
#include "logger/LoggerConnection.h"
#include "logger/LoggingStop.h"
#include "logger/WholeFile.h"
#include "platform/Dialogs.h"

#include <QDir>

const QString HeaderFileCommands::Filter = QStringLiteral("TXT Files (*.txt)");

namespace {
const QString CrLf = QStringLiteral("\r\n");
// A whole header file is about 12 KB; anything far larger is not one.
constexpr qint64 MaxFileBytes = 1024 * 1024;
} // namespace

// The backup helper is built from the same connection, dialogs, folder and clock, so saves and
// backups name files the same way.
HeaderFileCommands::HeaderFileCommands(const Parts &parts)
    : m_p(parts), m_backup({parts.connection, parts.dialogs, parts.dataFolder, parts.now})
{
}

bool HeaderFileCommands::saveHeaderFile()
{
    // Checked before the save dialog, so no path is asked for when no logger is confirmed.
    if (!m_p.connection.confirmedLogger())
        return false;
    const QString path = m_p.dialogs.getSaveFileName(
        QStringLiteral("Save Settings to File"), m_backup.proposedPath(QStringLiteral("HEADER DATA")),
        Filter);
    if (path.isEmpty())
        return false;
    const std::optional<QList<HeaderDataFile::Record>> records = m_backup.readWholeHeader();
    // Written in the default Replace mode, unlike keep(), which uses NewOnly.
    if (!records || !m_backup.writeFile(path, *records))
        return false;
    m_p.dialogs.Message_Box(QStringLiteral("The Header Data has been saved to ") + path + QStringLiteral("              ..."),
                            Dialogs::OkOnly, QStringLiteral("Data Save Complete"));
    return true;
}

std::optional<QByteArray> HeaderFileCommands::readFile(const QString &path)
{
    QString error;
    const std::optional<QByteArray> bytes = WholeFile::read(path, MaxFileBytes, &error);
    if (!bytes)
        m_p.dialogs.Message_Box(error, Dialogs::OkOnly, QStringLiteral("Open Settings File"));
    return bytes;
}

bool HeaderFileCommands::refused(const QString &path, const HeaderDataFile::Parsed &parsed)
{
    using P = HeaderDataFile::Problem;
    // Each refusal shows exactly one box and returns true; a wrong marker gets its own title and
    // text.
    if (parsed.problem == P::None)
        return false;
    if (parsed.problem == P::WrongMarker) {
        m_p.dialogs.Message_Box(path + QStringLiteral(" is not a Logger Header  Data file."),
                                int(Dialogs::OkOnly) | Dialogs::Critical, QStringLiteral("Wrong Type of Data File"));
        return true;
    }
    QString why;
    switch (parsed.problem) {
    case P::NoRecords:
        why = QStringLiteral("It holds no header lines.");
        break;
    case P::DuplicateAddress:
        why = QStringLiteral("Line %1 appears twice.").arg(parsed.badAddress);
        break;
    case P::NotHexDigits:
        why = QStringLiteral("Line %1 is not 32 hexadecimal digits.").arg(parsed.badAddress);
        break;
    case P::Incomplete:
        why = QStringLiteral("It has no record for header line %1: the file is cut short or not a whole header.")
                  .arg(parsed.badAddress);
        break;
    case P::TooManyLines:
        why = QStringLiteral("It holds more than %1 lines, more than any whole header.").arg(HeaderDataFile::MaxLines);
        break;
    case P::ControlCharacter:
        why = QStringLiteral("Line %1 of the file (header line %2) holds a control character, which a logger's "
                             "header must not carry.")
                  .arg(parsed.badLine)
                  .arg(parsed.badAddress);
        break;
    // Reached by BadAddress and by any problem not listed above.
    default:
        why = QStringLiteral("\"%1\" is not a header line address.").arg(parsed.badAddress);
    }
    m_p.dialogs.Message_Box(path + CrLf + why + CrLf + QStringLiteral("Nothing was written to the logger."),
                            int(Dialogs::OkOnly) | Dialogs::Critical, QStringLiteral("Header File Refused"));
    return true;
}

bool HeaderFileCommands::loadHeaderFile()
{
    const QString path = m_p.dialogs.getOpenFileName(QStringLiteral("Open Settings File"), m_p.dataFolder(), Filter);
    if (path.isEmpty())
        return false;
    // Reading, parsing and refusal all come before the overwrite warning, so a file that cannot
    // load never reaches that question.
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return false;
    const HeaderDataFile::Parsed parsed = HeaderDataFile::parse(*bytes);
    if (refused(path, parsed))
        return false;
    // DefaultButton2 makes No the default answer.
    if (m_p.dialogs.Message_Box(
            QStringLiteral("WARNING! THIS OPERATION WILL OVERWIRITE EXISTING HEADER MEMORY COMPLETELY!") + CrLf
                + QStringLiteral("All Calibration, serial numbering, and other setup data will be replaced!") + CrLf
                + CrLf + QStringLiteral("Continue to Load New Header Data to Logger memory from ") + path + u'?',
            int(Dialogs::YesNo) | Dialogs::Exclamation | Dialogs::DefaultButton2,
            QStringLiteral("LOAD HEADER FILE to logger memory"))
        != Dialogs::Yes)
        return false;
    // A copy, so that the fixes below do not change parsed.
    QList<HeaderDataFile::Record> records = parsed.records;
    // Every question is asked before the first line is written, so Cancel
    // leaves the logger as it was.
    bool fixAll = false;
    for (HeaderDataFile::Record &record : records) {
        if (HeaderDataFile::check(record) != HeaderDataFile::Check::BadLength)
            continue;
        // Cancel returns with nothing written. Yes fixes this record and every later one without
        // asking. No fixes this one and asks again at the next bad record.
        if (!fixAll) {
            const int answer = m_p.dialogs.Message_Box(
                QStringLiteral("staddr: ") + fnHex4(record.address) + CrLf + QStringLiteral("stText: >") + record.text
                    + u'<' + CrLf + QStringLiteral("CANCEL to abort, YES to fix and continue, NO to Fix and check each error"),
                Dialogs::YesNoCancel, QStringLiteral("MsgLen error in cmdReaderHeaderFile"));
            if (answer == Dialogs::Cancel)
                return false;
            fixAll = answer == Dialogs::Yes;
        }
        // Every wrong-length record is replaced whichever of Yes or No was given.
        record.text = HeaderDataFile::fixedText();
    }
    // The logger is confirmed and stopped only after every question, just before writing.
    if (!m_p.connection.confirmedLogger()
        || !LoggingStop::stopped(m_p.connection, m_p.dialogs, QStringLiteral("Loading a header file")))
        return false;
    // The backup is made before any write; if it fails, nothing is written.
    const std::optional<QString> backup = m_backup.keep();
    return backup && writeRecords(records, *backup);
}

bool HeaderFileCommands::writeRecords(QList<HeaderDataFile::Record> records, const QString &backup)
{
    LoggerConnection &c = m_p.connection;
    HeaderLineWriter writer(c.transport, c.state);
    // Clears any earlier gave-up or interrupted state, so this load starts fresh.
    writer.begin();
    for (const HeaderDataFile::Record &record : records) {
        const bool hex = HeaderDataFile::check(record) == HeaderDataFile::Check::Hex;
        // Hexadecimal lines are sent upper-cased with "b" and text lines with "d", as check()
        // classes them.
        if (!(hex ? writer.writeHex(record.address, record.text.toUpper())
                  : writer.writeText(record.address, record.text))) {
            // An interruption is caught before a line is sent, so when it hits the first record
            // the logger is untouched. A line the logger did not take has already been sent.
            const QString where = writer.interrupted()
                ? QStringLiteral("The load was interrupted before line ") + fnHex4(record.address)
                      + (&record == &records.front() ? QStringLiteral("; nothing was written.")
                                                     : QStringLiteral("; the header is only partly replaced."))
                : QStringLiteral("The logger did not take line ") + fnHex4(record.address)
                      + QStringLiteral("; the load stopped there and the header is only partly replaced.");
            m_p.dialogs.Message_Box(
                where + CrLf
                    + QStringLiteral("The logger's header as it was before is kept in ") + backup
                    + QStringLiteral("; load that file to restore it."),
                int(Dialogs::OkOnly) | Dialogs::Critical, QStringLiteral("cmdReadHeaderFile Error"));
            return false;
        }
    }
    // The success box also names the backup file, so the old header can be loaded back later.
    m_p.dialogs.Message_Box(QStringLiteral("The new Header Data has been uploaded to the logger.") + CrLf
                                + QStringLiteral("NOW Disconnect, Power DOWN, then reconnect logger to show true settings!")
                                + CrLf + CrLf + QStringLiteral("The header it had before is kept in ") + backup
                                + u'.',
                            Dialogs::OkOnly, QStringLiteral("Data Upload to Logger Complete"));
    return true;
}
