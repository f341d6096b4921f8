/*
 * Holds one channel's calibration as texts and doubles, built from the calibration window's boxes
 * or from a stored record, and turns it into sixteen fixed-width lines for the logger. The Numbers
 * table ties each field number to a double member and fixes the order of the numbers on those
 * lines; fromBoxes, fromRecord and applyTo all walk it. lines() gives nothing when any number lies
 * outside the float range or the due date has no day number, so no partial set is produced; the
 * hex slope and offset and the SC output texts appear only in blocks built from the window.
 * Factory defaults come as ready lines and as record values.
 */
#include "calibration/ChannelBlock.h"

#include "calibration/CalFields.h"
#include "calibration/CalNumbers.h"
#include "logger/ChannelCalRecord.h"
#include "wire/WireFormats.h"

namespace {

const QString Blanks4 = QStringLiteral("    ");

// The numbers of a block in line order, with the field they come from.
struct Number
{
    int field;
    double ChannelBlock::*member;
};

// The array index is the sci[] index in lines(): sci[0] is the slope from field 19 and sci[11] the
// excitation from field 10, so reordering here moves numbers between lines.
constexpr Number Numbers[] = {
    {19, &ChannelBlock::slope},        {20, &ChannelBlock::offset},
    {16, &ChannelBlock::scExcitation}, {17, &ChannelBlock::scOffset},
    {18, &ChannelBlock::scGain},       {7, &ChannelBlock::milliAt0},
    {8, &ChannelBlock::euAt0},         {9, &ChannelBlock::fsEuAt0},
    {11, &ChannelBlock::milliAt100},   {12, &ChannelBlock::euAt100},
    {13, &ChannelBlock::fsEuAt100},    {10, &ChannelBlock::excitation},
    {21, &ChannelBlock::scOutputAt0},  {22, &ChannelBlock::scOutputAt100},
};

} // namespace

ChannelBlock ChannelBlock::fromBoxes(const CalBoxes &boxes)
{
    ChannelBlock block;
    block.source = Source::Window;
    block.modelNumber = boxes[4];
    block.serialNumber = boxes[5];
    block.engUnits = boxes[6];
    block.location = boxes[14];
    block.excitationUnits = boxes[3];
    block.calDue = boxes[2];
    for (const Number &n : Numbers)
        block.*n.member = CalNumbers::value(boxes[n.field]);
    // Two-point calibration is type 1, otherwise 0.
    block.calType = boxes.twoPoint ? 1 : 0;
    // Only window blocks carry these texts; blocks from a record leave them empty.
    block.scOutputAt0Text = boxes[21];
    block.scOutputAt100Text = boxes[22];
    return block;
}

ChannelBlock ChannelBlock::fromRecord(const ChannelCalRecord &record)
{
    ChannelBlock block;
    block.source = Source::Record;
    block.modelNumber = record.modelNumber;
    block.serialNumber = record.serialNumber;
    block.engUnits = record.engUnits;
    block.location = record.location;
    block.excitationUnits = record.excitationUnits;
    block.calDue = record.calDue;
    for (const Number &n : Numbers)
        block.*n.member = CalNumbers::value(CalFields::recordText(record, n.field));
    block.calType = record.calType;
    return block;
}

