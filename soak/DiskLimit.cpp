/*
 * Moves the soft file-size limit between a size and the hard limit. Call prepare first, so that a
 * refused write returns an error rather than raising SIGXFSZ.
 */
#include "soak/DiskLimit.h"

#include <csignal>
#include <sys/resource.h>

void DiskLimit::prepare()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void DiskLimit::fillAt(qint64 bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // A negative size becomes 0, so no file may grow at all.
    limit.rlim_cur = rlim_t(qMax<qint64>(0, bytes));
    setrlimit(RLIMIT_FSIZE, &limit);
}

void DiskLimit::lift()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool DiskLimit::active()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    return limit.rlim_cur != limit.rlim_max;
}
