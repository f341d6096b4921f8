/*
 * Sets up a link to the simulated logger, points its downloads at a scratch data folder with CSV
 * and RAW output and time zone 0, and reads back the files written. Progress reports feed the
 * optional per-address action that tests set with atAddress.
 */
#include "tests/logger/DownloadBench.h"

#include "sim/HeaderWriter.h"

#include <QFile>
#include <gtest/gtest.h>

DownloadBench::DownloadBench(const LoggerImage &image)
    : TransportBench(loop, image)
    , downloader(connection.download)
{
    QDir().mkpath(folder());
    options.folder = folder();
    options.csv = true;
    options.raw = true;
    // The files the download has always made; the tidy export's own tests
    // switch it on.
    options.tidy = false;
    DataDownload::Hooks hooks = connection.downloadHooks();
    hooks.fileOptions = [this] { return options; };
    hooks.timeZoneHours = [] { return 0; };
    downloader.setHooks(hooks);
    QObject::connect(&downloader, &DataDownload::progressChanged, [this](qint64 address, qint64) {
        if (m_atAddress)
            m_atAddress(address);
    });
    connect();
    EXPECT_TRUE(connection.header.headerValid);
    port.forget();
}

void DownloadBench::download()
{
    EXPECT_TRUE(connection.link.sequences().runCommand([this] { downloader.subReadData(); }));
}

QStringList DownloadBench::lines(const QString &fileName) const
{
    QFile file(folder() + u'/' + fileName);
    // A file that does not exist or cannot be opened gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Dropping the final CRLF keeps split from adding an empty last entry: "a\r\nb\r\n" gives two
    // lines, not three.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

QString DownloadBench::textAt(int address) const
{
    QByteArray header = logger.image().header;
    return HeaderWriter(header).textAt(address);
}
