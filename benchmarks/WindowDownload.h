#pragma once

#include <QString>
#include <functional>

class Dialogs;
class QTemporaryDir;

// The download as an operator starts it: the real main window (offscreen),
// Log On, the header read, then Download, on the given device. Reports the
// seconds from Log On to the header shown and of the download itself.
struct WindowDownloadTimes
{
    double logOnSeconds = -1;
    double downloadSeconds = -1;
    double downloadCpu = 0;
    bool complete = false;
};

WindowDownloadTimes runWindowDownload(const QString &device, int baud, const QTemporaryDir &dir, Dialogs &dialogs,
                                      const std::function<double()> &cpuSeconds);
