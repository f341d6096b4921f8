/*
 * Builds the event and status text that opens the CSV file from a captured live block. build
 * computes the scan numbers first, because both the event sentence and the status flags depend on
 * them. It then writes the capture time, the event sentence, a blank line and the status-flags
 * line, each ended by CR LF. Finally it chooses the first-scan note from the preset waiting count.
 */
#include "logger/EventLines.h"

#include "wire/WireFormats.h"

namespace {
// A waiting time at or above this is a first scan the firmware took 4:15 early.
constexpr quint32 LateFirstScanWait = 256;
const QString LineEnd = QStringLiteral("\r\n");
} // namespace

EventLines EventLines::build(const LiveBlockValues &values, const EventCapture::StatusInputs &status,
                             const QDateTime &capturedAt, int wordsPerScan)
{
    EventLines result;
    result.computeScanNumbers(values, wordsPerScan);
    result.lines = QStringLiteral("Header Downloaded:,")
        + capturedAt.toString(QStringLiteral("yyyy MM dd hh:mm:ss"));
    result.addEventLines(status);
    // A preset wait of 255 gives the on-time note; 256 or more gives the early note.
    result.firstScanNote = values.preset.waits.value < LateFirstScanWait
        ? QStringLiteral("NOTE: Normal First Scan, On Time!")
        : QStringLiteral("NOTE: possible False First Scan, 4:15 early!");
    return result;
}

void EventLines::computeScanNumbers(const LiveBlockValues &values, int wordsPerScan)
{
    // Without an event, or without channels, there is nothing to divide by;
    // numbers left from an earlier logger would mislead the flags line.
    if (values.eventChannels.value == 0 || wordsPerScan <= 0) {
        eventScanNumber = 0;
        currentScanNumber = 0;
    } else {
        // Both pointers are converted with the same words per scan, so the two numbers can be
        // compared.
        eventScanNumber = scanNumberAt(values.eventPointer.value, wordsPerScan);
        currentScanNumber = scanNumberAt(values.active.pointer.value, wordsPerScan);
    }
    // With no event pointer noted (zero), the current scan stands in as the first event scan.
    firstEventScan = values.eventPointer.value > 0 ? eventScanNumber : currentScanNumber;
}

void EventLines::addEventLines(const EventCapture::StatusInputs &status)
{
    // Bits 0 and 1, supply or battery low, turn the event sentence into a warning.
    const bool supplyAlert = status.value & 0x03;
    // A first event scan of 0 or less writes only the field separator.
    if (firstEventScan >= 1) {
        lines += supplyAlert ? QStringLiteral(",WARNING: A Status Event occured. ") : QStringLiteral(",");
        lines += QStringLiteral("First event noted occured at scan number ") + QString::number(firstEventScan)
            + u'.';
    } else {
        lines += u',';
    }
    lines += LineEnd + LineEnd + QStringLiteral("Status Flags set at Download:,") + status.text
        + statusFlags(status.value) + LineEnd;
}

QString EventLines::statusFlags(quint8 status) const
{
    QString flags;
    if (status & 0x01)
        flags += QStringLiteral(" Power (Vraw) --,");
    if (status & 0x02)
        flags += QStringLiteral(" Battery Low --,");
    if (status & 0x04) {
        // This is the same test as bit 2 in StatusByteState: a current scan past the event scan
        // means a timebase error.
        flags += currentScanNumber > eventScanNumber ? QStringLiteral(" TimeBase Errorxx --,")
                                                     : QStringLiteral("Test Stopped/Paused -- ,");
    }
    if (status & 0x08)
        flags += QStringLiteral(" EEProm Invalid --,");
    if (status & 0x10)
        flags += QStringLiteral(" Logging Enabled --,");
    if (status & 0x20)
        flags += QStringLiteral(" Memory Full --,");
    // Bit 7 adds no flag text.
    if (status & 0x40)
        flags += QStringLiteral(" All Scans Taken, normal end of test");
    return flags;
}
