/*
 * Writes a synthetic logger download as CSV text. It writes a block of logger fields, then the
 * channel name, slope, offset and unit rows, each shifted right past a run of commas, then one row
 * per scan, then an end line. Each scan row holds the scan number, a timestamp one second after
 * the last, eight counts and eight spreadsheet formulas built from column letters and the row
 * number.
 */
#include "benchmarks/FullLoggerCsv.h"

#include <QFile>
#include <cmath>

namespace FullLoggerCsv {

namespace {

// Converts a 1-based column number to spreadsheet letters in bijective base 26, building from the
// last letter. For example, 28 gives 'B' from (27 % 26), then n = 27 / 26 = 1 gives 'A', so the
// result is "AB". A value of zero or less gives an empty string.
QString columnLetters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

void write(const QString &path, const QString &serial, const QDateTime &start, int scans)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Ten leading commas (Channels + 2) put each label row's label in column K and its channel
    // entries from column L.
    const QByteArray pad(Channels + 2, ',');
    const QByteArray startText = start.toString("yyyy-MM-dd hh:mm:ss").toLatin1();
    file.write("Description:,\"Benchmark\"\r\nDownload Time Zone:,0,Initialization Time Zone:,+00\r\n"
               "Model Version:,\"T410-8MC\",Serial Number:,\"" + serial.toLatin1() + "\"\r\n"
               "Period:,00:00:01,Waits:,00:00:00,scans:," + QByteArray::number(scans) + ",Active Chans:,8\r\n"
               "Start Date:," + startText + "\r\n\r\n");
    QByteArray chans = pad + "Chans:,", slope = pad + "Slope:,", offset = pad + "Offset:,", eu = pad + "EU's:,";
    for (int c = 1; c <= Channels; ++c) {
        chans += "chan. " + QByteArray::number(c) + ',';
        slope += "+2.50000E-01,";
        offset += "-1.00000E+01,";
        eu += "\"PSI \",";
    }
    file.write(chans + "\r\n" + slope + "\r\n" + offset + "\r\n" + eu + "\r\n\r\n");
    file.write("Scan#,Date_Time\r\nStart of Downloaded Data,,Counts\r\n");
    for (int s = 0; s < scans; ++s) {
        QByteArray row = QByteArray::number(s + 1) + ',' + start.addSecs(s).toString("yyyy-MM-dd hh:mm:ss").toLatin1() + ',';
        for (int c = 1; c <= Channels; ++c)
            row += QByteArray::number(2000 + int(1500 * std::sin(s / 5000.0 + c))) + ',';
        // The extra comma leaves one empty column between the counts (C..J) and the formulas.
        row += ',';
        for (int c = 0; c < Channels; ++c)
            row += QStringLiteral("=%1%2*%3$13+%3$14+%3$12,").arg(columnLetters(3 + c)).arg(s + 20).arg(columnLetters(12 + c)).toLatin1();
        file.write(row + "\r\n");
    }
    file.write("End of Downloaded Data," + start.addSecs(scans).toString("yyyy-MM-dd hh:mm:ss").toLatin1() + "\r\n");
}

} // namespace FullLoggerCsv
