/*
 * Archive tests on SQLite. The fixture downloads a recorded test from the simulated logger and
 * copies the resulting files into a temporary folder. It opens a fresh archive in that folder for
 * each test and imports files through ArchiveFiles. The tests then read the archive back with SQL
 * counts, with ArchiveList, or with an export that is parsed by the download reader. They cover
 * repeated and overlapping imports, differing readings, damaged and foreign files, calibrations,
 * schema migration, the calibration log, locked and full archives, and text quoting on export.
 */
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveFiles.h"
#include "archive/ArchiveList.h"
#include "archive/ArchiveSchema.h"
#include "logger/download/DownloadTableReader.h"
#include "tests/logger/DownloadBench.h"
#include "tests/logger/RecordedTest.h"
#include "tests/support/ScriptedDialogs.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

// The archive on SQLite, fed with downloads the program made of the
// simulated logger; what comes out is checked against the downloads' own
// files read by the download reader.

namespace {

// `archive` is built from a path inside `dir`, so `dir` must stay declared before it for the
// member initialisers to see a created folder.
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
        // Every file the bench made is copied. A failed copy is reported with the file name but
        // does not stop the test.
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
        // The export goes to an in-memory buffer and is parsed back as tidy text, so its rows can
        // be compared with a download's own file.
        return DownloadTableReader::readTidyText({out.data(), {}, {}}, "series");
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ArchiveDatabase archive{ArchiveTarget::sqliteFile(dir.filePath("archive.sqlite"))};

    void SetUp() override
    {
        QString error;
        // An archive that will not open stops the test before any import is tried.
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
    // The first import adds every row it read, so rowsRead and scansAdded are both counted plus
    // wakeUps.
    EXPECT_EQ(scans, recorded.counted + recorded.wakeUps());
    EXPECT_EQ(tidy.scansAdded, scans);
    EXPECT_FALSE(tidy.serialNumber.isEmpty());

    // The very same tidy file is recognised and adds nothing.
    EXPECT_TRUE(import(tidyOf(base)).alreadyArchived);
    // The CSV and RAW files are different files, so they are not already archived. They hold the
    // same scans, though, so they add no scans and cause no conflicts.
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
    // There is one download row for each imported file (tidy, CSV and RAW), and all three belong
    // to one test.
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
    // The late download holds 100 scans and 60 of them are already archived, so 40 are added.
    EXPECT_EQ(second.scansAdded, 40);
    EXPECT_EQ(second.conflicts, 0);

    ArchiveExport::Request request;
    request.serialNumber = second.serialNumber;
    const DownloadRead series = exported(request);
    ASSERT_FALSE(series.refused) << series.message.toStdString();
    const DownloadRead own = DownloadTableReader().read(tidyOf(lateBase));
    ASSERT_EQ(series.table.rowCount(), own.table.rowCount());
    ASSERT_EQ(series.table.columns.size(), own.table.columns.size());
    // The export must match the long file row by row, in its times, its counts and its values.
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
    // The changed tidy file gets a metadata file beside it under its own base name, as the
    // download's own tidy file has.
    QFile::copy(base + ".json", dir.filePath("changed.json"));

    const ArchiveImport::Outcome second = import(changed.fileName());
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // The differing value adds no scan. It lands in the conflicts table as original + 1, while the
    // readings table keeps the original.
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
    // A foreign CSV and a missing file are both refused. Neither leaves a download or logger row
    // behind.
    EXPECT_FALSE(import(dir.filePath("missing.tidy.csv")).ok);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM downloads"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM loggers"), 0);

    const QString base = download(RecordedTest::ramp(2, 0, 40), "cut");
    QFile tidy(tidyOf(base));
    ASSERT_TRUE(tidy.open(QIODevice::ReadWrite));
    const QByteArray whole = tidy.readAll();
    // The file is cut five bytes past the first CRLF at or after its middle, which leaves a
    // partial row. For example, a CRLF at 1010 gives a length of 1015.
    tidy.resize(whole.indexOf("\r\n", whole.size() / 2) + 5);
    tidy.close();
    const ArchiveImport::Outcome cut = import(tidyOf(base));
    ASSERT_TRUE(cut.ok) << cut.error.toStdString();
    // Only the scans before the cut go in, and the note reports the damage.
    EXPECT_GT(cut.scansAdded, 10);
    EXPECT_LT(cut.scansAdded, 40);
    EXPECT_FALSE(cut.note.isEmpty());
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM scans"), cut.scansAdded);

    QString error;
    const std::optional<QJsonObject> listed = ArchiveList::contents(archive, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    const QJsonArray loggers = (*listed)["loggers"].toArray();
    ASSERT_EQ(loggers.size(), 1);
    // The listing reports the same scan count for the logger's first test.
    EXPECT_EQ(loggers[0].toObject()["tests"].toArray()[0].toObject()["scans"].toInteger(), cut.scansAdded);
}

