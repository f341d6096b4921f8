/*
 * Opens a download file of any of its forms into a DownloadRead, choosing the parser by the
 * file-name suffix. A ".raw" file is rebuilt into tidy texts by the m_rawRebuild callback and
 * parsed from memory. A ".tidy.csv" file is parsed with the optional ".json" metadata and
 * ".events.csv" files beside it, and any other ".csv" file goes to the parts parser. Every path
 * ends in finish, which names the file, takes a serial number from the name, refuses a read with
 * no rows and composes the user message. Parsers record refusals, faults and notes in the
 * DownloadRead rather than returning errors.
 */
#include "logger/download/DownloadTableReader.h"

#include "logger/WholeFile.h"
#include "logger/download/CsvLines.h"
#include "logger/download/PartsCsvParser.h"
#include "logger/download/TidyCsvParser.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {
const QString TidySuffix = QStringLiteral(".tidy.csv");
// Caps how much of a metadata file is read (16 MiB).
constexpr qint64 MetadataBytesAtMost = 16 * 1024 * 1024;

// Opens the file and looks at its start; empty on success, else the reason.
QString open(QFile &file)
{
    // A FIFO or a device would block or never end.
    if (QFileInfo::exists(file.fileName()) && !QFileInfo(file.fileName()).isFile())
        return QStringLiteral("it is not a regular file");
    // The existence check above lets a missing file reach this open, so it is refused with the
    // open error.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    if (file.size() == 0)
        return QStringLiteral("the file is empty");
    // Only the first 4096 bytes are checked for encoding. peek leaves the read position at the
    // start, so CsvLines still reads the whole file.
    return CsvLines::encodingProblem(file.peek(4096));
}

// The serial number a download's file name starts with.
QString serialFromName(const QString &name)
{
    // The text before the first dash; "1234-run.tidy.csv" gives "1234". A name with no dash, or
    // one that starts with a dash, gives empty.
    const qsizetype dash = name.indexOf(u'-');
    return dash > 0 ? name.left(dash) : QString();
}

QString besideTidy(const QString &tidyPath, const QString &suffix)
{
    // Takes the suffix's length off the end without checking it, so the path must end in
    // ".tidy.csv" in some case; "a.tidy.csv" with ".json" gives "a.json".
    return tidyPath.chopped(TidySuffix.size()) + suffix;
}
} // namespace

QString DownloadTableReader::fileFilter() const
{
    return readsRaw() ? QStringLiteral("Downloads (*.csv *.CSV *.raw *.RAW);;All files (*)")
                      : QStringLiteral("Downloads (*.csv *.CSV);;All files (*)");
}

