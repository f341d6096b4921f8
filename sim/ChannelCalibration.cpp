/*
 * Computes a channel's conversion factors and writes its calibration as 16 fixed-width text lines.
 * computeFactors sets slope, offset and the two sc outputs that lines() writes, so it must run
 * after the inputs change. defaultLines gives the lines for a channel with no calibration.
 */
#include "sim/ChannelCalibration.h"

#include "wire/WireFormats.h"

namespace {

QString pad(const QString &text, int width)
{
    // Passing true truncates, so the text is padded or cut to exactly width characters and every
    // field keeps its position.
    return text.leftJustified(width, ' ', true);
}

// Day number of a date, as the calibration due date is stored ("ddddd.").
QString dayNumber(const QDate &date)
{
    // Midnight of the date is turned into a serial; its text is cut to five characters and a dot
    // is added.
    return fnSerialText(fnDateToSerial(QDateTime(date, QTime(0, 0))), 0).left(5) + '.';
}

float conditionerOutput(const ChannelCalibration &c, float reading)
{
    // Zero excitation gives 0 instead of dividing by zero.
    if (c.excitation == 0)
        return 0;
    return reading * c.scExcitation * c.scGain / c.excitation + c.scOffset;
}

} // namespace

void ChannelCalibration::computeFactors()
{
    const float outA = conditionerOutput(*this, milliAt0);
    const float outB = conditionerOutput(*this, milliAt100);
    // This is the line through (outA, euAt0) and (outB, euAt100). For example, outputs 4 and 20
    // with EU 0 and 100 give slope 6.25 and offset -25. Equal outputs give slope 0, which leaves
    // offset equal to euAt0.
    slope = outA == outB ? 0.0f : (euAt0 - euAt100) / (outA - outB);
    offset = euAt0 - slope * outA;
    scOutputAt0 = offset;
    // The two outputs are the line evaluated at 0 and at 4095.
    scOutputAt100 = float(4095.0 * slope + offset);
}

QStringList ChannelCalibration::lines() const
{
    // The hex text of slope and offset is split into its first and last four characters, placed
    // across several lines.
    const QString slopeFP = fnFloatToHexFP(slope);
    const QString offsetFP = fnFloatToHexFP(offset);
    const QString blanks(4, ' ');
    return {
        pad(modelNumber, 8) + pad(serialNumber, 8),
        pad(engUnits, 4) + fnSciText(slope),
        pad(location, 4) + fnSciText(offset),
        fnSciText(scExcitation) + pad(excitationUnits, 4),
        fnSciText(scOffset) + slopeFP.left(4),
        fnSciText(scGain) + slopeFP.right(4),
        dayNumber(calDue) + "000000" + offsetFP.left(4),
        fnSciText(milliAt0) + offsetFP.right(4),
        fnSciText(euAt0) + blanks,
        fnSciText(fsEuAt0) + blanks,
        fnSciText(milliAt100) + blanks,
        fnSciText(euAt100) + QString::number(calType) + "   ",
        fnSciText(fsEuAt100) + blanks,
        fnSciText(excitation) + pad(excitationUnits, 4),
        fnSciText(scOutputAt0) + pad(QString::number(scOutputAt0, 'g', 7), 4),
        fnSciText(scOutputAt100) + pad(QString::number(scOutputAt100, 'g', 7), 4),
    };
}

QStringList ChannelCalibration::defaultLines(int channel, const QString &modelVersion)
{
    // Odd channels default to PSI with full scale 100, even channels to DegF with full scale 150.
    const bool odd = channel % 2 == 1;
    const QString full = fnSciText(odd ? 100 : 150);
    // A model version containing "MC" gets 5000 mV excitation; any other gets 4000 uA.
    const QString excitation = modelVersion.contains("MC") ? fnSciText(5000) + " mV "
                                                           : fnSciText(4000) + " uA ";
    return {
        "141541..Unknown.",
        QString(odd ? "PSI " : "DegF") + fnSciText(1),
        QStringLiteral("Ch%1").arg(channel, 2) + fnSciText(0),
        excitation,
        fnSciText(0) + "dum1",
        fnSciText(1) + "dum2",
        dayNumber(QDate(2005, 1, 1)) + "000000xxxx",
        fnSciText(0) + "dum3",
        fnSciText(0) + "dum4",
        fnSciText(odd ? -100 : -50) + "dum5",
        full + "dum6",
        full + "dum7",
        full + "dum8",
        fnSciText(4000) + "uAmp",
        fnSciText(0) + "dumE",
        fnSciText(4095) + "dumF",
    };
}
