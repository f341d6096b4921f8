/*
 * Pauses on the event loop's monotonic clock until the deadline passes or commAbort becomes set.
 * The deadline is clamped to the largest qint64, so a very long wait cannot overflow.
 */
#include "link/LinkWait.h"

#include "platform/EventLoop.h"

#include <limits>

void subWait(EventLoop &loop, const bool &commAbort, float seconds)
{
    if (!(seconds > 0.0f))
        return;
    const qint64 start = loop.elapsedNs();
    const double waitNs = double(seconds) * 1e9;
    const qint64 maxNs = std::numeric_limits<qint64>::max();
    const qint64 deadline = waitNs >= double(maxNs - start) ? maxNs : start + qint64(waitNs);

    while (!commAbort && loop.elapsedNs() < deadline)
        loop.yieldUntil(deadline);
}
