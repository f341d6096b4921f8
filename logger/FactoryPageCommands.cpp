/*
 * Carries out the factory page's hand commands over the shared CommandTransport. Address fields
 * are checked through ManualLine; a field that fails shows a box through refused, and nothing is
 * sent. Hand writes go through send, which judges success only by LinkState's commAbort after the
 * command. clearData writes zeros line by line and yields to the event loop between lines.
 * writeHeaderNotes writes the notes page through a HeaderLineWriter, one line at a time, stopping
 * at the first line that fails.
 */
#include "logger/FactoryPageCommands.h"

#include "link/CommandTransport.h"
#include "link/LineReader.h"
#include "link/LinkState.h"
#include "link/ManualLine.h"
#include "wire/WireFormats.h"
#include "logger/HeaderLineWriter.h"
#include "logger/HeaderMap.h"
#include "logger/HeaderNotesPage.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

FactoryPageCommands::FactoryPageCommands(CommandTransport &transport, LinkState &state,
                                         EventLoop &loop, Dialogs &dialogs)
    : m_transport(transport), m_state(state), m_loop(loop), m_dialogs(dialogs)
{
}

void FactoryPageCommands::readHexHeader(int address)
{
    // Nothing is returned here; the reply ends up wherever the transport leaves it.
    m_transport.sendCommand(QStringLiteral("a"), fnHex4(address));
}

QString FactoryPageCommands::readHeaderText(const QString &addressField, const QString &caption)
{
    const std::optional<QString> address = ManualLine::addressOf(addressField, 4);
    if (!address)
        return refused(addressField, caption), QString();
    return m_transport.lineReader().fnReadBinc(*address);
}

QString FactoryPageCommands::readData(const QString &addressField, const QString &caption)
{
    const std::optional<QString> address = ManualLine::addressOf(addressField, 6);
    if (!address)
        return refused(addressField, caption), QString();
    return m_transport.lineReader().fnReadHexDatae(*address);
}

bool FactoryPageCommands::writeData(const QString &addressField, const QString &text,
                                    const QString &caption)
{
    const std::optional<ManualLine> line = ManualLine::dataWrite(addressField, text);
    // An empty optional means ManualLine rejected the address field, so the box is shown instead.
    return line ? send(*line) : refused(addressField, caption);
}

bool FactoryPageCommands::writeHeaderText(const QString &addressField, const QString &text,
                                          const QString &caption)
{
    const std::optional<ManualLine> line = ManualLine::headerTextWrite(addressField, text);
    return line ? send(*line) : refused(addressField, caption);
}

bool FactoryPageCommands::writeHeaderHex(const QString &addressField, const QString &text,
                                         const QString &caption)
{
    const std::optional<ManualLine> line = ManualLine::headerHexWrite(addressField, text);
    return line ? send(*line) : refused(addressField, caption);
}

bool FactoryPageCommands::send(const ManualLine &line)
{
    m_transport.sendCommand(line.letter, line.address, QStringLiteral("#"), line.data, line.length);
    // Success is read only from commAbort once the command has been sent.
    return !m_state.commAbort;
}

bool FactoryPageCommands::refused(const QString &addressField, const QString &caption)
{
    m_dialogs.Message_Box(QStringLiteral("The address \"") + addressField
                              + QStringLiteral("\" is not a hexadecimal number. Nothing was sent."),
                          int(Dialogs::OkOnly) | Dialogs::Exclamation, caption);
    return false;
}

bool FactoryPageCommands::clearDataConfirmed()
{
    // DefaultButton2 makes Cancel the default, so pressing Enter does not clear the data.
    return m_dialogs.Message_Box(QStringLiteral("This writes zeros over the data memory from 000000h to 001000h:")
                                     + QStringLiteral("\rthe scans recorded there are lost.\r\r")
                                     + QStringLiteral("Do you want to clear the data now?"),
                                 int(Dialogs::OkCancel) | Dialogs::Exclamation | Dialogs::DefaultButton2,
                                 QStringLiteral("ClearDATA to 1000h"))
        == Dialogs::Ok;
}

int FactoryPageCommands::clearData()
{
    // 32 zero digits fill one 16-byte line, matching the address step below.
    static const QString zeros(32, QLatin1Char('0'));
    int written = 0;
    // The top address is included: addresses 0, 0x10 and so on up to 0x1000, 257 lines in all.
    for (int address = 0; address <= ClearDataTop; address += 16) {
        m_transport.sendCommand(QStringLiteral("f"), fnHex6(address), QStringLiteral("#"), zeros,
                                qint16(zeros.size()));
        // The line on which the link gave up is not counted as written.
        if (m_state.commAbort)
            break;
        ++written;
        // Lets the ABORT label and the windows in between lines.
        m_loop.yieldUntil(m_loop.elapsedNs());
    }
    return written;
}

bool FactoryPageCommands::writeHeaderNotes(const QString &notes)
{
    // begin is called once, before any notes line is written.
    HeaderLineWriter writer(m_transport, m_state);
    writer.begin();
    const QStringList lines = HeaderNotesPage::lines(notes);
    for (int i = 0; i < lines.size(); ++i) {
        // Line i goes to NotesAddress + LineChars·i; lines written before a failure stay written.
        if (!writer.writeText(HeaderMap::NotesAddress + HeaderNotesPage::LineChars * i, lines[i]))
            return false;
    }
    return true;
}
