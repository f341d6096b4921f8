#pragma once

#include <QString>
#include <optional>

// A logger reached over the network through a serial device server, named
// as serial tools name such ports: "rfc2217://HOST:PORT" (Telnet with the
// COM-PORT-OPTION: the program sets the server's line and hears its modem
// lines) or "socket://HOST:PORT" (raw TCP: the data lines only). HOST is a
// name, an IPv4 address or an IPv6 address in brackets.
struct PortAddress
{
    enum class Kind { Rfc2217, RawTcp };

    Kind kind = Kind::RawTcp;
    QString host;
    quint16 port = 0;

    // Whether a port name is meant as a network address at all (it may
    // still be a bad one); anything else names a serial device.
    static bool isNetwork(const QString &name);
    // The address a name gives, or why it gives none.
    static std::optional<PortAddress> parse(const QString &name, QString *error);

    QString toString() const;
};
