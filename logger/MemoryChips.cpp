/*
 * Maps a memory chip size in kilobits to the type code and byte count the logger header stores. It
 * also fills the header's memory fields from a chip count and an index into a list of sizes.
 */
#include "logger/MemoryChips.h"

#include "wire/WireFormats.h"
#include "logger/LoggerHeader.h"

#include <array>

namespace {

struct ChipSize
{
    int kilobits;
    qint16 code;
    quint32 bytes;
};

constexpr std::array ChipSizes = {
    ChipSize{128, 0, 16384},   ChipSize{256, 1, 32768},    ChipSize{512, 2, 65536},
    ChipSize{1024, 3, 131072}, ChipSize{2048, 4, 262144}, ChipSize{4096, 5, 524288},
};
// A size not in the table falls back to this entry, so every lookup returns a code and a byte
// count rather than failing.
constexpr ChipSize UnknownSize{0, 3, 65536};

constexpr std::array TypeList = {128, 256, 512, 1024, 2048, 4096};

const ChipSize &chipSize(int kilobits)
{
    for (const ChipSize &size : ChipSizes) {
        if (size.kilobits == kilobits)
            return size;
    }
    return UnknownSize;
}

} // namespace

std::span<const int> MemoryChips::typeKilobits()
{
    return TypeList;
}

qint16 MemoryChips::typeCode(int kilobits)
{
    return chipSize(kilobits).code;
}

quint32 MemoryChips::chipBytes(int kilobits)
{
    return chipSize(kilobits).bytes;
}

void MemoryChips::subCalcMemSize(LoggerHeader &header, int chipValue, int typeValue,
                                 std::span<const int> typeList)
{
    // A chip count outside 1..MaxChips is stored as 0, which makes memoryInstalled 0 as well.
    header.memoryChips = qint16(chipValue >= 1 && chipValue <= MaxChips ? chipValue : 0);
    const bool listed = typeValue >= 0 && typeValue < int(typeList.size());
    // An index outside the list takes its first entry: typeValue 9 with the six-entry TypeList
    // gives 128 kbit, code 0 and 16384 bytes. An empty list gives 0 kbit, which takes the fallback
    // entry.
    const int kilobits = typeList.empty() ? 0 : typeList[listed ? typeValue : 0];
    header.memoryTypeCode = typeCode(kilobits);
    header.chipBytes = chipBytes(kilobits);
    // Example: 4 chips of 256 kbit give 4 * 32768 = 131072 bytes installed.
    header.memoryInstalled = quint32(header.memoryChips) * header.chipBytes;
    header.memoryInstalledHex = fnHex6(qint32(header.memoryInstalled));
}
