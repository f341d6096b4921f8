#pragma once

#include <functional>
#include <memory>

class EventLoop;
class Timer;

// Shows fast-changing figures (the traffic labels, progress) at a human
// rate: the first change is shown at once, later ones at most once per
// interval, always the latest, so no change per character or per line costs
// a repaint and the last state is never lost.
class PaintThrottle
{
public:
    static constexpr int IntervalMs = 80;

    PaintThrottle(EventLoop &loop, std::function<void()> show);
    ~PaintThrottle();
    PaintThrottle(const PaintThrottle &) = delete;
    PaintThrottle &operator=(const PaintThrottle &) = delete;

    // Something to show changed.
    void changed();
    // Shows what is pending now (an ending, a cleared display).
    void flush();
    // A change waits to be shown.
    bool pending() const { return m_pending; }

private:
    std::function<void()> m_show;
    std::unique_ptr<Timer> m_timer;
    bool m_pending = false;
};
