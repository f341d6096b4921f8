// How fast the archive takes and gives back downloads, not an assertion:
//   ./build/benchmarks/archive_benchmark                  SQLite
//   ./build/benchmarks/archive_benchmark postgresql://... PostgreSQL (a
//        database of its own is made on that server and dropped at the end)
// 1. Import: the spreadsheet CSV of a full 4 MiB logger (2,097,152
//    readings), read and imported as `archive import` does, after a quarter
//    of it, with the process's peak memory after each.
// 2. Export: an archive holding 100 loggers, each with a year of hourly
//    scans of eight channels in twelve monthly tests; one logger's year is
//    exported as one tidy series.
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveImport.h"
#include "benchmarks/FullLoggerCsv.h"
#include "logger/download/DownloadRead.h"
#include "logger/download/DownloadTableReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int Loggers = 100;
constexpr int Months = 12;
constexpr int HoursAMonth = 730;

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A month of hourly scans of one logger, as a reader would have read it.
DownloadRead month(int logger, int index)
{
    DownloadRead read;
    DownloadTable &t = read.table;
    t.facts.serialNumber = QStringLiteral("%1").arg(41000 + logger, 8, 10, QChar(u'0'));
    t.facts.model = QStringLiteral("T410-8MC");
    t.facts.kind = DownloadTable::Kind::TidyCsv;
    t.facts.periodSeconds = 3600;
    t.facts.testStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(index) * HoursAMonth * 3600);
    for (int c = 1; c <= FullLoggerCsv::Channels; ++c) {
        DownloadTable::Column column;
        column.tag = QStringLiteral("ch%1").arg(c);
        column.channel = c;
        column.units = QStringLiteral("PSI");
        column.slope = 0.25;
        column.offset = -10;
        t.columns << column;
    }
    const qint64 start = t.facts.testStart.toMSecsSinceEpoch();
    for (int s = 0; s < HoursAMonth; ++s) {
        t.addRow(s + 1, start + qint64(s) * 3600000);
        for (int c = 0; c < FullLoggerCsv::Channels; ++c) {
            const int count = 2000 + int(1500 * std::sin((s + logger) / 50.0 + c));
            t.setCell(s, c, count * 0.25 - 10, DownloadTable::NoClip, count);
        }
    }
    return read;
}

// A file the download record names: its digest tells downloads apart.
QString markerFile(const QTemporaryDir &dir, int logger, int index)
{
    const QString path = dir.filePath(QStringLiteral("%1-%2.tidy.csv").arg(logger).arg(index));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(path.toUtf8());
    return path;
}

// The readings a second imported.
double importFull(ArchiveDatabase &archive, const QTemporaryDir &dir, int scans)
{
    const QString csv = dir.filePath(QStringLiteral("full-%1.CSV").arg(scans));
    FullLoggerCsv::write(csv, QStringLiteral("0009%1").arg(scans, 4, 10, QChar(u'0')).right(8),
                         QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), scans);
    QElapsedTimer timer;
    timer.start();
    const DownloadRead read = DownloadTableReader().read(csv);
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const ArchiveImport::Outcome outcome = ArchiveImport(archive, QStringLiteral("bench")).import(read, {csv});
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double readings = double(outcome.scansAdded) * FullLoggerCsv::Channels;
    std::printf("import %7d scans (%9.0f readings): file read %5.2f s, imported %6.2f s: %8.0f readings/s "
                "imported, %8.0f read and imported; peak %6.1f MiB%s\n",
                scans, readings, readSeconds, seconds, readings / seconds, readings / (seconds + readSeconds),
                peakMiB(), outcome.ok ? "" : qPrintable(QStringLiteral(" FAILED: ") + outcome.error));
    return readings / seconds;
}

