/*
 * Reads the logger's header memory line by line with "c" reads into a Pass copy, in a fixed order.
 * That order is the two identity lines, the series check, the detail lines, the download-file
 * line, each channel block and then the notes. Each line's reply is added to headerText, except
 * for the unlisted lines, and its 16 data characters are decoded into the copy by HeaderDecoder.
 * The progress bar's maximum starts from the fixed lines and the notes, and grows once the
 * identity lines give the channel count. The shared commAbort flag is cleared at the start and
 * again on every exit. fail() leaves the held header's fields untouched, while finish() copies the
 * whole Pass over it.
 */
#include "logger/HeaderReader.h"

#include "link/CommandTransport.h"
#include "link/LineReader.h"
#include "link/LinkState.h"
#include "logger/HeaderDecoder.h"
#include "logger/HeaderMap.h"
#include "logger/LoggerHeader.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

#include <algorithm>
#include <iterator>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Lines read in this order, before the channel blocks. The series check and
// the baud step come right after 0210; the download file name is read last
// because its second line may need repairing.
constexpr int IdentityLines[] = {0x0200, 0x0210};
// Includes the two unlisted lines, which are decoded but not added to headerText.
constexpr int DetailLines[] = {0x0220, 0x0230, 0x0240, 0x02B0, 0x02C0, 0x02D0, 0x0400,
                               0x0410, 0x0420, 0x0430, 0x0440, 0x0450, 0x0460, 0x0470,
                               0x0480, 0x0490, 0x0500, 0x0510, 0x0540, 0x0550};
constexpr int DownloadFileLine2 = 0x0560;
// Read, but kept out of the header text.
constexpr int UnlistedLines[] = {0x0490, 0x0510};
// 2 identity lines + 20 detail lines + the download-file line gives 23.
constexpr int FixedLines = std::size(IdentityLines) + std::size(DetailLines) + 1;
// The notes advance the bar by a quarter step a line.
constexpr int NotesSteps = HeaderMap::NotesLines / 4;
// Byte offsets inside a channel block, compared with readChannel's line offset, not memory
// addresses.
constexpr int OptionalChannelLines[] = {0xE0, 0xF0};

// Where the 16 data characters stand in a "c" reply line.
constexpr int DataStart = 6;

QString lineData(const QString &reply)
{
    // The reply's characters from 6 on, LineBytes of them.
    return reply.mid(DataStart, HeaderMap::LineBytes);
}

bool contains(const auto &list, int value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

QString olderSeriesText()
{
    return QStringLiteral("          This software version is intended for use ONLY with Z8x Loggers!")
           + CrLf
           + QStringLiteral("                          You have attached a Z3x series logger.") + CrLf
           + CrLf
           + QStringLiteral("               Please disconnect the logger, Click OK to close this version,")
           + CrLf
           + QStringLiteral("                     and use version 630 to communicate with this logger.")
           + CrLf;
}

} // namespace

// One run of the header read: the copy being filled and the progress bar.
class HeaderReader::Pass
{
public:
    // Starting from the held header means fields that the read does not touch keep their current
    // values.
    explicit Pass(const LoggerHeader &current) : header(current) {}

    LoggerHeader header;
    double progress = 0.0;
    // Channel lines are added in readIdentity, once the channel count is known.
    int maximum = FixedLines + NotesSteps;
};

HeaderReader::HeaderReader(LoggerHeader &header, CommandTransport &transport, LinkState &state,
                           EventLoop &loop, Dialogs &dialogs)
    : m_header(header), m_transport(transport), m_state(state), m_loop(loop), m_dialogs(dialogs)
{
}