// Each form of a download tells the calibration its values were worked out
// with; the archive keeps it per test column, as the logger held it, and
// the export names it for each test.
TEST_F(Archive, TheCalibrationInForceIsKeptForEachColumnOfATest)
{
    const RecordedTest recorded = RecordedTest::ramp(3, 0, 20);
    const QString base = download(recorded, "cal");
    for (const QString &file : {base + ".CSV", tidyOf(base)}) {
        // Each form goes into its own archive, so the columns read come from that file alone.
        ArchiveDatabase other(ArchiveTarget::sqliteFile(dir.filePath(QFileInfo(file).suffix() + ".sqlite")));
        QString error;
        ASSERT_TRUE(other.open(&error)) << error.toStdString();
        ASSERT_TRUE(ArchiveFiles::importFile(other, file, dialogs, "bench").ok) << file.toStdString();
        QSqlQuery columns(other.db());
        // Only rows with a channel above zero are read, one per recorded channel.
        ASSERT_TRUE(columns.exec("SELECT channel, slope, cal_offset, sensor_serial, cal_due FROM columns "
                                 "WHERE channel > 0 ORDER BY channel"));
        for (int channel = 1; channel <= recorded.channels; ++channel) {
            ASSERT_TRUE(columns.next()) << file.toStdString();
            SCOPED_TRACE(file.toStdString() + " channel " + std::to_string(channel));
            const ChannelCalibration &expected = recorded.calibration[channel - 1];
            EXPECT_EQ(columns.value(0).toInt(), channel);
            EXPECT_NEAR(columns.value(1).toDouble(), expected.slope, 1e-6);
            EXPECT_NEAR(columns.value(2).toDouble(), expected.offset, 1e-6);
            EXPECT_EQ(columns.value(3).toString(), expected.serialNumber.trimmed());
            EXPECT_EQ(columns.value(4).toString(), expected.calDue.toString("yyyy/MM/dd"));
        }
        // Any extra channel row fails the test.
        EXPECT_FALSE(columns.next());
    }

    ASSERT_TRUE(import(tidyOf(base)).ok);
    ArchiveExport::Request request;
    // The second import of the same file is already archived, yet its outcome still carries the
    // serial number the request needs.
    request.serialNumber = import(tidyOf(base)).serialNumber;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const ArchiveExport::Outcome outcome = ArchiveExport::write(archive, request, out);
    ASSERT_TRUE(outcome.ok);
    const QJsonArray calibration = outcome.metadata["tests"][0]["calibration"].toArray();
    // There is one entry per channel, and index 1 is ch2.
    ASSERT_EQ(calibration.size(), 3);
    EXPECT_EQ(calibration[1]["column"].toString(), "ch2");
    EXPECT_NEAR(calibration[1]["slope"].toDouble(), recorded.calibration[1].slope, 1e-6);
    EXPECT_NEAR(calibration[1]["offset"].toDouble(), recorded.calibration[1].offset, 1e-6);
}

