/*
 * Converts between header line records and the bytes of a header data file. text() writes the
 * marker record and then one quoted address and quoted text per record, CR LF after each, as
 * Latin-1. parse() goes the other way and stops at the first fault, recording it in Parsed.
 * check() sorts a record by its length alone, and addresses() gives the 256 line addresses
 * 0000-0FF0 that both the backup read and the completeness check walk.
 */
#include "logger/HeaderDataFile.h"

#include "logger/ControlText.h"
#include "wire/WireFormats.h"
#include "logger/QuotedRecords.h"

#include <QRegularExpression>
#include <QSet>

const QString HeaderDataFile::Marker = QStringLiteral("Logger Header Data");

namespace {
const QString CrLf = QStringLiteral("\r\n");

bool isHexDigits(const QString &text)
{
    // The pattern also matches an empty string; it is only applied to texts already known to be 32
    // long.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    return hex.match(text).hasMatch();
}
} // namespace

QList<int> HeaderDataFile::addresses()
{
    QList<int> result;
    for (int address = 0; address < HeaderEnd; address += 0x10)
        result << address;
    return result;
}

QByteArray HeaderDataFile::text(const QList<Record> &records)
{
    QString text = QuotedRecords::quoted(Marker) + CrLf;
    for (const Record &record : records) {
        text += QuotedRecords::quoted(fnHex4(record.address)) + u',' + QuotedRecords::quoted(ControlText::blanked(record.text))
            + CrLf;
    }
    // Header text is bytes: one character each, as the logger holds them.
    return text.toLatin1();
}

HeaderDataFile::Check HeaderDataFile::check(const Record &record)
{
    // Only the length counts, not the address: a 32-character text at 0300 is classed Hex as well.
    if (record.text.size() == 32)
        return Check::Hex;
    if (record.text.size() == 16)
        return Check::Text;
    return Check::BadLength;
}

// The whole file is checked before anything is written: a file that lacks
// a header line or holds more than a header would leave the logger with a
// header mixed from two.
HeaderDataFile::Parsed HeaderDataFile::parse(const QByteArray &bytes)
{
    Parsed parsed;
    // Blank lines at the end are no records; any other line past the limit is.
    QStringList lines = QuotedRecords::lines(bytes, int(bytes.size()) + 1, QuotedRecords::Encoding::Latin1);
    if (QuotedRecords::items(lines.first()).first() != Marker) {
        parsed.problem = Problem::WrongMarker;
        return parsed;
    }
    // At least the marker line is kept, so the count below and the loop stay valid.
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // The marker line counts too: a full header is 256 records plus the marker, 257 lines, and
    // badLine 1001 is the first line past the limit.
    if (lines.size() > MaxLines) {
        parsed.problem = Problem::TooManyLines;
        parsed.badLine = MaxLines + 1;
        return parsed;
    }
    static const QRegularExpression addressForm(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    QSet<int> seen;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QString &line = lines[n];
        if (line.trimmed().isEmpty())
            continue;
        const QStringList items = QuotedRecords::items(line);
        // A missing second item gives an empty text, which check() later classes BadLength rather
        // than refusing here.
        const Record record{items.first().toInt(nullptr, 16), items.value(1)};
        const auto refuse = [&](Problem problem) {
            parsed.problem = problem;
            parsed.badAddress = items.first();
            parsed.badText = record.text;
            parsed.badLine = int(n + 1);
        };
        // Only whole lines inside the header, each once.
        if (!addressForm.match(items.first()).hasMatch() || record.address % 0x10 != 0
            || record.address >= HeaderEnd) {
            refuse(Problem::BadAddress);
            return parsed;
        }
        if (seen.contains(record.address)) {
            refuse(Problem::DuplicateAddress);
            return parsed;
        }
        if (ControlText::contains(record.text)) {
            refuse(Problem::ControlCharacter);
            return parsed;
        }
        // Records of the wrong length pass; the load asks the operator about them.
        if (check(record) == Check::Hex && !isHexDigits(record.text)) {
            refuse(Problem::NotHexDigits);
            return parsed;
        }
        seen.insert(record.address);
        parsed.records << record;
    }
    if (parsed.records.isEmpty()) {
        parsed.problem = Problem::NoRecords;
        return parsed;
    }
    // The first absent address in address order is the one reported.
    for (int address : addresses()) {
        if (!seen.contains(address)) {
            parsed.problem = Problem::Incomplete;
            parsed.badAddress = fnHex4(address);
            return parsed;
        }
    }
    return parsed;
}
