// The archive through datalogger-cli: downloads land in it by themselves,
// older files go in by hand, and one logger's series comes out.
#include "tests/cli/CliRun.h"
#include "tests/logger/RecordedTest.h"

#include "logger/download/DownloadTableReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

QJsonObject jsonOf(const CliRun::Result &result)
{
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

} // namespace

TEST(CliArchive, DemoDownloadsLandInTheArchiveAndExportAsOneSeries)
{
    CliRun cli;
    const RecordedTest recorded = RecordedTest::ramp(3, 0, 200);
    cli.saveImage(recorded.image());
    const int scans = recorded.counted + recorded.wakeUps();

    const CliRun::Result first = cli.run({"download", "--demo", "--json", "--quiet"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QJsonObject archived = jsonOf(first)["archive"].toObject();
    EXPECT_TRUE(archived["imported"].toBool()) << first.out.toStdString();
    EXPECT_EQ(archived["scansAdded"].toInteger(), scans);
    const QString serial = archived["logger"].toString();
    ASSERT_FALSE(serial.isEmpty());
    EXPECT_TRUE(QFile::exists(cli.demoDataFolder() + "/archive.sqlite"));

    // Downloaded again: new files, no new scan.
    const CliRun::Result second = cli.run({"download", "--demo", "--json", "--quiet", "--yes"});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(jsonOf(second)["archive"].toObject()["imported"].toBool());
    EXPECT_EQ(jsonOf(second)["archive"].toObject()["scansAdded"].toInteger(), 0);

    const CliRun::Result skipped = cli.run({"download", "--demo", "--json", "--quiet", "--yes", "--no-archive"});
    ASSERT_EQ(skipped.exitCode, 0) << skipped.err.toStdString();
    EXPECT_TRUE(jsonOf(skipped)["archive"].toObject()["skipped"].toBool());

    const CliRun::Result list = cli.run({"archive", "list", "--demo", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QJsonArray loggers = jsonOf(list)["loggers"].toArray();
    ASSERT_EQ(loggers.size(), 1);
    const QJsonObject test = loggers[0].toObject()["tests"].toArray()[0].toObject();
    EXPECT_EQ(test["scans"].toInteger(), scans);
    EXPECT_EQ(test["downloads"].toArray().size(), 2);

    const QString series = cli.home() + "/series.tidy.csv";
    const CliRun::Result exported = cli.run({"archive", "export", "--demo", "--logger", serial, "--out", series});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile file(series);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const DownloadRead read = DownloadTableReader::readTidyText({file.readAll(), {}, {}}, "series");
    ASSERT_FALSE(read.refused) << read.message.toStdString();
    ASSERT_EQ(read.table.rowCount(), scans);
    for (qsizetype row = 1; row < read.table.rowCount(); ++row)
        EXPECT_GT(read.table.utcMs(row), read.table.utcMs(row - 1)) << row;
    EXPECT_TRUE(QFile::exists(cli.home() + "/series.json"));
}

TEST(CliArchive, ImportsByHandAndRefusesWhatIsNoDownload)
{
    CliRun cli;
    cli.saveImage(RecordedTest::ramp(2, 0, 50).image());
    const CliRun::Result download =
        cli.run({"download", "--demo", "--json", "--quiet", "--raw", "--no-archive"});
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    const QString raw = jsonOf(download)["raw"].toString();
    const QString archive = cli.home() + "/station.sqlite";

    const CliRun::Result imported = cli.run({"archive", "import", raw, "--archive", archive, "--json"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(jsonOf(imported)["files"].toArray()[0].toObject()["scansAdded"].toInteger(), 51);

    QFile notes(cli.home() + "/notes.csv");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not,a,download\r\n");
    notes.close();
    const CliRun::Result refused = cli.run({"archive", "import", notes.fileName(), "--archive", archive});
    EXPECT_EQ(refused.exitCode, 7);
    EXPECT_TRUE(refused.err.contains("notes.csv")) << refused.err.toStdString();

    // A server that cannot be reached: said, with no password shown.
    const CliRun::Result unreachable = cli.run(
        {"archive", "import", raw, "--archive", "postgresql://station:secret@localhost/lab?host=" + cli.home() + "/none"});
    EXPECT_EQ(unreachable.exitCode, 7);
    EXPECT_TRUE(unreachable.err.contains("Cannot open the archive")) << unreachable.err.toStdString();
    EXPECT_FALSE(unreachable.err.contains("secret")) << unreachable.err.toStdString();

    const CliRun::Result usage = cli.run({"archive", "export", "--archive", archive});
    EXPECT_EQ(usage.exitCode, 1);
    const CliRun::Result badTime = cli.run({"archive", "export", "--logger", "1", "--from", "yesterday"});
    EXPECT_EQ(badTime.exitCode, 1);
}

// Two stations import overlapping downloads of one test into one PostgreSQL
// server at the same moment: every scan is there exactly once. The server
// is the one ./test.sh starts for the tests.
TEST(CliArchive, TwoStationsAtOnceIntoOnePostgresServer)
{
    const QString server = qEnvironmentVariable("DATALOGGER_TEST_POSTGRES");
    if (server.isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for the tests (./test.sh starts one)";
    const QString database = QStringLiteral("archive_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin");
        const QUrl url(server);
        admin.setHostName(QUrlQuery(url).queryItemValue("host"));
        admin.setUserName(url.userName());
        admin.setDatabaseName("postgres");
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        QSqlQuery create(admin);
        ASSERT_TRUE(create.exec("CREATE DATABASE " + database)) << create.lastError().text().toStdString();
        admin.close();
    }
    QSqlDatabase::removeDatabase("admin");
    const QString target = QString(server).replace("/postgres?", "/" + database + "?");

    // The same test downloaded after 400 scans and after 600.
    QTemporaryDir downloads;
    QStringList tidy;
    for (const int counted : {400, 600}) {
        CliRun station;
        station.saveImage(RecordedTest::ramp(3, 0, counted).image());
        const CliRun::Result r = station.run({"download", "--demo", "--json", "--quiet", "--no-archive",
                                              "--out", downloads.path()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        tidy << jsonOf(r)["tidy"].toString();
    }
    CliRun cli;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const QString &file : tidy) {
        auto p = std::make_unique<QProcess>();
        p->start(DATALOGGER_CLI_PATH, {"archive", "import", file, "--archive", target, "--json"});
        stations.push_back(std::move(p));
    }
    qint64 added = 0;
    for (auto &p : stations) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        added += QJsonDocument::fromJson(p->readAllStandardOutput()).object()["files"].toArray()[0]
                     .toObject()["scansAdded"].toInteger();
    }
    EXPECT_EQ(added, 601);
    const CliRun::Result list = cli.run({"archive", "list", "--json", "--archive", target});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QJsonArray tests = jsonOf(list)["loggers"].toArray()[0].toObject()["tests"].toArray();
    ASSERT_EQ(tests.size(), 1);
    EXPECT_EQ(tests[0].toObject()["scans"].toInteger(), 601);
    EXPECT_EQ(tests[0].toObject()["downloads"].toArray().size(), 2);
}
