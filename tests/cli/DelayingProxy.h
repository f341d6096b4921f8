#pragma once

#include <QtGlobal>
#include <atomic>
#include <thread>

// A slow network between two programs on this machine: it listens on a
// loopback port, and for the one client that connects opens a connection
// to `upstreamPort` and passes every byte on in both directions `delayMs`
// after it arrived. Runs on a thread of its own, so that the test can wait
// for a child process meanwhile.
class DelayingProxy
{
public:
    DelayingProxy(quint16 upstreamPort, int delayMs);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy &) = delete;
    DelayingProxy &operator=(const DelayingProxy &) = delete;

    quint16 port() const { return m_port; }

private:
    void run();

    quint16 m_upstreamPort;
    qint64 m_delayNs;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};
