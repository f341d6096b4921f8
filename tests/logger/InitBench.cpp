/*
 * Test bench for the logger initializer. It builds on TransportBench with a logger image, records
 * the initializer's signals into fields and reads lines back from the simulated logger's header
 * image. Connected brings a bench to a connected state with a valid header and an empty port log.
 * The free helpers give the exact wire text expected for a text write, a hex write or a status
 * write.
 */
#include "tests/logger/InitBench.h"

#include "wire/WireFormats.h"
#include "sim/HeaderWriter.h"

#include <gtest/gtest.h>

InitBench::InitBench(LoggerPreset preset)
    : InitBench(LoggerPresets::build(preset, VirtualEventLoop().now()))
{
}

InitBench::InitBench(const LoggerImage &image)
    : TransportBench(loop, image)
    , init(connection.initializer)
{
    // Connected in the constructor, so signals from the very first call are recorded.
    record();
}

void InitBench::record()
{
    QObject::connect(&init, &LoggerInitializer::messageLine,
                     [this](const QString &text) { messages << text; });
    QObject::connect(&init, &LoggerInitializer::initTimeShown,
                     [this](const QString &text) { initTimes << text; });
    QObject::connect(&init, &LoggerInitializer::lastDownloadCleared,
                     [this] { ++lastDownloadCleared; });
    QObject::connect(&init, &LoggerInitializer::lastReadCleared, [this] { ++lastReadCleared; });
    QObject::connect(&init, &LoggerInitializer::headerProgressSet,
                     [this](int value) { progress = value; });
}

QString InitBench::textAt(int address) const
{
    // HeaderWriter is given a local copy, so reading a line leaves the logger's image as it is.
    QByteArray header = logger.image().header;
    return HeaderWriter(header).textAt(address);
}

QString InitBench::hexAt(int address) const
{
    QByteArray header = logger.image().header;
    return HeaderWriter(header).hexAt(address);
}

Connected::Connected(LoggerPreset preset) : bench(preset)
{
    bench.connect();
    EXPECT_TRUE(bench.connection.header.headerValid);
    // Clears the connect traffic, so tests see only the writes their own calls make.
    bench.port.forget();
}

QString textWrite(const QString &address, const QString &text)
{
    const QString body = address + "#" + text;
    // A text write followed by its read-back: textWrite("0410", t) ends with "|c0410|".
    return "d" + body + fnChecksum(body) + "|c" + address + "|";
}

QString hexWrite(const QString &address, const QString &digits)
{
    const QString body = address + "#" + digits;
    // A hex write "b" followed by its read-back "a" of the same address.
    return "b" + body + fnChecksum(body) + "|a" + address + "|";
}

QString statusWrite(const QString &hex)
{
    // The checksum covers "#" plus the hex digits only; there is no address in a status write.
    return "q#" + hex + fnChecksum("#" + hex) + "|";
}