void exportYear(ArchiveDatabase &archive, const QTemporaryDir &dir)
{
    QElapsedTimer timer;
    timer.start();
    for (int logger = 0; logger < Loggers; ++logger)
        for (int m = 0; m < Months; ++m) {
            const ArchiveImport::Outcome outcome = ArchiveImport(archive, QStringLiteral("bench"))
                                                       .import(month(logger, m), {markerFile(dir, logger, m)});
            if (!outcome.ok) {
                std::printf("filling the archive failed: %s\n", qPrintable(outcome.error));
                return;
            }
        }
    const qint64 readings = qint64(Loggers) * Months * HoursAMonth * FullLoggerCsv::Channels;
    std::printf("archive of %d loggers, %lld readings, filled in %.1f s\n", Loggers, qlonglong(readings),
                timer.nsecsElapsed() / 1e9);
    ArchiveExport::Request request;
    request.serialNumber = QStringLiteral("%1").arg(41000 + Loggers / 2, 8, 10, QChar(u'0'));
    request.fromUtcMs = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    request.toUtcMs = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 1;
    QFile out(dir.filePath(QStringLiteral("year.tidy.csv")));
    out.open(QIODevice::WriteOnly);
    timer.restart();
    const ArchiveExport::Outcome outcome = ArchiveExport::write(archive, request, out);
    std::printf("export of logger %s's year: %lld rows in %.2f s%s\n", qPrintable(request.serialNumber),
                qlonglong(outcome.rows), timer.nsecsElapsed() / 1e9,
                outcome.ok ? "" : qPrintable(QStringLiteral(" FAILED: ") + outcome.error));
}

// A database of the benchmark's own on the server the URL names.
bool adminExec(const QString &url, const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        const QUrl u(url);
        const QUrlQuery query(u);
        admin.setHostName(query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host")) : u.host());
        if (u.port() > 0)
            admin.setPort(u.port());
        admin.setUserName(u.userName());
        admin.setPassword(u.password());
        admin.setDatabaseName(u.path().mid(1));
        QSqlQuery q(admin);
        ok = admin.open() && q.exec(statement);
        if (!ok)
            std::printf("%s: %s\n", qPrintable(statement), qPrintable(admin.lastError().text() + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString server = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString name = QStringLiteral("archive_bench_%1").arg(QCoreApplication::applicationPid());
    // The full import three times, as the machine may be busy with others.
    const QStringList stages{QStringLiteral("import1"), QStringLiteral("import2"), QStringLiteral("import3"),
                             QStringLiteral("export")};
    std::vector<double> rates;
    for (const QString &stage : stages) {
        QString error;
        // Each stage starts from an empty archive.
        const QString database = name + u'_' + stage;
        if (!server.isEmpty() && !adminExec(server, QStringLiteral("CREATE DATABASE ") + database))
            return 1;
        QUrl url(server);
        url.setPath(QStringLiteral("/") + database);
        const QString target = server.isEmpty() ? dir.filePath(stage + QStringLiteral(".sqlite")) : url.toString();
        std::optional<ArchiveTarget> parsed = ArchiveTarget::parse(target, &error);
        ArchiveDatabase archive(parsed ? *parsed : ArchiveTarget());
        if (!parsed || !archive.open(&error)) {
            std::printf("%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s on %s\n", qPrintable(stage), qPrintable(archive.target().describe()));
        if (stage == stages.first())
            importFull(archive, dir, FullLoggerCsv::Scans / 4);
        if (stage.startsWith(QStringLiteral("import")))
            rates.push_back(importFull(archive, dir, FullLoggerCsv::Scans));
        else
            exportYear(archive, dir);
    }
    std::sort(rates.begin(), rates.end());
    std::printf("full logger imported: median %.0f readings/s (%.0f-%.0f)\n", rates[rates.size() / 2], rates.front(),
                rates.back());
    if (!server.isEmpty())
        for (const QString &stage : stages)
            adminExec(server, QStringLiteral("DROP DATABASE ") + name + u'_' + stage);
    return 0;
}
