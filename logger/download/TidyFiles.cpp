/*
 * Writes the tidy table and the events table under working names (the base plus the aborted
 * suffix), one UTF-8 line per scan or event. renameToFinal() gives them their final names. Each
 * write flushes unless writes are held. The first failure is told once, closes both files and
 * silences later writes until the next open(). paths() reports whichever names exist, chosen by
 * m_final.
 */
#include "logger/download/TidyFiles.h"

#include "logger/download/DownloadFiles.h"
#include "logger/download/TidyText.h"

const QString TidyFiles::TidyExtension = QStringLiteral(".tidy.csv");
const QString TidyFiles::EventsExtension = QStringLiteral(".events.csv");

TidyFiles::TidyFiles(Dialogs &dialogs)
    : m_dialogs(dialogs)
{
}

TidyFiles::~TidyFiles()
{
    close();
}

bool TidyFiles::open(const QString &base, const QList<TidyColumn> &columns, const FixedOffsetTime &clock)
{
    // Closes any previous pair and clears the failure, so one object can serve successive
    // downloads.
    close();
    m_base = base;
    m_columns = columns;
    m_clock = std::make_unique<FixedOffsetTime>(clock);
    m_final = false;
    m_failed = false;
    // A failed create has already closed both files through fail().
    if (!create(m_tidy, TidyExtension) || !create(m_events, EventsExtension))
        return false;
    write(m_tidy.get(), headerLine());
    write(m_events.get(), TidyText::line({QStringLiteral("after_scan"), QStringLiteral("time"),
                                          QStringLiteral("kind"), QStringLiteral("text")}));
    return !m_failed;
}

bool TidyFiles::create(std::unique_ptr<QFile> &file, const QString &extension)
{
    // NewOnly refuses an existing file instead of truncating it.
    file = std::make_unique<QFile>(m_base + DownloadFiles::AbortedSuffix + extension);
    if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    fail(*file);
    return false;
}

QString TidyFiles::headerLine() const
{
    QStringList names{QStringLiteral("scan"), QStringLiteral("time"), QStringLiteral("time_computed")};
    for (const TidyColumn &column : m_columns)
        names << column.countName() << column.valueName() << column.clipName();
    return TidyText::line(names);
}

void TidyFiles::addScan(const ScanRows::ScanRecord &scan)
{
    if (!m_tidy)
        return;
    // Every row carries time_computed, so files written here always have three lead cells.
    QStringList fields{QString::number(scan.number), m_clock->scanText(scan.time),
                       scan.timeComputed ? QStringLiteral("1") : QStringLiteral("0")};
    for (const TidyColumn &column : m_columns)
        fields += column.cells(scan.counts[column.column]);
    write(m_tidy.get(), TidyText::line(fields));
}

void TidyFiles::addEvent(const ScanRows::EventRecord &event)
{
    if (!m_events)
        return;
    const QString kind = event.kind == ScanRows::EventRecord::Kind::Status ? QStringLiteral("status")
                                                                            : QStringLiteral("sync_error");
    write(m_events.get(), TidyText::line({QString::number(event.afterScan), m_clock->scanText(event.time),
                                          kind, event.text}));
}

void TidyFiles::write(QFile *file, const QString &text)
{
    // After a failure, writes stop silently because the failure has already been told.
    if (!file || m_failed)
        return;
    const QByteArray bytes = text.toUtf8();
    // While writes are held, the bytes stay in QFile's buffer until releaseWrites() flushes them.
    if (file->write(bytes) != bytes.size() || (!m_holding && !file->flush()))
        fail(*file);
}

void TidyFiles::releaseWrites()
{
    m_holding = false;
    for (QFile *file : {m_tidy.get(), m_events.get()}) {
        // Checked on each pass, since the first file's failure closes both.
        if (m_failed)
            return;
        if (file && !file->flush())
            fail(*file);
    }
}

// Told once; the files stop there and keep what they hold.
void TidyFiles::fail(const QFile &file)
{
    // m_failed stays set until the next open().
    if (!m_failed)
        DownloadFiles::tellWriteFailed(m_dialogs, file);
    m_failed = true;
    close();
}

void TidyFiles::close()
{
    if (m_tidy)
        m_tidy->close();
    if (m_events)
        m_events->close();
    m_tidy.reset();
    m_events.reset();
}

bool TidyFiles::renameToFinal()
{
    close();
    // A failed or never-opened pair is not renamed. A missing working file is skipped without
    // failing.
    if (m_failed || m_base.isEmpty())
        return false;
    for (const QString &extension : {TidyExtension, EventsExtension}) {
        QFile working(m_base + DownloadFiles::AbortedSuffix + extension);
        if (working.exists() && !working.rename(m_base + extension)) {
            fail(working);
            return false;
        }
    }
    // paths() switches to the final names only from here.
    m_final = true;
    return true;
}

QStringList TidyFiles::paths() const
{
    QStringList paths;
    if (m_base.isEmpty())
        return paths;
    for (const QString &extension : {TidyExtension, EventsExtension}) {
        const QString path = m_base + (m_final ? QString() : DownloadFiles::AbortedSuffix) + extension;
        if (QFile::exists(path))
            paths << path;
    }
    return paths;
}