// Starts a full read. headerValid is cleared first, so any exit other than finish leaves it false.
// An older series returns without fail(), so no connection check follows.
void HeaderReader::subReadHeader()
{
    Q_EMIT messageLine(QStringLiteral("Downloading Logger Header Data"));
    Q_EMIT dataLoggerTabSelected();
    Q_EMIT readingChanged(true);
    m_state.stLastLine.clear();
    m_header.headerValid = false;
    m_state.commAbort = false;

    Pass pass(m_header);
    pass.header.headerText.clear();
    Q_EMIT progressChanged(0.0, pass.maximum);

    if (!readIdentity(pass))
        return fail(pass);
    if (!seriesCheck(pass)) {
        Q_EMIT readingChanged(false);
        return;
    }
    if (!readTestLines(pass) || !readDownloadFile(pass))
        return fail(pass);
    for (int index = 0; index < pass.header.channelBlocks(); ++index) {
        if (!readChannel(pass, index))
            return fail(pass);
    }
    finish(pass);
}

// Returns false as soon as the transport sets commAbort, before the reply is recorded or the bar
// moves.
bool HeaderReader::readLine(Pass &pass, int address, QString *data)
{
    const QString reply = m_transport.lineReader().fnReadBinc(HeaderMap::addressText(address));
    if (m_state.commAbort)
        return false;
    if (!contains(UnlistedLines, address))
        pass.header.headerText += reply + CrLf;
    *data = lineData(reply);
    advance(&pass.progress, 1.0, pass.maximum);
    return true;
}

bool HeaderReader::readIdentity(Pass &pass)
{
    for (int address : IdentityLines) {
        QString data;
        if (!readLine(pass, address, &data))
            return false;
        HeaderDecoder::applyLine(pass.header, address, data);
    }
    // For example, 3 channel blocks add 3 × ChannelBlockLines steps to the 23 fixed lines and the
    // notes steps.
    pass.maximum += pass.header.channelBlocks() * HeaderMap::ChannelBlockLines;
    Q_EMIT progressChanged(pass.progress, pass.maximum);
    return true;
}

// False when the logger is of the older series: the program ends.
bool HeaderReader::seriesCheck(Pass &pass)
{
    const QString firmware = pass.header.firmwareVersion;
    // Takes the numeric value of the firmware's second character; below CurrentSeriesDigit (5),
    // for example 3, ends the program.
    const int series = int(HeaderDecoder::numericValue(firmware.mid(1, 1)));
    if (series < CurrentSeriesDigit) {
        m_dialogs.Message_Box(olderSeriesText(), int(Dialogs::OkOnly) | Dialogs::Critical,
                              QStringLiteral("Software Version Error -- Using Z3 Logger with Z8 Sofware"));
        if (m_hooks.endProgram)
            m_hooks.endProgram();
        return false;
    }
    // A firmware text without 'Z' anywhere only gets the warning, and the read goes on.
    if (!firmware.contains(SeriesLetter)) {
        m_dialogs.Message_Box(QStringLiteral("WARNING....This is an EXPERIMENTAL VERSION.") + CrLf
                                  + CrLf + QStringLiteral("      OK to continue"),
                              Dialogs::OkOnly, QStringLiteral("X-Version Warning"));
    }
    // The link and initialization rely on the flag as soon as it is known.
    m_state.hiSpeedCapable = true;
    m_header.hiSpeedCapable = true;
    // The pass copy must carry the flag too, or finish() would overwrite m_header with the old
    // value.
    pass.header.hiSpeedCapable = true;
    const double limit = m_hooks.batteryLimitSetting ? m_hooks.batteryLimitSetting() : 0.0;
    // With a limit of 12 V this gives {12, 12, 13.8}; with no hook all three are 0.
    m_batteryLimits = {limit, limit, limit + 0.15 * limit};
    Q_EMIT monitorFrameEnabled();
    // Runs before the detail lines, so they are read at whatever rate the switch leaves.
    if (m_hooks.autoBaudSwitch)
        m_hooks.autoBaudSwitch();
    return true;
}

