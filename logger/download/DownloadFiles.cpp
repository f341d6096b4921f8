/*
 * Picks the download's base name, creates its working files, stores lines, and gives the files
 * their final names. A name is proposed from the serial number and the time; while that name or
 * its working files exist, a three-digit counter is added. The operator then chooses, and any name
 * already in use is refused. The order of use is subOpenFile or openAt, then subStoreLine,
 * storeLines and releaseWrites, then subCloseFiles, and renameToFinal last. The first failed write
 * sets m_failed and shows the box. Every later store returns false without writing.
 */
#include "logger/download/DownloadFiles.h"

#include "logger/download/SafeFileName.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

const QString DownloadFiles::DialogTitle = QStringLiteral("Save Download File As");
const QString DownloadFiles::DialogFilter = QStringLiteral("All Files (*.*)");
const QString DownloadFiles::ExistsMessage = QStringLiteral("File already exists--Overwrite not allowed.");
const QString DownloadFiles::AbortedSuffix = QStringLiteral("_Aborted");

namespace {
const QString LineEnd = QStringLiteral("\r\n");
}

DownloadFiles::DownloadFiles(Dialogs &dialogs)
    : m_dialogs(dialogs)
{
}

DownloadFiles::~DownloadFiles()
{
    subCloseFiles();
}

QString DownloadFiles::proposedBase(const QString &serialNumber, const QDateTime &now)
{
    // The name ends in a space, so a counter added by subOpenFile comes after it.
    return SafeFileName::part(serialNumber) + u'-' + now.toString(QStringLiteral("yyyyMMdd-hhmmss"))
        + u' ';
}