DownloadRead DownloadTableReader::read(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    DownloadRead result;
    // ".tidy.csv" must be tested before ".csv", which it also ends with, or tidy files would go to
    // the parts parser.
    if (name.endsWith(QStringLiteral(".raw"), Qt::CaseInsensitive))
        result = readRaw(path);
    else if (name.endsWith(TidySuffix, Qt::CaseInsensitive))
        result = readTidyFile(path);
    else if (name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        result = readPartsCsv(path);
    else
        result.refuse(QStringLiteral("only .CSV and .RAW files of a download can be opened"));
    // Every branch, a refused one included, goes through finish, so each result gets a file name
    // and a message.
    finish(result, name);
    return result;
}

DownloadRead DownloadTableReader::readPartsCsv(const QString &path)
{
    DownloadRead result;
    QFile file(path);
    const QString problem = open(file);
    if (!problem.isEmpty()) {
        result.refuse(problem);
        return result;
    }
    CsvLines lines(file);
    PartsCsvParser(lines, result).parse();
    return result;
}

DownloadRead DownloadTableReader::readTidyFile(const QString &path)
{
    DownloadRead result;
    TidyTexts texts;
    const QString metadataPath = besideTidy(path, QStringLiteral(".json"));
    if (QFileInfo::exists(metadataPath)) {
        QString error;
        // An unreadable metadata file only adds a note; the rows are still read without it.
        if (const std::optional<QByteArray> bytes = WholeFile::read(metadataPath, MetadataBytesAtMost, &error))
            texts.metadata = *bytes;
        else
            result.notes << QStringLiteral("its metadata file cannot be read");
    }
    QFile rows(path);
    QString problem = open(rows);
    if (!problem.isEmpty()) {
        result.refuse(problem);
        return result;
    }
    CsvLines lines(rows);
    TidyCsvParser tidy(lines, result);
    // When the metadata fails to parse, the rows are left unread and the result holds whatever the
    // parser recorded.
    if (!texts.metadata.isEmpty() && !tidy.parseMetadata(texts.metadata))
        return result;
    tidy.parse();
    QFile events(besideTidy(path, QStringLiteral(".events.csv")));
    // The events file is read only when the rows were accepted. Trouble opening it becomes a note,
    // not a refusal.
    if (!result.refused && events.exists()) {
        const QString eventsName = QFileInfo(events).fileName();
        problem = open(events);
        if (!problem.isEmpty()) {
            result.notes << eventsName + QStringLiteral(": ") + problem;
        } else {
            CsvLines eventLines(events);
            tidy.parseEvents(eventLines, eventsName);
        }
    }
    return result;
}

DownloadRead DownloadTableReader::readTidyText(const TidyTexts &texts, const QString &name)
{
    DownloadRead result;
    QBuffer rows;
    rows.setData(texts.rows);
    rows.open(QIODevice::ReadOnly);
    // The same encoding check as open applies to the in-memory rows: their first 4096 bytes.
    const QString problem = CsvLines::encodingProblem(texts.rows.left(4096));
    CsvLines lines(rows);
    TidyCsvParser tidy(lines, result);
    if (!problem.isEmpty())
        result.refuse(problem);
    else if (texts.metadata.isEmpty() || tidy.parseMetadata(texts.metadata))
        tidy.parse();
    // The events are parsed under the name "events", as in-memory texts have no file of their own.
    if (!result.refused && !texts.events.isEmpty()) {
        QBuffer events;
        events.setData(texts.events);
        events.open(QIODevice::ReadOnly);
        CsvLines eventLines(events);
        tidy.parseEvents(eventLines, QStringLiteral("events"));
    }
    finish(result, name);
    return result;
}

DownloadRead DownloadTableReader::readRaw(const QString &path) const
{
    DownloadRead result;
    // Without a rebuild callback, RAW files are refused.
    if (!m_rawRebuild) {
        result.refuse(QStringLiteral("RAW files cannot be opened by this version"));
        return result;
    }
    TidyTexts texts;
    QString error;
    if (!m_rawRebuild(path, &texts, &error)) {
        result.refuse(error);
        return result;
    }
    result = readTidyText(texts, QFileInfo(path).fileName());
    // The kind is set after parsing, so Raw replaces the kind the tidy parser set.
    result.table.facts.kind = DownloadTable::Kind::Raw;
    return result;
}

void DownloadTableReader::finish(DownloadRead &read, const QString &name)
{
    DownloadTable::Facts &facts = read.table.facts;
    facts.fileName = name;
    // A parts CSV takes its serial number only from its header; other forms fall back to the name.
    if (facts.serialNumber.isEmpty() && facts.kind != DownloadTable::Kind::PartsCsv)
        facts.serialNumber = serialFromName(name);
    // A read with no rows is refused, with a default reason only when the parser gave none.
    if (!read.refused && read.table.rowCount() == 0) {
        read.refused = true;
        if (read.fault.isEmpty())
            read.fault = QStringLiteral("it holds no rows of data");
    }
    QStringList problems;
    // A fault with a line number is written as "line n: reason".
    if (read.faultLine > 0)
        problems << QStringLiteral("line %1: %2").arg(read.faultLine).arg(read.fault);
    else if (!read.fault.isEmpty())
        problems << read.fault;
    problems += read.notes;
    // A refused read reports only its first problem. An accepted read with problems reports its
    // row count and all problems joined with "; ". An accepted read with no problems leaves the
    // message as it was.
    if (read.refused)
        read.message = QStringLiteral("%1 cannot be opened: %2.").arg(name, problems.first());
    else if (!problems.isEmpty())
        read.message = QStringLiteral("%1: read %2 %3; %4.")
                           .arg(name)
                           .arg(read.table.rowCount())
                           .arg(read.table.rowCount() == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                           .arg(problems.join(QStringLiteral("; ")));
}
