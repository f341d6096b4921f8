#pragma once

#include "sim/PacedLine.h"

#include <QByteArray>
#include <QtGlobal>
#include <memory>

class LoggerSimulator;
class QSocketNotifier;

// The simulated logger behind a file descriptor that passes bytes on at
// once (a pseudo-terminal, a TCP connection), with the line paced here
// (PacedLine): each byte the logger sends is written when its stop bit
// would end at the logger's rate, after the adapter's turnaround before each
// reply, and each byte the other side writes reaches the logger as if it had
// crossed the line at the line's rate. The writes are timed on the monotonic
// clock by sleeping to just before each deadline (with the thread's timer
// slack cut to the minimum) and waiting out the last few microseconds, so
// bytes leave within a few tens of microseconds of their time without
// keeping a core busy between them. While bytes are due the Qt event loop
// waits; the other side's input is still read meanwhile.
//
// A subclass says what rate the other side has set and may translate both
// directions (the Telnet framing of a device server).
class PacedLogger
{
public:
    PacedLogger(LoggerSimulator &logger, qint64 turnaroundNs);
    virtual ~PacedLogger();
    PacedLogger(const PacedLogger &) = delete;
    PacedLogger &operator=(const PacedLogger &) = delete;

    // Output goes out in blocks at multiples of this time, as an adapter's
    // latency timer flushes it; 0 sends each byte when it is due.
    void setBlockNs(qint64 ns) { m_blockNs = ns > 0 ? ns : 0; }

protected:
    static qint64 monotonicNs();
    // Serves the logger on `fd` (not taken over: the subclass closes it).
    void attach(int fd);
    void detach();
    int descriptor() const { return m_fd; }
    LoggerSimulator &logger() { return m_logger; }

    // The rate the other side has set on its end of the line.
    virtual int lineBaud() const = 0;
    // The logger's data in what the other side wrote; the rest is answered here.
    virtual QByteArray takeFromPeer(const QByteArray &bytes) { return bytes; }
    // The logger's output as it goes on the descriptor.
    virtual QByteArray framedForPeer(const QByteArray &bytes) { return bytes; }
    // The other side closed its end (a read found the end of the stream).
    virtual void peerClosed() {}
    // Writes bytes that are no line traffic (answers to the framing) at once.
    void writeNow(const QByteArray &bytes);

private:
    void readPeer();
    void hungUp();
    bool takeInput();
    void send(const QByteArray &bytes, int baud);
    void schedulePump();
    void pump();
    void waitUntil(qint64 dueNs);

    LoggerSimulator &m_logger;
    int m_fd = -1;
    PacedLine m_line;
    // While the logger takes a byte from the other side: when that byte
    // arrived, which is when the logger's answer to it starts.
    qint64 m_arrivalNs = -1;
    qint64 m_blockNs = 0;
    bool m_pumping = false;
    bool m_pumpQueued = false;
    std::unique_ptr<QSocketNotifier> m_reader;
};
