/*
 * Checks PortAddress::parse and isNetwork against a table of port names. An accepted name must
 * give the expected kind, host and port, and parsing its toString again must give the same host. A
 * rejected name must produce an error text that quotes the name. The table shows the scheme
 * matched regardless of case, brackets around an IPv6 host removed and a trailing slash allowed. A
 * missing or out-of-range port, an empty host, a path, a query and user info are each refused.
 */
#include "platform/PortAddress.h"

#include <gtest/gtest.h>

TEST(PortAddress, ReadsNetworkPortNames)
{
    struct Case
    {
        const char *name;
        bool valid;
        PortAddress::Kind kind;
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"rfc2217://192.168.1.20:4001", true, PortAddress::Kind::Rfc2217, "192.168.1.20", 4001},
        {"socket://site-7.example.net:2000", true, PortAddress::Kind::RawTcp, "site-7.example.net", 2000},
        {"RFC2217://[::1]:7000/", true, PortAddress::Kind::Rfc2217, "::1", 7000},
        {"socket://host", false, {}, "", 0},
        {"socket://host:0", false, {}, "", 0},
        {"socket://host:65536", false, {}, "", 0},
        {"rfc2217://:4001", false, {}, "", 0},
        {"rfc2217://host:4001/path", false, {}, "", 0},
        {"rfc2217://host:4001?logging=debug", false, {}, "", 0},
        {"rfc2217://user@host:4001", false, {}, "", 0},
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<PortAddress> address = PortAddress::parse(QString::fromLatin1(c.name), &error);
        EXPECT_EQ(address.has_value(), c.valid) << c.name;
        // isNetwork looks only at the form of the name, so it is true even for names parse
        // rejects. A device path or a COM name is not network.
        EXPECT_TRUE(PortAddress::isNetwork(QString::fromLatin1(c.name))) << c.name;
        if (!address) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(address->kind, c.kind) << c.name;
        EXPECT_EQ(address->host, QString::fromLatin1(c.host)) << c.name;
        EXPECT_EQ(address->port, c.port) << c.name;
        EXPECT_EQ(PortAddress::parse(address->toString(), nullptr)->host, address->host) << c.name;
    }
    EXPECT_FALSE(PortAddress::isNetwork("/dev/ttyUSB0"));
    EXPECT_FALSE(PortAddress::isNetwork("COM3"));
}