// An archive an earlier program made is brought to the new schema when
// opened, and what it held stays.
TEST(ArchiveSchemaTest, AnArchiveOfTheFirstSchemaIsMigrated)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("old.sqlite");
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old");
        old.setDatabaseName(file);
        ASSERT_TRUE(old.open());
        QSqlQuery q(old);
        ASSERT_TRUE(q.exec("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        // Only the first schema's statements run, so the file holds a version-1 archive for
        // ArchiveDatabase to migrate.
        for (const QString &statement : ArchiveSchema::migration(1, false))
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        ASSERT_TRUE(q.exec("INSERT INTO schema_version (version) VALUES (1)"));
        ASSERT_TRUE(q.exec("INSERT INTO loggers (serial, model) VALUES ('00041002', 'old')"));
        old.close();
    }
    QSqlDatabase::removeDatabase("old");
    ArchiveDatabase archive(ArchiveTarget::sqliteFile(file));
    QString error;
    ASSERT_TRUE(archive.open(&error)) << error.toStdString();
    EXPECT_EQ(archive.version(), ArchiveDatabase::SchemaVersion);
    QSqlQuery q(archive.db());
    ASSERT_TRUE(q.exec("SELECT model FROM loggers WHERE serial = '00041002'") && q.next());
    EXPECT_EQ(q.value(0).toString(), "old");
    q.finish();
    // These columns and this table exist only after the migration.
    EXPECT_TRUE(q.exec("SELECT slope, cal_offset, sensor_serial, cal_due FROM columns"));
    EXPECT_TRUE(q.exec("SELECT slope, units FROM calibration_log"));
}

