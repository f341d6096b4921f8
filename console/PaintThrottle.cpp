/*
 * Limits calls to the show routine with a single-shot timer. A change shows at once and starts the
 * timer; changes while it runs only set m_pending.
 */
#include "console/PaintThrottle.h"

#include "platform/EventLoop.h"
#include "platform/Timer.h"

PaintThrottle::PaintThrottle(EventLoop &loop, std::function<void()> show)
    : m_show(std::move(show))
    , m_timer(loop.createTimer())
{
    m_timer->setIntervalMs(IntervalMs);
    m_timer->setSingleShot(true);
    // For example, with changes at 0, 10 and 50 ms, the first shows at 0, the one at 50 shows at
    // 80, and the timer restarts.
    m_timer->setHandler([this] {
        // A quiet interval ends the throttling; changes during it show now.
        if (m_pending)
            flush();
    });
}

PaintThrottle::~PaintThrottle() = default;

void PaintThrottle::changed()
{
    if (m_timer->isActive()) {
        m_pending = true;
        return;
    }
    // If the timer expires with nothing pending, it stays stopped, and the next change shows at
    // once.
    m_pending = false;
    m_show();
    m_timer->start();
}

void PaintThrottle::flush()
{
    m_pending = false;
    m_show();
    m_timer->start();
}
