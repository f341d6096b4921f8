#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

// One download as the viewer shows it, whichever file it came from: what
// the logger and test were, the columns, one row per scan with a value per
// column in engineering units, and the status events met between the rows.
class DownloadTable
{
public:
    enum class Kind { PartsCsv, TidyCsv, Raw };
    enum Clip : quint8 { NoClip = 0, LowClip = 1, HighClip = 2 };
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();
    // A cell whose file gives no count (the logger's reading).
    static constexpr qint32 NoCount = -1;

    struct Facts
    {
        QString fileName;
        Kind kind = Kind::PartsCsv;
        QString serialNumber;
        QString model;
        QString description;
        QDateTime testStart;
        qint64 periodSeconds = 0;
        // The broken download this one took up, when its metadata says so.
        QString resumedFrom;
    };

    struct Column
    {
        QString tag;
        QString location;
        QString units;
        // 1-8; 0 when the file does not say which channel it measured.
        int channel = 0;
        // The calibration the values were worked out with, when the file
        // says: NaN when it does not.
        double slope = std::numeric_limits<double>::quiet_NaN();
        double offset = std::numeric_limits<double>::quiet_NaN();
        QString sensorSerial;
        QString calDue;
        // The name a chart legend gives it.
        QString caption() const;
    };

    struct Event
    {
        qint64 afterScan = 0;
        QDateTime time;
        QString kind;
        QString text;
    };

    Facts facts;
    QList<Column> columns;
    QList<Event> events;

    // The rows' times are kept in UTC; shown with this offset when known.
    void setUtcOffset(std::optional<int> seconds) { m_utcOffset = seconds; }
    std::optional<int> utcOffset() const { return m_utcOffset; }

    // Why a row with this scan and time cannot follow the rows so far
    // (scans rise, times never go back), or empty when it can.
    QString orderProblem(qint64 scan, qint64 utcMs) const;
    // A new row; its cells start missing (not a number, no clip). computed:
    // its time was worked out from the start and the period, not logged.
    void addRow(qint64 scan, qint64 utcMs, bool computed = false);
    // Gives each row without a time one a scan period per scan after the
    // last timed row before it; the number of rows given a time.
    qint64 fillComputedTimes(qint64 periodSeconds);
    void setCell(qsizetype row, int column, double value, Clip clip, qint64 count = NoCount);
    void dropLastRow();

    qsizetype rowCount() const { return qsizetype(m_scans.size()); }
    qint64 scan(qsizetype row) const { return m_scans[size_t(row)]; }
    qint64 utcMs(qsizetype row) const { return m_utcMs[size_t(row)]; }
    // Invalid when the file gives the row no time.
    QDateTime time(qsizetype row) const;
    bool allTimed() const { return m_untimed == 0 && !m_scans.empty(); }
    bool timeComputed(qsizetype row) const { return m_computed[size_t(row)] != 0; }
    qint64 computedCount() const { return m_computedCount; }
    double value(qsizetype row, int column) const { return m_values[index(row, column)]; }
    Clip clip(qsizetype row, int column) const { return Clip(m_clips[index(row, column)]); }
    qint32 count(qsizetype row, int column) const { return m_counts[index(row, column)]; }
    // A column's values and clips, a row's worth (columns.size()) apart.
    const double *columnValues(int column) const { return m_values.data() + column; }
    const quint8 *columnClips(int column) const { return m_clips.data() + column; }
    // A time in UTC milliseconds as this table shows it.
    QDateTime shownTime(qint64 utcMs) const;

private:
    size_t index(qsizetype row, int column) const { return size_t(row) * size_t(columns.size()) + size_t(column); }

    std::vector<qint64> m_scans;
    std::vector<qint64> m_utcMs;
    std::vector<double> m_values;
    std::vector<quint8> m_clips;
    std::vector<qint32> m_counts;
    std::vector<quint8> m_computed;
    qsizetype m_untimed = 0;
    qint64 m_computedCount = 0;
    std::optional<int> m_utcOffset;
};