bool HeaderReader::readTestLines(Pass &pass)
{
    for (int address : DetailLines) {
        QString data;
        if (!readLine(pass, address, &data))
            return false;
        HeaderDecoder::applyLine(pass.header, address, data);
    }
    return true;
}

// A download-file line the logger cannot deliver is blanked and read again.
bool HeaderReader::readDownloadFile(Pass &pass)
{
    QString data;
    bool read = readLine(pass, DownloadFileLine2, &data);
    // At most DownloadFileRepairs rounds: with 2, the line is read up to three times, and each
    // round first overwrites it with 16 spaces.
    for (int repair = 0; !read && repair < DownloadFileRepairs; ++repair) {
        writeText(DownloadFileLine2, QString(HeaderMap::LineBytes, QLatin1Char(' ')));
        if (m_state.commAbort)
            return false;
        read = readLine(pass, DownloadFileLine2, &data);
    }
    if (read)
        HeaderDecoder::applyLine(pass.header, DownloadFileLine2, data);
    return read;
}

bool HeaderReader::readChannel(Pass &pass, int index)
{
    // Refers into the pass copy, so a failed block never reaches the held header.
    ChannelCalRecord &record = pass.header.channel[index];
    for (int line = 0; line < HeaderMap::ChannelBlockLines * HeaderMap::LineBytes;
         line += HeaderMap::LineBytes) {
        const int address = HeaderMap::channelLineAddress(index, line);
        QString data;
        if (!readLine(pass, address, &data)) {
            // A failure on an optional line ends the block as read: the missing line is filled in,
            // commAbort is cleared and the remaining lines are skipped, so a failure at 0xE0 also
            // leaves 0xF0 unread.
            if (!contains(OptionalChannelLines, line))
                return false;
            // The last two lines are optional: a logger without them reads 0.
            HeaderDecoder::missingChannelLine(record, line);
            m_state.commAbort = false;
            return true;
        }
        if (line == HeaderMap::spec(ChannelField::CalDue).line && !repairCalDue(address, data))
            return false;
        HeaderDecoder::applyChannelLine(record, line, data);
    }
    return true;
}

// Writes a due date left as "ddddd.xxxxxx" back as "ddddd.000000", keeping
// the rest of the line; false when the logger does not take it.
bool HeaderReader::repairCalDue(int address, const QString &data)
{
    const ChannelFieldSpec &due = HeaderMap::spec(ChannelField::CalDue);
    const QString field = HeaderMap::take(data, due.offset, due.width);
    const QString repaired = HeaderDecoder::repairedCalDue(field);
    // An unchanged field writes nothing.
    if (repaired == field)
        return true;
    writeText(address, repaired + data.mid(due.offset + due.width));
    return !m_state.commAbort;
}

void HeaderReader::subReadHeaderNotes()
{
    // Uses its own progress count, with NotesSteps as the maximum, and writes straight into the
    // held header.
    double progress = 0.0;
    readNotes(m_header, &progress, NotesSteps);
}

void HeaderReader::readNotes(LoggerHeader &target, double *progress, int maximum)
{
    QString raw;
    for (int line = 0; line < HeaderMap::NotesLines; ++line) {
        // Notes lines follow one another 16 addresses apart, starting at NotesAddress.
        const QString address = HeaderMap::addressText(HeaderMap::NotesAddress + 16 * line);
        const QString reply = m_transport.lineReader().fnReadBinc(address);
        // A read error shows the failing address and keeps the old notes; commAbort is cleared
        // here, so the caller does not see it.
        if (m_state.commAbort) {
            m_state.commAbort = false;
            Q_EMIT headerNotesShown(QStringLiteral("Error during read at memory location ")
                                    + address + QStringLiteral("."));
            return;
        }
        // An empty reply ends the notes early, and what was gathered so far is still decoded.
        if (reply.isEmpty())
            break;
        raw += lineData(reply.chopped(2));
        advance(progress, 0.25, maximum);
    }
    // When the decoder returns nothing, the target's notes stay as they were.
    if (const std::optional<QString> notes = HeaderDecoder::notesText(raw)) {
        target.notes = *notes;
        Q_EMIT headerNotesShown(*notes);
    }
}

