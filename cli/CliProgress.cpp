/*
 * Reports the progress of one piece of work at a time: start sets the total and restarts the
 * clock, update redraws a terminal bar or prints quarter lines to a log, and finish wipes the bar
 * or prints a summary line. Calls belong in that order; update and finish print nothing while
 * disabled or before start, and a second finish prints nothing.
 */
#include "cli/CliProgress.h"

#include <algorithm>
#include <unistd.h>

namespace {
constexpr int BarWidth = 30;
// Terminal redraws come at least 200 ms apart, except the one that reaches the total.
constexpr qint64 RedrawNs = 200'000'000;
// Log lines need ten seconds since the previous line, or since start.
constexpr qint64 FileLineNs = 10'000'000'000;

QString timeText(double seconds)
{
    // Rounds to whole seconds, then splits into minutes and zero-padded seconds: 125.6 s becomes
    // 126 s, shown as 2:06.
    const qint64 s = qint64(seconds + 0.5);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
}
} // namespace

CliProgress::CliProgress(std::FILE *out, bool enabled)
    : m_out(out)
    , m_enabled(enabled)
    , m_terminal(isatty(fileno(out)) != 0)
{
}

void CliProgress::start(const QString &what, qint64 total, const QString &unit)
{
    m_what = what;
    m_unit = unit;
    // A total of zero or less becomes 1, so the divisions in update and drawing never divide by
    // zero.
    m_total = std::max<qint64>(total, 1);
    m_lastQuarter = 0;
    m_done = 0;
    // On a terminal, starting one redraw interval back lets the first update draw at once; a log
    // waits the full ten seconds from start.
    m_lastDrawNs = m_terminal ? -RedrawNs : 0;
    m_open = true;
    m_clock.start();
}

void CliProgress::update(qint64 value)
{
    if (!m_enabled || !m_open)
        return;
    // Some work counts past the total it announced.
    m_done = std::clamp<qint64>(value, 0, m_total);
    const double seconds = double(m_clock.nsecsElapsed()) / 1e9;
    const double rate = seconds > 0 ? double(m_done) / seconds : 0.0;
    if (m_terminal) {
        if (m_clock.nsecsElapsed() - m_lastDrawNs >= RedrawNs || m_done >= m_total) {
            m_lastDrawNs = m_clock.nsecsElapsed();
            drawBar(m_done, rate);
        }
        return;
    }
    // A log file gets a line at each quarter of long work only.
    const int quarter = int(std::min<qint64>(4, m_done * 4 / m_total));
    if (quarter > m_lastQuarter && quarter < 4 && m_clock.nsecsElapsed() - m_lastDrawNs >= FileLineNs) {
        m_lastQuarter = quarter;
        m_lastDrawNs = m_clock.nsecsElapsed();
        printLine(m_done, rate);
    }
}

void CliProgress::finish()
{
    if (m_enabled && m_open) {
        if (m_terminal) {
            // The bar is wiped: the next work or the result takes the line.
            std::fputs("\r\033[K", m_out);
        } else {
            const double seconds = double(m_clock.nsecsElapsed()) / 1e9;
            std::fprintf(m_out, "%s: %lld of %lld %s in %s\n", qPrintable(m_what), static_cast<long long>(m_done),
                         static_cast<long long>(m_total), qPrintable(m_unit), qPrintable(timeText(seconds)));
        }
        std::fflush(m_out);
    }
    m_open = false;
}

void CliProgress::drawBar(qint64 done, double rate)
{
    // With a total of 200 and 50 done, 50*30/200 = 7 of the 30 cells are filled.
    const int filled = int(std::min<qint64>(BarWidth, done * BarWidth / m_total));
    const double left = rate > 0 ? double(m_total - done) / rate : 0.0;
    std::fprintf(m_out, "\r%s [%s%s] %lld/%lld %s %.0f/s %s left ", qPrintable(m_what),
                 qPrintable(QString(filled, u'#')), qPrintable(QString(BarWidth - filled, u'.')),
                 static_cast<long long>(done), static_cast<long long>(m_total), qPrintable(m_unit), rate,
                 qPrintable(timeText(left)));
    std::fflush(m_out);
}

void CliProgress::printLine(qint64 done, double rate)
{
    const double left = rate > 0 ? double(m_total - done) / rate : 0.0;
    std::fprintf(m_out, "%s: %lld of %lld %s (%lld%%), %.0f %s/s, %s left\n", qPrintable(m_what),
                 static_cast<long long>(done), static_cast<long long>(m_total), qPrintable(m_unit),
                 static_cast<long long>(done * 100 / m_total), rate, qPrintable(m_unit), qPrintable(timeText(left)));
    std::fflush(m_out);
}
