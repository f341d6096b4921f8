// datalogger-cli reaching a logger behind a network device server:
// datalogger-sim listening on a loopback port (RFC 2217 and raw TCP),
// Debian's ser2net serving datalogger-sim's pseudo-terminal, and the
// faults of a network line. Every download is checked against a download
// of the same memory over a pseudo-terminal.
#include "tests/cli/CliRun.h"
#include "tests/cli/DelayingProxy.h"
#include "tests/logger/RecordedTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QJsonObject jsonOf(const CliRun::Result &result)
{
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString saveImage(const CliRun &cli, const RecordedTest &recorded, const QString &name)
{
    const QString path = cli.home() + u'/' + name;
    QString error;
    EXPECT_TRUE(recorded.image().save(path, &error)) << error.toStdString();
    return path;
}

// The scans of a download as its tidy file lists them (one row a reading,
// no download time in them).
QByteArray tidyRows(const CliRun::Result &download)
{
    return contents(jsonOf(download)["tidy"].toString());
}

// A download over datalogger-sim's pseudo-terminal, to compare with.
QByteArray referenceRows(const CliRun &cli, const RecordedTest &recorded)
{
    SimOnPty sim(saveImage(cli, recorded, QStringLiteral("reference.img")));
    EXPECT_FALSE(sim.device().isEmpty());
    const CliRun::Result r = cli.run({"download", "--json", "--quiet", "--out", cli.home() + "/reference",
                                      "--port", sim.device(), "--no-handshake"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray rows = tidyRows(r);
    EXPECT_FALSE(rows.isEmpty());
    return rows;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QStringList serverLine(const QString &url)
{
    return {"--port", url, "--quiet"};
}

} // namespace

TEST(CliNetwork, DownloadsOverRfc2217AndRawTcpEqualThePseudoTerminals)
{
    CliRun cli;
    const RecordedTest recorded = RecordedTest::ramp(3, 0, 300);
    const QByteArray reference = referenceRows(cli, recorded);

    // RFC 2217 carries CTS: the handshake is used, and the rate goes to 115200.
    SimOnPty rfc(saveImage(cli, recorded, "rfc.img"), {"--listen", "127.0.0.1:0", "--rfc2217"});
    ASSERT_TRUE(rfc.device().startsWith("rfc2217://127.0.0.1:")) << rfc.device().toStdString();
    const CliRun::Result status = cli.run(QStringList{"status", "--json"} + serverLine(rfc.device()));
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(jsonOf(status)["test"].toObject()["scanCount"].toInteger(), 300);
    const CliRun::Result overRfc = cli.run(QStringList{"download", "--json", "--out", cli.home() + "/rfc"}
                                           + serverLine(rfc.device()));
    ASSERT_EQ(overRfc.exitCode, 0) << overRfc.err.toStdString();
    EXPECT_EQ(jsonOf(overRfc)["baud"].toInt(), 115200);
    EXPECT_EQ(tidyRows(overRfc), reference);

    // Raw TCP: no modem lines, and the server's rate is the line's for good.
    SimOnPty raw(saveImage(cli, recorded, "raw.img"), {"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(raw.device().startsWith("socket://")) << raw.device().toStdString();
    const CliRun::Result overRaw = cli.run(QStringList{"download", "--json", "--out", cli.home() + "/raw"}
                                           + serverLine(raw.device()));
    ASSERT_EQ(overRaw.exitCode, 0) << overRaw.err.toStdString();
    EXPECT_EQ(jsonOf(overRaw)["baud"].toInt(), 9600);
    EXPECT_EQ(tidyRows(overRaw), reference);
}

// The server switched off in the middle of a download: the files are kept
// as aborted, and the download resumes once the server is back.
TEST(CliNetwork, ServerStoppedMidDownloadEndsAbortedThenResumes)
{
    CliRun cli;
    const RecordedTest recorded = RecordedTest::ramp(4, 0, 2000);
    const QByteArray reference = referenceRows(cli, recorded);
    const QString image = saveImage(cli, recorded, "site.img");
    const QString out = cli.home() + "/downloads";
    {
        SimOnPty server(image, {"--listen", "127.0.0.1:0", "--rfc2217"});
        ASSERT_FALSE(server.device().isEmpty());
        const CliRun::Result cut = cli.run(
            QStringList{"download", "--json", "--out", out, "--port", server.device()}, "[Data Download]",
            [&](QProcess &) {
                for (int i = 0; i < 300; ++i) {
                    const QStringList files = QDir(out).entryList({"*_Aborted.CSV"}, QDir::Files);
                    if (!files.isEmpty() && QFileInfo(out + "/" + files[0]).size() > 8000)
                        break;
                    QThread::msleep(50);
                }
                server.kill();
            });
        ASSERT_FALSE(cut.crashed) << cut.err.toStdString();
        EXPECT_NE(cut.exitCode, 0) << cut.out.toStdString();
        EXPECT_EQ(jsonOf(cut)["ending"].toString(), "aborted") << cut.out.toStdString() << cut.err.toStdString();
        EXPECT_EQ(QDir(out).entryList({"*_Aborted.CSV"}, QDir::Files).size(), 1);
    }
    SimOnPty back(image, {"--listen", "127.0.0.1:0", "--rfc2217"});
    const CliRun::Result resumed =
        cli.run({"download", "--json", "--resume", "--out", out, "--port", back.device(), "--quiet"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_TRUE(jsonOf(resumed)["resumed"].toBool());
    EXPECT_EQ(tidyRows(resumed), reference);

    // Only whole downloads are archived (the reference and the resumed one),
    // and the resumed one names the broken one it took up.
    const CliRun::Result list = cli.run({"archive", "list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QJsonArray downloads = jsonOf(list)["loggers"][0]["tests"][0]["downloads"].toArray();
    ASSERT_EQ(downloads.size(), 2) << list.out.toStdString();
    EXPECT_TRUE(downloads[0]["resumedFrom"].isNull()) << list.out.toStdString();
    EXPECT_TRUE(downloads[1]["resumedFrom"].toString().contains("_Aborted")) << list.out.toStdString();
}

TEST(CliNetwork, BadRefusedAndSilentServersFailClearly)
{
    CliRun cli;
    const CliRun::Result bad = cli.run({"status", "--port", "rfc2217://127.0.0.1"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("port number")) << bad.err.toStdString();

    const QString refusedUrl = QStringLiteral("rfc2217://127.0.0.1:%1").arg(freePort());
    const CliRun::Result refused = cli.run(QStringList{"status"} + serverLine(refusedUrl));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("Cannot connect to 127.0.0.1")) << refused.err.toStdString();

    // A peer that takes the connection and never says a word: the kernel
    // completes the connection on a listening socket nobody accepts from.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const QString silentUrl = QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(address.sin_port));
    const CliRun::Result mute = cli.run(QStringList{"status", "--timeout", "30"} + serverLine(silentUrl));
    ::close(silent);
    EXPECT_EQ(mute.exitCode, 3) << mute.err.toStdString();
    EXPECT_TRUE(mute.err.contains("could not be read")) << mute.err.toStdString();
}

// 300 ms of round trip (a cellular modem's) added by a proxy: slower, but
// nothing times out.
TEST(CliNetwork, SlowLinkWorksAtItsOwnPace)
{
    CliRun cli;
    const RecordedTest recorded = RecordedTest::ramp(2, 0, 20);
    SimOnPty server(saveImage(cli, recorded, "far.img"), {"--listen", "127.0.0.1:0", "--rfc2217"});
    const quint16 serverPort = quint16(server.device().section(u':', -1).toUInt());
    ASSERT_GT(serverPort, 0);
    DelayingProxy proxy(serverPort, 150);
    ASSERT_GT(proxy.port(), 0);
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(proxy.port());
    const CliRun::Result status = cli.run(QStringList{"status", "--json", "--timeout", "600"} + serverLine(url));
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(jsonOf(status)["test"].toObject()["scanCount"].toInteger(), 20);
    EXPECT_TRUE(jsonOf(status)["boxes"].toArray().isEmpty()) << status.out.toStdString();
}

// A device server the project did not write: Debian's ser2net serving
// datalogger-sim's pseudo-terminal with RFC 2217. The switch to 115200 must
// reach the pseudo-terminal through it, or nothing after it is understood.
TEST(CliNetwork, ThroughSer2net)
{
    const QString ser2net = QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin", "/sbin"});
    if (ser2net.isEmpty())
        GTEST_SKIP() << "ser2net is not installed (./test.sh installs it)";
    CliRun cli;
    const RecordedTest recorded = RecordedTest::ramp(3, 0, 300);
    const QByteArray reference = referenceRows(cli, recorded);
    SimOnPty sim(saveImage(cli, recorded, "ser2net.img"));
    ASSERT_FALSE(sim.device().isEmpty());

    const quint16 port = freePort();
    const QString config = cli.home() + "/ser2net.yaml";
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("connection: &logger\n"
                              "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                              "  connector: serialdev,%2,9600n81,local\n"
                              "  options:\n"
                              "    kickolduser: true\n")
                   .arg(port)
                   .arg(sim.device())
                   .toUtf8());
    file.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(ser2net, {"-n", "-u", "-c", config, "-P", cli.home() + "/ser2net.pid"});
    ASSERT_TRUE(server.waitForStarted(10000));
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        listening = probe.waitForConnected(200);
        if (!listening)
            QThread::msleep(100);
    }
    ASSERT_TRUE(listening) << "ser2net did not listen on " << port;

    // A pseudo-terminal has no modem lines: ser2net reports none to pass on.
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
    const CliRun::Result download = cli.run(
        QStringList{"download", "--json", "--out", cli.home() + "/ser2net", "--no-handshake"} + serverLine(url));
    server.kill();
    server.waitForFinished();
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_EQ(jsonOf(download)["baud"].toInt(), 115200);
    EXPECT_EQ(tidyRows(download), reference);
}