void HeaderReader::finish(Pass &pass)
{
    readNotes(pass.header, &pass.progress, pass.maximum);
    // readNotes clears its own errors, so this reflects commAbort as it stands after the notes
    // step.
    pass.header.headerValid = !m_state.commAbort;
    m_header = pass.header;
    // The "in logger" copies record what the logger held at this read.
    m_header.channelInLogger = m_header.channel;
    m_header.serialInLogger = m_header.serialNumber;
    if (m_hooks.subParseHdrtoCSV)
        m_hooks.subParseHdrtoCSV();
    if (m_header.headerValid)
        Q_EMIT messageLine(QStringLiteral("Header Data Downloaded--Re-connect Logger to Update"));
    m_state.commAbort = false;
    Q_EMIT progressChanged(0.0, pass.maximum);
    Q_EMIT readingChanged(false);
    if (m_hooks.subLoggerPresent)
        m_hooks.subLoggerPresent();
    QStringList labels;
    // Labels are built for every LoggerHeader::ChannelBlocks slot, not just the blocks read, for
    // example "3:" followed by channel 3's location.
    for (int channel = 0; channel < LoggerHeader::ChannelBlocks; ++channel)
        labels << QStringLiteral("%1:").arg(channel + 1) + m_header.channel[channel].location;
    Q_EMIT channelLabelsChanged(labels);
}

void HeaderReader::fail(const Pass &pass)
{
    Q_EMIT progressChanged(0.0, pass.maximum);
    Q_EMIT readingChanged(false);
    // Only the flag changes; the held header's other fields stay as they were before the read.
    m_header.headerValid = false;
    m_state.commAbort = false;
    if (m_hooks.connectionCheck)
        m_hooks.connectionCheck();
}

void HeaderReader::writeText(int address, const QString &text)
{
    // A "d" write of one full line, LineBytes characters, to the given address.
    m_transport.sendCommand(QStringLiteral("d"), HeaderMap::addressText(address),
                            QStringLiteral("#"), text, qint16(HeaderMap::LineBytes));
}

void HeaderReader::advance(double *progress, double step, int maximum)
{
    *progress += step;
    Q_EMIT progressChanged(*progress, maximum);
    // Let the window repaint the bar and port events run, without waiting.
    m_loop.yieldUntil(m_loop.elapsedNs());
}

void HeaderReader::subConfirmSN()
{
    for (;;) {
        const QString reply = m_transport.lineReader().fnReadBinc(HeaderMap::addressText(0x0200));
        if (m_state.commAbort)
            return;
        const QString data = lineData(reply);
        // The first 8 data characters are the model and the next 8 are the serial number, as in
        // the identity line.
        const QString model = data.left(8);
        const QString serial = data.mid(8, 8);
        if (model == m_header.modelVersion && serial == m_header.serialNumber)
            return;
        const int answer = m_dialogs.Message_Box(
            QStringLiteral("Data in memory is for Logger:  Model ") + m_header.modelVersion
                + QStringLiteral(",  Serial No.: ") + m_header.serialNumber + CrLf
                + QStringLiteral("       The connected Logger is:  Model ") + model
                + QStringLiteral(",  Serial No.: ") + serial + CrLf
                + QStringLiteral("ABORT   to return and reload the correct logger information.")
                + QStringLiteral("IGNORE to continue using incorrect logger information."),
            Dialogs::AbortRetryIgnore, QStringLiteral("Confirm Serial Number"));
        if (answer == Dialogs::Retry)
            continue;
        // Ignore clears commAbort; any other answer, such as Abort, sets it so the calling command
        // stops.
        m_state.commAbort = answer != Dialogs::Ignore;
        return;
    }
}
