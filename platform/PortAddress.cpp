#include "platform/PortAddress.h"

#include <QUrl>

namespace {

const QString Rfc2217Scheme = QStringLiteral("rfc2217");
const QString RawScheme = QStringLiteral("socket");

} // namespace

bool PortAddress::isNetwork(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    return lower.startsWith(Rfc2217Scheme + QStringLiteral("://"))
        || lower.startsWith(RawScheme + QStringLiteral("://"));
}

std::optional<PortAddress> PortAddress::parse(const QString &name, QString *error)
{
    // Each failure fills in one message giving the name and the reason, when error is given, and
    // yields no address.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("\"%1\" is no network port: %2 (write rfc2217://HOST:PORT "
                                    "or socket://HOST:PORT)").arg(name, why);
        return std::nullopt;
    };
    if (!isNetwork(name))
        return fail(QStringLiteral("it names neither rfc2217:// nor socket://"));
    const QUrl url(name.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return fail(QStringLiteral("the address cannot be read"));
    PortAddress address;
    // Any scheme that passed isNetwork() and is not rfc2217 is socket, so it becomes RawTcp.
    address.kind = url.scheme().toLower() == Rfc2217Scheme ? Kind::Rfc2217 : Kind::RawTcp;
    address.host = url.host();
    if (address.host.isEmpty())
        return fail(QStringLiteral("the host is missing"));
    if (url.port() < 1 || url.port() > 65535)
        return fail(QStringLiteral("the port number (1 to 65535) is missing or out of range"));
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != u'/') || url.hasQuery()
        || url.hasFragment())
        return fail(QStringLiteral("only a host and a port number may follow the ://"));
    address.port = quint16(url.port());
    return address;
}

QString PortAddress::toString() const
{
    const QString scheme = kind == Kind::Rfc2217 ? Rfc2217Scheme : RawScheme;
    // QUrl gives IPv6 hosts without brackets; they are put back so the port's colon stays apart,
    // e.g. [::1]:4001.
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return scheme + QStringLiteral("://") + shownHost + u':' + QString::number(port);
}
