/*
 * Connects the Qt interface for finding SQL Servers to the functions in platform/native.
 * Addresses, targets and name lists are converted at this border, and the protocol work stays on
 * the native side. BrowserProtocolClient queries with settings converted once, at construction,
 * while PlatformBrowser leaves the method to native::listSqlServers. serverBrowser() returns the
 * installed implementation or else the platform's own.
 */
#include "serverbrowser.h"

#include "nativetext.h"
#include "platform/native/serverbrowser.h"

namespace ajustor::platform {

ServerBrowser::~ServerBrowser() = default;

namespace {

// An address that is neither IPv4 nor IPv6, such as a null QHostAddress, gives nullopt.
std::optional<native::IpAddress> nativeAddress(const QHostAddress& address) {
    native::IpAddress out;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = address.toIPv4Address();
        // Most significant byte first: 0x01020304 becomes 1, 2, 3, 4. qtAddress puts them together
        // in the same order.
        out.bytes = {static_cast<uint8_t>(v4 >> 24), static_cast<uint8_t>(v4 >> 16),
                     static_cast<uint8_t>(v4 >> 8), static_cast<uint8_t>(v4)};
        return out;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        out.v6 = true;
        // Q_IPV6ADDR already holds its 16 bytes in network order, so they are copied without
        // swapping.
        std::copy(std::begin(v6.c), std::end(v6.c), out.bytes.begin());
        return out;
    }
    return std::nullopt;
}

QHostAddress qtAddress(const native::IpAddress& address) {
    if (address.v6)
        return QHostAddress(address.bytes.data());
    const auto& b = address.bytes;
    // Each byte is widened to quint32 before the shift; a plain uint8_t would be promoted to
    // signed int, and a first byte of 128 or more would reach the sign bit.
    return QHostAddress(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]));
}

QList<BrowserTarget> qtTargets(const std::vector<native::BrowserTarget>& targets) {
    QList<BrowserTarget> out;
    for (const native::BrowserTarget& t : targets)
        out.append(BrowserTarget{qtAddress(t.address), t.port});
    return out;
}

// Keeps nullopt, a query that could not be made, apart from an empty list, a query that found no
// server.
std::optional<QStringList> qtNames(const std::optional<std::vector<std::string>>& names) {
    if (!names)
        return std::nullopt;
    QStringList out;
    for (const std::string& name : *names)
        out.append(fromUtf8(name));
    return out;
}

class BrowserProtocolClient final : public ServerBrowser {
public:
    explicit BrowserProtocolClient(const ServerBrowserSettings& settings) {
        settings_.waitMs = settings.waitMs;
        // A target whose address has no native form is dropped here, so the native list can be
        // shorter than the one given.
        for (const BrowserTarget& t : settings.targets)
            if (const auto address = nativeAddress(t.address))
                settings_.targets.push_back(native::BrowserTarget{*address, t.port});
    }

    std::optional<QStringList> listSqlServers() override {
        return qtNames(native::queryServerBrowsers(settings_));
    }

private:
    native::ServerBrowserSettings settings_;
};

class PlatformBrowser final : public ServerBrowser {
public:
    std::optional<QStringList> listSqlServers() override { return qtNames(native::listSqlServers()); }
};

// Borrowed: the installed object must stay alive until another one or nullptr is set.
ServerBrowser* g_installed = nullptr;

} // namespace

QByteArray browserRequest() {
    return byteArray(native::browserRequest());
}

QStringList parseBrowserResponse(const QByteArray& datagram) {
    return qtNames(native::parseBrowserResponse(bytes(datagram))).value_or(QStringList());
}

bool isPermittedBrowserTarget(const QHostAddress& address) {
    const auto a = nativeAddress(address);
    // An address without a native form is refused before the native check is asked.
    return a && native::isPermittedBrowserTarget(*a);
}

QList<BrowserTarget> parseBrowserTargets(const QString& text) {
    return qtTargets(native::parseBrowserTargets(utf8(text)));
}

ServerBrowserSettings currentServerBrowserSettings() {
    const native::ServerBrowserSettings settings = native::currentServerBrowserSettings();
    return ServerBrowserSettings{qtTargets(settings.targets), settings.waitMs};
}

std::unique_ptr<ServerBrowser> makeBrowserProtocolClient(const ServerBrowserSettings& settings) {
    return std::make_unique<BrowserProtocolClient>(settings);
}

ServerBrowser& platformServerBrowser() {
    static PlatformBrowser own;
    return own;
}

ServerBrowser& serverBrowser() {
    return g_installed ? *g_installed : platformServerBrowser();
}

void setServerBrowser(ServerBrowser* implementation) {
    g_installed = implementation;
}

} // namespace ajustor::platform
