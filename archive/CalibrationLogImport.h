#pragma once

#include <QByteArray>
#include <QString>

class ArchiveDatabase;

// Puts the calibration log (the file the calibration window appends a line
// to for every channel it writes) into the archive, in one transaction:
// each line once however often the log is imported, under the logger it
// names, with the new slope, offset, sensor serial, units and due date as
// fields of their own and the line itself as written.
class CalibrationLogImport
{
public:
    struct Outcome
    {
        bool ok = false;
        QString error;
        qint64 linesRead = 0;
        qint64 added = 0;
    };

    // Whether a file starting with these bytes is a calibration log.
    static bool isCalibrationLog(const QByteArray &start);
    static Outcome import(ArchiveDatabase &archive, const QString &path);

private:
    struct Line;
    static bool parse(const QByteArray &text, Line *line);
    static bool add(ArchiveDatabase &archive, const Line &line, Outcome &outcome);
};