bool DownloadFiles::baseInUse(const QString &base)
{
    const QFileInfo info(base);
    const QString name = info.fileName();
    // Hidden and system files are listed too, so a file the operator cannot see still blocks the
    // name.
    const QStringList used = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : used) {
        // A file counts as using the base when it has the name followed by any extension, is a
        // working file of that name, or has the bare name with no extension. All matches ignore
        // case.
        if (file.startsWith(name + u'.', Qt::CaseInsensitive)
            || file.startsWith(name + AbortedSuffix + u'.', Qt::CaseInsensitive)
            || file.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DownloadFiles::subOpenFile(const QString &serialNumber, const QDateTime &now,
                                const Options &options)
{
    subCloseFiles();
    m_csvLines = 0;
    m_failed = false;
    m_created.clear();
    const QString folder = QDir(options.folder).absolutePath();
    QString proposed = folder + u'/' + proposedBase(serialNumber, now);
    // The counter starts at 2 and is padded to three digits, so the second try is the base
    // followed by "002". It only grows until a name is free.
    for (int counter = 2; baseInUse(proposed); ++counter)
        proposed = folder + u'/' + proposedBase(serialNumber, now)
            + QStringLiteral("%1").arg(counter, 3, 10, QChar(u'0'));
    // The operator may choose any name; an empty result means the dialog was cancelled.
    m_base = chooseBase(proposed, folder);
    if (m_base.isEmpty())
        return false;
    return createFiles(options);
}

bool DownloadFiles::openAt(const QString &base, const Options &options)
{
    subCloseFiles();
    m_csvLines = 0;
    m_failed = false;
    m_base = base;
    // Unlike subOpenFile, this asks no new name: a used base ends the open after the box.
    if (baseInUse(base)) {
        m_dialogs.Message_Box(ExistsMessage, Dialogs::OkOnly, QString());
        return false;
    }
    return createFiles(options);
}

bool DownloadFiles::createFiles(const Options &options)
{
    // The CSV file is made first; if it fails, no RAW file is tried.
    if (options.csv && !create(m_csv, QStringLiteral(".CSV")))
        return false;
    // Kept so that renameToFinal can delete a RAW file that exists only for resuming.
    m_rawWanted = options.raw;
    if ((options.raw || options.rawForResume) && !create(m_raw, QStringLiteral(".RAW")))
        return false;
    return true;
}

// The name chosen loses its extension only: a dot in a folder name stays.
QString DownloadFiles::chooseBase(const QString &proposed, const QString &folder)
{
    for (;;) {
        const QString chosen = m_dialogs.getSaveFileName(DialogTitle, proposed, DialogFilter);
        if (chosen.isEmpty())
            return QString();
        const QFileInfo info(chosen);
        const QString dir = info.path().isEmpty() ? folder : info.absolutePath();
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        // "run.csv" gives "run", while ".csv" keeps its whole name because its dot is at index 0.
        const QString base = dir + u'/' + (dot > 0 ? name.left(dot) : name);
        if (!baseInUse(base))
            return base;
        // The dialog opens again after the box, until a free name or a cancel.
        m_dialogs.Message_Box(ExistsMessage, Dialogs::OkOnly, QString());
    }
}

bool DownloadFiles::create(std::unique_ptr<QFile> &file, const QString &extension)
{
    file = std::make_unique<QFile>(m_base + AbortedSuffix + extension);
    // NewOnly fails on an existing file, so a working file is never overwritten.
    if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_created << extension;
        return true;
    }
    writeFailed(*file);
    file.reset();
    // This closes a CSV file that was already opened; its working file stays on the disk.
    subCloseFiles();
    return false;
}

bool DownloadFiles::subStoreLine(const QString &rawText, const QString &csvText)
{
    if (m_failed)
        return false;
    if (!rawText.isEmpty() && !write(m_raw.get(), rawText))
        return false;
    if (!csvText.isEmpty()) {
        if (!write(m_csv.get(), csvText))
            return false;
        // An embedded line break adds a row: "a\nb" counts 2 lines, because write adds the last
        // line end.
        m_csvLines += int(csvText.count(u'\n')) + 1;
    }
    return true;
}

bool DownloadFiles::storeLines(Target target, const QStringList &lines)
{
    if (m_failed)
        return false;
    if (lines.isEmpty())
        return true;
    const bool csv = target == Target::Csv;
    if (!write(csv ? m_csv.get() : m_raw.get(), lines.join(LineEnd)))
        return false;
    if (csv)
        m_csvLines += int(lines.size());
    return true;
}

bool DownloadFiles::write(QFile *file, const QString &text)
{
    // A file that is not open takes the text silently, so csvLines still counts the rows.
    if (!file)
        return true;
    const QByteArray bytes = (text + LineEnd).toUtf8();
    // A file whose folder was removed still takes writes, into nothing that
    // can be found again: looked at every so many lines, it ends the download.
    if (file->write(bytes) == bytes.size() && (m_holding || file->flush())
        && (++m_writes % VanishedCheckLines != 0 || QFileInfo::exists(file->fileName())))
        return true;
    writeFailed(*file);
    return false;
}

bool DownloadFiles::releaseWrites()
{
    m_holding = false;
    for (QFile *file : {m_raw.get(), m_csv.get()}) {
        // The check stops at the first failure, so a second box is not shown for the other file.
        if (m_failed)
            return false;
        if (file && !file->flush())
            writeFailed(*file);
    }
    return !m_failed;
}

void DownloadFiles::writeFailed(const QFile &file)
{
    m_failed = true;
    tellWriteFailed(m_dialogs, file);
}

// Says what is really left: the working files found on the disk, or that
// the folder is gone.
void DownloadFiles::tellWriteFailed(Dialogs &dialogs, const QFile &file)
{
    const QFileInfo info(file.fileName());
    QString kept;
    if (!info.dir().exists()) {
        kept = QStringLiteral("The folder %1 no longer exists: nothing of this download is kept.")
                   .arg(QDir::toNativeSeparators(info.absolutePath()));
    } else {
        QString stem = info.completeBaseName();
        // With the suffix removed, the listing finds this download's working files whichever one
        // failed.
        if (stem.endsWith(AbortedSuffix))
            stem.chop(AbortedSuffix.size());
        const QStringList files =
            info.dir().entryList({stem + AbortedSuffix + QStringLiteral(".*")}, QDir::Files, QDir::Name);
        kept = files.isEmpty()
            ? QStringLiteral("No file of this download is left in %1.").arg(QDir::toNativeSeparators(info.absolutePath()))
            : QStringLiteral("What was written before is kept in %1 (a RAW file is kept for resuming the "
                             "download even when the RAW option is off).")
                  .arg(files.join(QStringLiteral(", ")));
    }
    dialogs.Message_Box(QStringLiteral("The download file could not be written:\r\n%1\r\n%2\r\n\r\n%3")
                            .arg(QDir::toNativeSeparators(file.fileName()),
                                 file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("The file is gone."),
                                 kept),
                        int(Dialogs::OkOnly) | Dialogs::Critical,
                        QStringLiteral("Download File Error"));
}

void DownloadFiles::subCloseFiles()
{
    if (m_raw)
        m_raw->close();
    if (m_csv)
        m_csv->close();
    m_raw.reset();
    m_csv.reset();
}

bool DownloadFiles::renameToFinal()
{
    // Only files this download created are renamed. QFile::rename does not replace an existing
    // file, so a clash also fails here.
    for (const QString &extension : std::as_const(m_created)) {
        QFile working(m_base + AbortedSuffix + extension);
        if (extension == QLatin1String(".RAW") && !m_rawWanted) {
            working.remove();
            continue;
        }
        if (!working.rename(m_base + extension)) {
            writeFailed(working);
            return false;
        }
    }
    return true;
}