std::optional<QStringList> ChannelBlock::lines() const
{
    std::optional<QString> sci[std::size(Numbers)];
    for (std::size_t i = 0; i < std::size(Numbers); ++i) {
        const std::optional<float> value = CalNumbers::toFloat(this->*Numbers[i].member);
        // One number beyond the float range ends the whole conversion with nothing.
        if (!value)
            return std::nullopt;
        sci[i] = fnSciText(*value);
    }
    const std::optional<QDate> due = CalNumbers::dueDate(calDue);
    // The due date must parse and fit the five-digit day number, or there are no lines.
    const std::optional<QString> day = due ? CalNumbers::dayNumberText(*due) : std::nullopt;
    if (!day)
        return std::nullopt;

    const bool window = source == Source::Window;
    // Each hex text is split over two lines: its first four characters on one, the rest on the
    // next.
    const QString slopeHex = fnFloatToHexFP(float(slope));
    const QString offsetHex = fnFloatToHexFP(float(offset));
    const auto pad = CalFields::pad;
    // Only the last digit of calType is written: 12 writes "2".
    const QString digit = QString::number(calType).right(1);
    return QStringList{
        pad(modelNumber, 8) + pad(serialNumber, 8),
        pad(engUnits, 4) + *sci[0],
        pad(location, 4) + *sci[1],
        *sci[2] + pad(excitationUnits, 4),
        *sci[3] + (window ? slopeHex.left(4) : Blanks4),
        *sci[4] + (window ? slopeHex.mid(4) : Blanks4),
        *day + QStringLiteral("000000") + (window ? offsetHex.left(4) : QStringLiteral("xxxx")),
        *sci[5] + (window ? offsetHex.mid(4) : Blanks4),
        *sci[6] + Blanks4,
        *sci[7] + Blanks4,
        *sci[8] + Blanks4,
        *sci[9] + digit + QStringLiteral("   "),
        *sci[10] + Blanks4,
        *sci[11] + pad(excitationUnits, 4),
        *sci[12] + (window ? pad(scOutputAt0Text, 4) : Blanks4),
        *sci[13] + (window ? pad(scOutputAt100Text, 4) : Blanks4),
    };
}

void ChannelBlock::applyTo(ChannelCalRecord &record) const
{
    // Texts are stored padded to their fixed widths: 8 for model and serial, 4 for the others.
    record.modelNumber = CalFields::pad(modelNumber, 8);
    record.serialNumber = CalFields::pad(serialNumber, 8);
    record.engUnits = CalFields::pad(engUnits, 4);
    record.location = CalFields::pad(location, 4);
    record.excitationUnits = CalFields::pad(excitationUnits, 4);
    record.calDue = calDue;
    record.calType = qint16(calType);
    for (const Number &n : Numbers) {
        // Here a number beyond the float range becomes 0 instead of stopping the conversion.
        const float value = CalNumbers::toFloat(this->*n.member).value_or(0.0f);
        *CalFields::quantity(record, n.field) = {fnSciText(value), value};
    }
}

// Sixteen lines in the order lines() uses, with placeholder texts where a window block puts hex or
// SC output texts; millivolts picks the units tag on the fourth line.
QStringList ChannelBlock::factoryDefaults(int channel, bool millivolts)
{
    const QString dum3 = QStringLiteral("dum3");
    const QString zero = fnSciText(0.0f);
    const QString fourThousand = fnSciText(4000.0f);
    return QStringList{
        QStringLiteral("..None....None.."),
        QStringLiteral(" mV ") + fnSciText(1.0f),
        QStringLiteral("Ch") + QStringLiteral("%1").arg(channel, 2, 10, QLatin1Char(' ')) + zero,
        fnSciText(1000.0f) + (millivolts ? QStringLiteral(".mV.") : QStringLiteral(".uA.")),
        fnSciText(1000.0f) + QStringLiteral("dum2"),
        fnSciText(1.0f) + dum3,
        *CalNumbers::dayNumberText(QDate(2000, 1, 1)) + QStringLiteral("000000xxxx"),
        zero + dum3,
        zero + dum3,
        zero + dum3,
        fourThousand + dum3,
        fourThousand + dum3,
        fourThousand + dum3,
        zero + dum3,
        zero + QStringLiteral("xxxE"),
        fnSciText(4095.0f) + QStringLiteral("yyyF"),
    };
}

void ChannelBlock::applyFactoryValues(ChannelCalRecord &record)
{
    // Only the float values change, to the numbers factoryDefaults writes; each field's text stays
    // as it was.
    record.scGain.value = 1.0f;
    for (CalValue *zero : {&record.milliAt0, &record.euAt0, &record.fsEuAt0, &record.excitation,
                           &record.scOutputAt0})
        zero->value = 0.0f;
    for (CalValue *top : {&record.milliAt100, &record.euAt100, &record.fsEuAt100})
        top->value = 4000.0f;
    record.scOutputAt100.value = 4095.0f;
}

std::optional<int> ChannelBlock::progressAfter(int line)
{
    if (line == 15)
        return 7;
    if (line % 2 == 1 && line <= 11)
        return (line + 1) / 2;
    return std::nullopt;
}
