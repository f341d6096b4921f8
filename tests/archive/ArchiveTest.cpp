#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveFiles.h"
#include "archive/ArchiveList.h"
#include "logger/download/DownloadTableReader.h"
#include "tests/logger/DownloadBench.h"
#include "tests/logger/RecordedTest.h"
#include "tests/support/ScriptedDialogs.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

// The archive on SQLite, fed with downloads the program made of the
// simulated logger; what comes out is checked against the downloads' own
// files read by the download reader.

namespace {

class Archive : public ::testing::Test
{
protected:
    // Downloads `recorded` and keeps its files (CSV, tidy with events and
    // metadata, RAW) as `name`.* in the test's folder; the base path.
    QString download(const RecordedTest &recorded, const QString &name)
    {
        DownloadBench bench(recorded.image());
        bench.options.tidy = true;
        bench.chooseName(name);
        bench.download();
        for (const QString &file : bench.files())
            EXPECT_TRUE(QFile::copy(bench.folder() + u'/' + file, dir.filePath(file))) << file.toStdString();
        return dir.filePath(name);
    }
    QString tidyOf(const QString &base) { return base + ".tidy.csv"; }

    ArchiveImport::Outcome import(const QString &file)
    {
        return ArchiveFiles::importFile(archive, file, dialogs, "bench");
    }
    qint64 countOf(const QString &sql)
    {
        QSqlQuery query(archive.db());
        EXPECT_TRUE(query.exec(sql) && query.next()) << sql.toStdString();
        return query.value(0).toLongLong();
    }
    DownloadRead exported(const ArchiveExport::Request &request)
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const ArchiveExport::Outcome outcome = ArchiveExport::write(archive, request, out);
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        return DownloadTableReader::readTidyText({out.data(), {}, {}}, "series");
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ArchiveDatabase archive{ArchiveTarget::sqliteFile(dir.filePath("archive.sqlite"))};

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(archive.open(&error)) << error.toStdString();
        EXPECT_EQ(archive.version(), ArchiveDatabase::SchemaVersion);
    }
};

} // namespace

// One download in each of its forms: the first adds every scan, the same
// files again add nothing, and the other forms of it agree reading for reading.
TEST_F(Archive, EachFormOfADownloadIsOneSetOfScans)
{
    const RecordedTest recorded = RecordedTest::ramp(3, 1, 120);
    const QString base = download(recorded, "first");
    const ArchiveImport::Outcome tidy = import(tidyOf(base));
    ASSERT_TRUE(tidy.ok) << tidy.error.toStdString();
    const qint64 scans = tidy.rowsRead;
    EXPECT_EQ(scans, recorded.counted + recorded.wakeUps());
    EXPECT_EQ(tidy.scansAdded, scans);
    EXPECT_FALSE(tidy.serialNumber.isEmpty());

    EXPECT_TRUE(import(tidyOf(base)).alreadyArchived);
    for (const QString &other : {base + ".CSV", base + ".RAW"}) {
        const ArchiveImport::Outcome again = import(other);
        ASSERT_TRUE(again.ok) << other.toStdString() << ": " << again.error.toStdString();
        EXPECT_FALSE(again.alreadyArchived) << other.toStdString();
        EXPECT_EQ(again.scansAdded, 0) << other.toStdString();
        EXPECT_EQ(again.conflicts, 0) << other.toStdString();
    }
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM scans"), scans);
    // Three channels and the monitor's max and min.
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM readings"), scans * 5);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM downloads"), 3);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM tests"), 1);
}

