/*
 * Builds the note lines that close a download's files from a Facts record. lines() appends each
 * warning block in a fixed order: premature end, low battery, status event, alerts, cancel and
 * short scan period. The operator's own text follows last, split by operatorLines(). The two
 * notice builders are also called on their own for the message box.
 */
#include "logger/download/DownloadNotes.h"

namespace DownloadNotes {

namespace {
constexpr int NoteWidth = 40;
constexpr quint32 ReliablePeriodSeconds = 10;
} // namespace

QStringList prematureNotice(qint64 addressReached, qint64 endAddress)
{
    // The total printed is endAddress minus 16. For example, 2048 reached with an end of 4096
    // prints "at 2048 out of 4080".
    return {
        QStringLiteral("                        ****** WARNING! *****"),
        QStringLiteral("      PREMATURE TERMINATION OF DATA DOWNLOAD"),
        QString(),
        QStringLiteral("at %1 out of %2").arg(addressReached).arg(endAddress - 16),
        QString(),
        QStringLiteral("Please note 'logger connected' and 'CTS' status."),
        QStringLiteral("If CTS is RED, and logger is disconnected, then"),
        QStringLiteral("please disconnect, reconnect, and try the download again."),
        QStringLiteral("You can force the communications to low speed (9600 baud)"),
        QStringLiteral("by UN-clicking the 'autobaud' selection in the lower left corner"),
        QStringLiteral("of the DEFAULT tab. This will allow data recovery."),
        QStringLiteral("Please report consistent problems with one unit to Korvan."),
    };
}

// The positions are byte addresses in the data memory, so they are called bytes.
QStringList cancelNotice(qint64 addressReached, qint64 endAddress)
{
    // qMin caps the reached address at the end address. For example, 4112 reached with an end of
    // 4096 prints "4096 of 4096 bytes".
    return {QStringLiteral("Download was canceled. This is only a partial data file."),
            // The last line read may run past the end of the data.
            QStringLiteral("%1 of %2 bytes of data read.").arg(qMin(addressReached, endAddress)).arg(endAddress)};
}

// A CR LF pair counts as one break, while a lone CR or LF is one break each, so blank lines
// survive as empty strings. A space met once the line holds 40 characters ends the line and is
// dropped. A word with no spaces is never split: 45 letters followed by " x" gives two lines, the
// 45 letters and "x".
QStringList operatorLines(const QString &text)
{
    QStringList result;
    QString line;
    bool lineOpen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Skipping the LF here keeps CR LF from producing an extra empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result << std::exchange(line, QString());
            lineOpen = false;
        } else if (c == u' ' && line.size() >= NoteWidth) {
            result << std::exchange(line, QString());
            lineOpen = false;
        } else {
            line += c;
            lineOpen = true;
        }
    }
    // A last line without a break is kept. Text that ends in a break adds no trailing empty line,
    // and empty text gives an empty list.
    if (lineOpen)
        result << line;
    return result;
}

QStringList lines(const Facts &f)
{
    QStringList notes;
    if (f.premature)
        notes += prematureNotice(f.addressReached, f.endAddress);
    if (f.lowBattery)
        notes << QStringLiteral("WARNING: Low Battery occured during test.")
              << QStringLiteral("Logger operation and data is questionable if Vbat < 7 volts.");
    // The status event is reported only when the first event was reached and at least one of the
    // two low bits of status is set.
    if (f.firstEventReached && (f.status & 0x03))
        notes << QStringLiteral("WARNING: Status Event.")
              << QStringLiteral("First Status Event occured at scan number %1.").arg(f.firstEventScan);
    if (!f.alerts.isEmpty())
        notes << QStringLiteral("Alerts: ") + f.alerts;
    if (f.cancelled)
        notes += cancelNotice(f.addressReached, f.endAddress);
    // A period under 10 seconds adds the reliability warning. A periodSeconds left at its default
    // of 0 also triggers it.
    if (f.periodSeconds < ReliablePeriodSeconds)
        notes << QStringLiteral("The scan interval was set to %1.").arg(f.periodText)
              << QStringLiteral("When the scan interval is set less than 10 Secs communications are not reliable.")
              << QStringLiteral("Reporting of errors - alarms - and their related scan numbers is probably incorrect.");
    notes += operatorLines(f.operatorNotes);
    return notes;
}

} // namespace DownloadNotes
