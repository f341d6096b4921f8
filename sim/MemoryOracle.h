#pragma once

#include "sim/LoggerImage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// What a logger's memory says a download must hold, worked out the way its
// firmware wrote it and without any of the program's own decoding: the test
// from the header lines, the scans from the tagged words of the data memory,
// each channel's slope and offset from its calibration block. The tests and
// the fault soak hold the download files against it.
class MemoryOracle
{
public:
    // Positions of a scan's readings: channels 1-8 at 0-7, then the monitor
    // channel's maximum and minimum.
    static constexpr int MonitorMax = 8;
    static constexpr int MonitorMin = 9;

    struct Scan
    {
        // The counts read, -1 where the scan holds none.
        std::array<int, 10> counts{};
        // False for a scan the memory breaks off (a damaged word, the end).
        bool complete = false;
    };

    // `endAddress`: where a download stopped reading, when before the pointer.
    explicit MemoryOracle(const LoggerImage &image, qint64 endAddress = -1);

    // Channels tagged in each scan (the test's active channel count).
    int channels() const { return m_channels; }
    // 1-8, or 0 without a monitor channel.
    int monitorChannel() const { return m_monitor; }
    qint64 pointer() const { return m_pointer; }
    // Every scan begun below the pointer, in memory order, wake-up scans first.
    const QList<Scan> &scans() const { return m_scans; }
    // A channel's (1-8) calibration as its block holds it.
    double slope(int channel) const;
    double offset(int channel) const;
    QString location(int channel) const;
    // The time of the scan numbered `scanNumber` in a download (the first
    // stored scan is -1 or 0): the test's start plus whole periods, the
    // wake-up scans before it.
    QDateTime scanTime(qint64 scanNumber) const;

    // One text for each way the spreadsheet file departs from the memory:
    // a count not the memory's, an engineering cell whose formula, worked
    // out over the file's own cells, is not count x slope + offset of the
    // channel its heading names. `whole`: every scan must have its row.
    QStringList spreadsheetProblems(const QStringList &lines, bool whole) const;
    // The same for the tidy file's counts and values.
    QStringList tidyProblems(const QStringList &lines, bool whole) const;

    // A comma-separated line's cells, quotes undone.
    static QStringList cells(const QString &line);

private:
    QString headerText(int address, int from, int length) const;
    int channelOfColumn(int position) const;
    void readScans(const QByteArray &data);
    QString rowProblem(const QStringList &grid, int line, const QStringList &row, const QList<int> &positions,
                       const Scan &scan, qint64 scanNumber) const;

    LoggerImage m_image;
    int m_channels = 0;
    int m_monitor = 0;
    qint64 m_pointer = 0;
    qint64 m_periodSeconds = 0;
    qint64 m_waitSeconds = 0;
    QDateTime m_start;
    QList<Scan> m_scans;
};
