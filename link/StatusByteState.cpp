/*
 * Decodes a logger status byte, given as hexadecimal text, into per-bit flags, label captions and
 * colours, a string of flag names, a test-status line and an alert. decode keeps only the low byte
 * of the parsed value and starts the alert from the text passed in. It then hands bits 0 to 7, in
 * ascending order, to decodeBit. Each bit first resets its label to dark green, then sets its flag
 * and, when the bit is set, its colour and name. The order matters: bit 6 overwrites the test
 * status that bit 4 wrote, and raiseAlert never lowers a red background.
 */
#include "link/StatusByteState.h"

#include "wire/WireFormats.h"

namespace {

using Colour = IndicatorColour;

// Bits 0 and 1 make the alert label red; bit 2 makes it yellow unless one of
// them already has.
void raiseAlert(StatusByteState &s, const QString &alert, Colour background)
{
    // The alert is appended after whatever text came in as priorAlertText, so several set bits
    // read one after another.
    s.alertText += alert;
    s.alertShown = true;
    // Once red, the background stays red. With bits 0 and 2 both set, bit 0 makes it Red and bit
    // 2's Yellow is skipped.
    if (s.alertBackground != Colour::Red)
        s.alertBackground = background;
}

// currentScan and eventScan are used only by bit 2.
void decodeBit(StatusByteState &s, int bit, bool set, qint64 currentScan, qint64 eventScan)
{
    StatusByteState::BitLabel &label = s.labels[size_t(bit)];
    label.colour = Colour::DarkGreen;
    switch (bit) {
    case 0:
        s.supplyLow = set;
        if (set) {
            label.colour = Colour::Red;
            s.flagNames += QStringLiteral("_VrawLO");
            raiseAlert(s, QStringLiteral("Power(Vraw)-LO -- "), Colour::Red);
        }
        break;
    case 1:
        s.batteryLow = set;
        if (set) {
            label.colour = Colour::Red;
            s.flagNames += QStringLiteral("_VBatLO");
            raiseAlert(s, QStringLiteral("Low-Battery -- "), Colour::Red);
        }
        break;
    case 2:
        s.stopOrTimeBase = set;
        // The test counts as stopped or paused unless the current scan is past the event scan.
        // Current 120 with event 120 gives Stop/Pause; current 121 gives TimeBase Error.
        s.stoppedOrPaused = set && !(currentScan > eventScan);
        if (set) {
            label.colour = Colour::Orange;
            if (s.stoppedOrPaused) {
                s.flagNames += QStringLiteral("_Stop/Pause");
                raiseAlert(s, QStringLiteral("Test Stopped/Paused -- "), Colour::Yellow);
            } else {
                s.flagNames += QStringLiteral("_TimeErr");
                raiseAlert(s, QStringLiteral("TimeBase Error -- "), Colour::Yellow);
            }
        }
        break;
    case 3:
        // Bits 3 and 5 raise no alert; they only colour the label and add a flag name.
        s.eepromInvalid = set;
        if (set) {
            label.colour = Colour::Red;
            s.flagNames += QStringLiteral("_EEInvalid");
        }
        break;
    case 4:
        s.loggingActive = set;
        // Bits 4 and 7 set a caption in both states, not only when the bit is set.
        label.caption = set ? QStringLiteral("Logging ON") : QStringLiteral("Logging OFF");
        s.testStatus = set ? QStringLiteral("Logging Enabled") : QStringLiteral("Logging Disabled");
        s.testStatusColour = set ? Colour::Green : Colour::Orange;
        if (set) {
            label.colour = Colour::Orange;
            s.flagNames += QStringLiteral("_LogEN");
        }
        break;
    case 5:
        s.memoryFull = set;
        if (set) {
            label.colour = Colour::Yellow;
            s.flagNames += QStringLiteral("_MemFull");
        }
        break;
    case 6:
        s.loggingDone = set;
        if (set) {
            label.colour = Colour::Orange;
            s.flagNames += QStringLiteral("_LogDone");
            // Decoded after bit 4, so a finished test reads as done.
            s.testStatus = QStringLiteral("Test Done");
            s.testStatusColour = Colour::Yellow;
        }
        break;
    case 7:
        s.dumpOn = set;
        label.caption = set ? QStringLiteral("Dump ON") : QStringLiteral("Dump OFF");
        if (set) {
            label.colour = Colour::Orange;
            s.flagNames += QStringLiteral("_DumpEN");
        }
        break;
    }
}

} // namespace

StatusByteState StatusByteState::decode(const QString &text, const QString &priorAlertText,
                                        qint64 currentScanNumber, qint64 eventScanNumber)
{
    StatusByteState s;
    s.text = text;
    // Only the low eight bits are kept: a parsed value of 0x1A5 gives 0xA5.
    s.value = quint8(fnHexToLong(text) & 0xFF);
    s.alertText = priorAlertText;
    // Bits are decoded in ascending order, so bit 6's "Test Done" replaces the logging status that
    // bit 4 set.
    for (int bit = 0; bit < 8; ++bit)
        decodeBit(s, bit, (s.value >> bit) & 1, currentScanNumber, eventScanNumber);
    return s;
}
