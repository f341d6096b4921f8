/*
 * A one-connection TCP proxy on loopback that holds every chunk of bytes, in both directions, for
 * a fixed delay before forwarding it. The constructor binds a listener to a system-chosen port and
 * opens a wake pipe, then starts a thread running run(). If any of these steps fails, the thread
 * is not started. run() accepts one client and connects it to the upstream port. It then polls
 * both sockets, stamps each chunk it reads with its due time, and sends chunks once they are due.
 * The destructor wakes the thread through the pipe, joins it and closes the descriptors.
 */
#include "tests/cli/DelayingProxy.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

qint64 nowNs()
{
    // A steady clock keeps due times unaffected by changes to the wall clock.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Bytes on their way from one socket to the other, each chunk with the
// time it may go.
struct Direction
{
    int from = -1;
    int to = -1;
    // Each entry holds a due time in nanoseconds and the bytes read. Because the delay is
    // constant, due times never decrease along a queue, so only the front needs checking.
    std::deque<std::pair<qint64, QByteArray>> queue;
};

} // namespace

DelayingProxy::DelayingProxy(quint16 upstreamPort, int delayMs)
    : m_upstreamPort(upstreamPort), m_delayNs(qint64(delayMs) * 1'000'000)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port; getsockname then reads the chosen one back into
    // address.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 1) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe(m_wake) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

DelayingProxy::~DelayingProxy()
{
    if (m_wake[1] >= 0)
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void DelayingProxy::run()
{
    pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // Returns without proxying when the wake pipe fires before any client connects.
    if (::poll(waiting, 2, -1) <= 0 || !(waiting[0].revents & POLLIN))
        return;
    const int client = ::accept(m_listener, nullptr, nullptr);
    const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(m_upstreamPort);
    if (client < 0 || upstream < 0
        || ::connect(upstream, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(client);
        ::close(upstream);
        return;
    }
    // Turning off Nagle's algorithm sends small chunks at once, so the only added latency is the
    // configured delay.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(upstream, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Entry i reads from the socket in fds[i]: client bytes go upstream, and upstream bytes go to
    // the client.
    Direction directions[2] = {{client, upstream, {}}, {upstream, client, {}}};
    for (bool open = true; open;) {
        qint64 nextDue = -1;
        for (const Direction &d : directions)
            if (!d.queue.empty() && (nextDue < 0 || d.queue.front().first < nextDue))
                nextDue = d.queue.front().first;
        // Blocks indefinitely when nothing is queued. Otherwise it waits the whole milliseconds
        // left until the earliest due chunk, never less than 0. For example, 2.7 ms left gives 2,
        // and 0.7 ms left gives 0.
        const int timeoutMs = nextDue < 0 ? -1 : int(qMax<qint64>(0, (nextDue - nowNs()) / 1'000'000));
        pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        ::poll(fds, 3, timeoutMs);
        // A wake ends forwarding at once, and chunks still queued are dropped.
        if (fds[2].revents)
            break;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(directions[i].from, buffer, sizeof buffer);
            // A read of 0 (peer closed) or an error ends the loop after this pass. Due chunks are
            // still sent below, and later ones are dropped.
            if (n <= 0)
                open = false;
            else
                directions[i].queue.emplace_back(nowNs() + m_delayNs, QByteArray(buffer, n));
        }
        for (Direction &d : directions) {
            while (!d.queue.empty() && d.queue.front().first <= nowNs()) {
                const QByteArray &bytes = d.queue.front().second;
                // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
                // SIGPIPE in the test process.
                [[maybe_unused]] const ssize_t n = ::send(d.to, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                d.queue.pop_front();
            }
        }
    }
    ::close(client);
    ::close(upstream);
}