// A test downloaded twice while it logged: the second download holds the
// first's scans and more. The export is one series, each scan once, equal
// to the longer download's own file.
TEST_F(Archive, OverlappingDownloadsExportAsOneSeries)
{
    // The same test read after 60 scans and after 100.
    const RecordedTest early = RecordedTest::ramp(2, 0, 60);
    const RecordedTest late = RecordedTest::ramp(2, 0, 100);
    ASSERT_TRUE(import(tidyOf(download(early, "early"))).ok);
    const QString lateBase = download(late, "late");
    const ArchiveImport::Outcome second = import(lateBase + ".CSV");
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(second.scansAdded, 40);
    EXPECT_EQ(second.conflicts, 0);

    ArchiveExport::Request request;
    request.serialNumber = second.serialNumber;
    const DownloadRead series = exported(request);
    ASSERT_FALSE(series.refused) << series.message.toStdString();
    const DownloadRead own = DownloadTableReader().read(tidyOf(lateBase));
    ASSERT_EQ(series.table.rowCount(), own.table.rowCount());
    ASSERT_EQ(series.table.columns.size(), own.table.columns.size());
    for (qsizetype row = 0; row < own.table.rowCount(); ++row) {
        EXPECT_EQ(series.table.utcMs(row), own.table.utcMs(row)) << row;
        for (int c = 0; c < own.table.columns.size(); ++c) {
            EXPECT_EQ(series.table.count(row, c), own.table.count(row, c)) << row << "," << c;
            EXPECT_NEAR(series.table.value(row, c), own.table.value(row, c), 1e-6) << row << "," << c;
        }
    }

    // A window of time and one channel.
    request.fromUtcMs = own.table.utcMs(10);
    request.toUtcMs = own.table.utcMs(19);
    request.channels = {2};
    const DownloadRead window = exported(request);
    ASSERT_EQ(window.table.rowCount(), 10);
    ASSERT_EQ(window.table.columns.size(), 1);
    EXPECT_EQ(window.table.columns[0].channel, 2);
    EXPECT_EQ(window.table.count(0, 0), own.table.count(10, 1));
}

// A reading a later file gives differently is kept aside; the archived one stays.
TEST_F(Archive, ADifferingReadingIsKeptAsideNeverOverwritten)
{
    const RecordedTest recorded = RecordedTest::ramp(2, 0, 30);
    const QString base = download(recorded, "true");
    const ArchiveImport::Outcome first = import(tidyOf(base));
    ASSERT_TRUE(first.ok);
    QFile tidy(tidyOf(base));
    ASSERT_TRUE(tidy.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = tidy.readAll().split('\n');
    tidy.close();
    // Scan 5's first count, changed by one.
    QList<QByteArray> cells = lines[5].split(',');
    const int original = cells[3].toInt();
    cells[3] = QByteArray::number(original + 1);
    lines[5] = cells.join(',');
    QFile changed(dir.filePath("changed.tidy.csv"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(lines.join('\n'));
    changed.close();
    QFile::copy(base + ".json", dir.filePath("changed.json"));

    const ArchiveImport::Outcome second = import(changed.fileName());
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(second.scansAdded, 0);
    EXPECT_EQ(second.conflicts, 1);
    EXPECT_EQ(countOf("SELECT count FROM conflicts"), original + 1);
    EXPECT_EQ(countOf(QStringLiteral("SELECT count FROM readings WHERE scan_index = %1 AND column_key = 'ch1'")
                          .arg(QString::fromLatin1(cells[0]))),
              original);
}

// What is no download adds nothing; a damaged one adds what it holds up to
// the fault, and says so.
TEST_F(Archive, BadFilesAddNothingDamagedOnesWhatTheyHold)
{
    QFile notes(dir.filePath("notes.csv"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("shopping,list\r\nmilk,2\r\n");
    notes.close();
    const ArchiveImport::Outcome refused = import(notes.fileName());
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_FALSE(import(dir.filePath("missing.tidy.csv")).ok);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM downloads"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM loggers"), 0);

    const QString base = download(RecordedTest::ramp(2, 0, 40), "cut");
    QFile tidy(tidyOf(base));
    ASSERT_TRUE(tidy.open(QIODevice::ReadWrite));
    const QByteArray whole = tidy.readAll();
    tidy.resize(whole.indexOf("\r\n", whole.size() / 2) + 5);
    tidy.close();
    const ArchiveImport::Outcome cut = import(tidyOf(base));
    ASSERT_TRUE(cut.ok) << cut.error.toStdString();
    EXPECT_GT(cut.scansAdded, 10);
    EXPECT_LT(cut.scansAdded, 40);
    EXPECT_FALSE(cut.note.isEmpty());
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM scans"), cut.scansAdded);

    QString error;
    const std::optional<QJsonObject> listed = ArchiveList::contents(archive, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    const QJsonArray loggers = (*listed)["loggers"].toArray();
    ASSERT_EQ(loggers.size(), 1);
    EXPECT_EQ(loggers[0].toObject()["tests"].toArray()[0].toObject()["scans"].toInteger(), cut.scansAdded);
}