// The calibration log's entries go in once however often the log is
// imported; a log with a line that is no entry adds nothing.
TEST_F(Archive, TheCalibrationLogGoesInOnce)
{
    const QByteArray heading =
        "\"Date and time\",\"Logger serial\",\"Channel\",\"Old model\",\"New model\",\"Old sensor serial\","
        "\"New sensor serial\",\"Old units\",\"New units\",\"Old slope\",\"New slope\",\"Old offset\","
        "\"New offset\",\"Old due date\",\"New due date\"\r\n";
    const QByteArray one = "2026-12-10T14:03:00+01:00,\"00041002\",1,\"PX309\",\"PX309\",\"P1\",\"P2\","
                           "\"PSI\",\"PSI\",+2.77778E-01,+2.50000E-01,-1.00000E+00,-2.00000E+00,2026-01-01,2027-12-12\r\n";
    const QByteArray two = "2026-12-10T14:03:00+01:00,\"00041002\",2,\"'=X\",\"T\",\"\",\"T9\","
                           "\"DegF\",\"DegF\",+1.0E+00,+7.83784E-02,0,-5.56757E+01,,2027-12-12\r\n";
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString log = write("CalibrationLog.csv", heading + one + two);
    const ArchiveImport::Outcome first = import(log);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_TRUE(first.calibrationLog);
    EXPECT_EQ(first.rowsRead, 2);
    // For a calibration log, rowsRead and scansAdded count its entries. A second import of the
    // same log is recognised and adds nothing.
    EXPECT_EQ(first.scansAdded, 2);
    const ArchiveImport::Outcome again = import(log);
    EXPECT_TRUE(again.ok && again.alreadyArchived);

    QSqlQuery entries(archive.db());
    ASSERT_TRUE(entries.exec("SELECT c.channel, c.utc_ms, c.slope, c.cal_offset, c.sensor_serial, c.units, c.cal_due "
                             "FROM calibration_log c JOIN loggers l ON l.id = c.logger_id "
                             "WHERE l.serial = '00041002' ORDER BY c.channel"));
    ASSERT_TRUE(entries.next());
    // The +01:00 offset is removed, so 14:03 local time is stored as 13:03 UTC.
    EXPECT_EQ(entries.value(1).toLongLong(), QDateTime(QDate(2026, 12, 10), QTime(13, 3), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_DOUBLE_EQ(entries.value(2).toDouble(), 0.25);
    // The stored values are the new ones, so slope 0.25 and offset -2.0 come from the "New"
    // columns.
    EXPECT_DOUBLE_EQ(entries.value(3).toDouble(), -2.0);
    EXPECT_EQ(entries.value(4).toString(), "P2");
    EXPECT_EQ(entries.value(5).toString(), "PSI");
    EXPECT_EQ(entries.value(6).toString(), "2027-12-12");
    ASSERT_TRUE(entries.next());
    // -5.56757E+01 is read as -55.6757.
    EXPECT_DOUBLE_EQ(entries.value(3).toDouble(), -55.6757);
    EXPECT_FALSE(entries.next());
    entries.finish();

    // The third line has too few fields. The whole log is refused with the line named, and the
    // count stays at the two entries already archived.
    const QString damaged = write("damaged.csv", heading + one + "2026-12-11T09:00:00+01:00,\"00041002\",9,cut\r\n");
    const ArchiveImport::Outcome refused = import(damaged);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("Line 3")) << refused.error.toStdString();
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM calibration_log"), 2);
}

// An archive another program holds, or one whose disk is full, takes
// nothing of the download and says why; the download's files stay as they
// were, and once the archive is free the same files go in whole.
TEST_F(Archive, ALockedOrFullArchiveAddsNothingAndSaysWhy)
{
    const QString base = download(RecordedTest::ramp(3, 0, 300), "held");
    const QString tidy = tidyOf(base);
    QString error;
    const QString digest = ArchiveImport::sha256Of(tidy, &error);
    ArchiveTarget target = ArchiveTarget::sqliteFile(dir.filePath("archive.sqlite"));
    // A second connection to the same file waits only 200 ms for a lock before giving up.
    target.busyTimeoutMs = 200;
    ArchiveDatabase station(target);
    ASSERT_TRUE(station.open(&error)) << error.toStdString();

    // The fixture's connection holds an exclusive transaction while `station` tries to import, so
    // the import reports the archive as locked.
    ASSERT_TRUE(archive.exec("BEGIN EXCLUSIVE", &error)) << error.toStdString();
    const ArchiveImport::Outcome locked = ArchiveFiles::importFile(station, tidy, dialogs, "station");
    ASSERT_TRUE(archive.exec("ROLLBACK", &error)) << error.toStdString();
    EXPECT_FALSE(locked.ok);
    EXPECT_TRUE(locked.error.contains("locked")) << locked.error.toStdString();

    QSqlQuery pages(station.db());
    ASSERT_TRUE(pages.exec("PRAGMA page_count") && pages.next());
    const qint64 used = pages.value(0).toLongLong();
    pages.finish();
    // Capping the file at its current pages plus eight leaves too little room for 301 scans.
    // Nothing is committed, as the counts read through the other connection show.
    ASSERT_TRUE(station.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(used + 8), &error));
    const ArchiveImport::Outcome full = ArchiveFiles::importFile(station, tidy, dialogs, "station");
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.error.contains("is full")) << full.error.toStdString();
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM scans"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM downloads"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM loggers"), 0);

    ASSERT_TRUE(station.exec("PRAGMA max_page_count = 1073741823", &error));
    // With the cap raised again the same file goes in whole. The unchanged digest shows that the
    // failed imports did not alter it.
    const ArchiveImport::Outcome freed = ArchiveFiles::importFile(station, tidy, dialogs, "station");
    ASSERT_TRUE(freed.ok) << freed.error.toStdString();
    EXPECT_EQ(freed.scansAdded, 301);
    EXPECT_EQ(ArchiveImport::sha256Of(tidy, &error), digest);
}

// A column's text as a logger's file gave it (a comma, quotes, a line
// break) stays inside its heading cell: the series reads back whole.
TEST_F(Archive, TextsFromTheFilesStayInTheirCells)
{
    const ArchiveImport::Outcome imported = import(tidyOf(download(RecordedTest::ramp(2, 0, 10), "texts")));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    QSqlQuery change(archive.db());
    // The location text is given a comma, quotes and a line feed through char(10). The export must
    // keep all of it in one heading cell.
    ASSERT_TRUE(change.exec("UPDATE columns SET location = 'tank, \"A\"' || char(10) || 'top' WHERE column_key = 'ch1'"));
    ArchiveExport::Request request;
    request.serialNumber = imported.serialNumber;
    const DownloadRead series = exported(request);
    ASSERT_FALSE(series.refused) << series.message.toStdString();
    ASSERT_EQ(series.table.columns.size(), 2);
    // The read-back expects the line feed to come back as a space, and the comma and quotes to
    // stay.
    EXPECT_EQ(series.table.columns[0].location, "tank, \"A\" top");
    // The recorded test is expected to yield 11 rows, and all of them read back.
    EXPECT_EQ(series.table.rowCount(), 11);
}
