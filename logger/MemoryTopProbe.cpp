/*
 * Runs the memory-top test over the logger link. probe confirms the logger and stops logging, then
 * writes 0 to the status byte, a second time only if the link survived the first write. It turns
 * off data-write verification while findTop writes every base from the top down and reads them
 * back from the bottom up, reporting progress after each base. The first line that reads back
 * wrong fixes the top, which is shown and returned. A lost link ends the probe with nothing, and
 * the verification setting is restored in every case.
 */
#include "logger/MemoryTopProbe.h"

#include "link/CommandTransport.h"
#include "link/LineReader.h"
#include "wire/WireFormats.h"
#include "logger/LoggerConnection.h"
#include "logger/LoggingStop.h"
#include "logger/MemoryTestDisplay.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

namespace {
// Each line first gets this counting pattern and then its tagged text; only the tagged text is
// checked on read-back.
const QString Counting = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

qint64 lineAddress(int k, int j)
{
    // Base k lies 16 bytes below the top of the k-th 32 KiB block, and j picks one of its two
    // 16-byte lines: k = 1, j = 1 gives 0x7FF0 + 0x8000 + 0x10 = 0x10000.
    return MemoryTopProbe::FirstBase + k * MemoryTopProbe::BlockBytes + 16 * j;
}
} // namespace

MemoryTopProbe::MemoryTopProbe(const MemoryTestParts &parts) : m_p(parts)
{
}

QString MemoryTopProbe::taggedLine(qint64 address, int line)
{
    const QChar digit = QString::number(line % 16, 16).toUpper().at(0);
    // Six address digits, "C" and 28 copies of the digit make 35 characters. left(32) keeps 32 of
    // them, so each line is marked by both its address and its digit.
    return (fnHex6(qint32(address)) + u'C' + QString(28, digit)).left(32);
}

QString MemoryTopProbe::topMessage(qint64 top, qint64 memoryInstalled)
{
    const QString text = QStringLiteral("Top of memory is at ") + fnHex6(qint32(top)) + QStringLiteral("h, or ")
        + QString::number(top) + QStringLiteral("d.");
    // A top equal to the header's installed memory gets the plain message; any other top is
    // prefixed with the warning.
    if (top == memoryInstalled)
        return text;
    return QStringLiteral(" MEMORY CHIPS ARE NOT SET CORRECTLY!") + QStringLiteral("\r\n\r\n") + text;
}

bool MemoryTopProbe::ready()
{
    return m_p.connection.confirmedLogger()
        && LoggingStop::stopped(m_p.connection, m_p.dialogs, QStringLiteral("A memory top check"));
}

bool MemoryTopProbe::linkLost() const
{
    return m_p.connection.state.commAbort || m_p.connection.state.abandoned;
}

bool MemoryTopProbe::yielded()
{
    // Gives the event loop a turn between bases, then reports whether the link is still up.
    m_p.loop.yieldUntil(m_p.loop.elapsedNs());
    return !linkLost();
}

std::optional<qint64> MemoryTopProbe::probe()
{
    if (!ready())
        return std::nullopt;
    StatusByteCommands &status = m_p.connection.statusByte;
    status.subSBWrite(0);
    if (!linkLost())
        status.subSBWrite(0);
    if (linkLost())
        return std::nullopt;
    // Lines past the fitted memory do not keep what is written (they read
    // FFFF, or another line's text where the address wraps): that is what
    // the read phase looks for, not a fault to stop at line by line.
    CommandTransport &transport = m_p.connection.transport;
    // The verification flag is saved here and put back after findTop, whether a top was found,
    // none was found, or the probe stopped.
    const bool verified = transport.dataWritesVerified();
    transport.setDataWritesVerified(false);
    const std::optional<qint64> top = findTop();
    transport.setDataWritesVerified(verified);
    return top;
}

std::optional<qint64> MemoryTopProbe::findTop()
{
    int done = 0;
    // (458752 - 32752) / 32768 = 13, plus 1, gives 14 bases, written from k = 13 down to 0.
    // Progress counts up to 2 * 14 = 28 across the write and read phases.
    for (int k = Bases - 1; k >= 0; --k) {
        if (!writeBase(k) || !yielded())
            return std::nullopt;
        Q_EMIT m_p.display.progressed(++done, 2 * Bases);
    }
    for (int k = 0; k < Bases; ++k) {
        bool stopped = false;
        const std::optional<qint64> wrong = readBase(k, stopped);
        if (stopped)
            return std::nullopt;
        Q_EMIT m_p.display.progressed(++done, 2 * Bases);
        if (wrong) {
            // The fitted memory ends at the 32 KiB boundary at or below the
            // first line that did not hold its own text: the line above a
            // memory that ends there, or one whose address wrapped.
            const qint64 top = *wrong / BlockBytes * BlockBytes;
            m_p.dialogs.Message_Box(topMessage(top, m_p.connection.header.memoryInstalled), Dialogs::OkOnly,
                                    QStringLiteral("Top of Memory"));
            return top;
        }
        if (!yielded())
            return std::nullopt;
    }
    // Every line read back as written, so there is no top and no message.
    return std::nullopt;
}

bool MemoryTopProbe::writeBase(int k)
{
    CommandTransport &transport = m_p.connection.transport;
    for (int j = 0; j < 2; ++j) {
        const qint64 address = lineAddress(k, j);
        Q_EMIT m_p.display.lineTested(fnHex6(qint32(address)));
        // Two commands per line, the counting pattern and then the tagged text. The link is
        // checked after each, so a failure stops the write phase straight away.
        for (const QString &data : {Counting, taggedLine(address, 2 * k + j)}) {
            transport.sendCommand(QStringLiteral("f"), fnHex6(qint32(address)), QStringLiteral("#"), data, 32);
            if (linkLost())
                return false;
        }
    }
    return true;
}

std::optional<qint64> MemoryTopProbe::readBase(int k, bool &stopped)
{
    LineReader &reader = m_p.connection.transport.lineReader();
    for (int j = 0; j < 2; ++j) {
        const qint64 address = lineAddress(k, j);
        Q_EMIT m_p.display.lineTested(fnHex6(qint32(address)));
        // The reply is compared over 6 + 1 + 32 = 39 characters from its second one. A short or
        // empty reply fails the comparison and counts as a wrong line.
        const QString reply = reader.fnReadHexDatae(fnHex6(qint32(address)));
        if (linkLost()) {
            stopped = true;
            return std::nullopt;
        }
        // Address, "#" and the 32 digits, after the echoed letter.
        if (reply.mid(1, 39) != fnHex6(qint32(address)) + u'#' + taggedLine(address, 2 * k + j))
            return address;
    }
    return std::nullopt;
}
