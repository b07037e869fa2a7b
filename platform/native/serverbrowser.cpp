#include "serverbrowser.h"

#include "system.h"
#include "text.h"
#include "udpsocket.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>

namespace ajustor::platform::native {

namespace {

constexpr char kRequest = 0x02;  // CLNT_BCAST_EX
constexpr char kResponse = 0x05; // SVR_RESP
constexpr int kMaxDatagrams = 256;
constexpr int kMaxWaitMs = 10000;

std::vector<std::string_view> split(std::string_view text, std::string_view separator, bool skipEmpty) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!skipEmpty || !part.empty())
            parts.push_back(part);
        if (end == std::string_view::npos)
            return parts;
        start = end + separator.size();
    }
}

std::optional<uint16_t> portNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return sameTextIgnoringCase(n, name); });
}

} // namespace

std::string browserRequest() {
    return std::string(1, kRequest);
}

std::vector<std::string> parseBrowserResponse(std::string_view datagram) {
    if (datagram.size() < 3 || datagram[0] != kResponse)
        return {};
    const size_t size = static_cast<uint8_t>(datagram[1]) | (static_cast<uint8_t>(datagram[2]) << 8);
    if (size > datagram.size() - 3)
        return {};
    // The protocol's texts are Latin-1.
    std::string text;
    for (const char c : datagram.substr(3, size))
        appendUtf8(text, static_cast<uint8_t>(c));
    std::vector<std::string> names;
    // Instances are separated by ";;"; each is a list of name;value pairs.
    for (const std::string_view record : split(text, ";;", true)) {
        const auto parts = split(record, ";", false);
        std::string server;
        std::string instance;
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            if (sameTextIgnoringCase(parts[i], "ServerName"))
                server = trimmed(parts[i + 1]);
            else if (sameTextIgnoringCase(parts[i], "InstanceName"))
                instance = trimmed(parts[i + 1]);
        }
        // Neither part of a name holds a backslash: the one between them
        // is what separates them.
        if (server.empty() || server.find('\\') != std::string::npos ||
            instance.find('\\') != std::string::npos)
            continue;
        if (instance.empty() || sameTextIgnoringCase(instance, "MSSQLSERVER"))
            names.push_back(server);
        else
            names.push_back(server + '\\' + instance);
    }
    return names;
}

bool isPermittedBrowserTarget(const IpAddress& address) {
#ifdef AJUSTOR_ALLOW_LAN_DISCOVERY
    (void)address;
    return true;
#else
    return address.isLoopback();
#endif
}

std::vector<BrowserTarget> parseBrowserTargets(std::string_view text) {
    std::string list(text);
    std::replace(list.begin(), list.end(), ';', ',');
    std::vector<BrowserTarget> targets;
    for (const std::string_view rawEntry : split(list, ",", true)) {
        const std::string entry = trimmed(rawEntry);
        if (entry.empty())
            continue;
        std::string_view host = entry;
        std::optional<std::string_view> portText;
        if (entry.front() == '[') {
            const size_t close = entry.find(']');
            if (close == std::string::npos)
                continue;
            host = std::string_view(entry).substr(1, close - 1);
            const std::string_view rest = std::string_view(entry).substr(close + 1);
            if (!rest.empty() && rest.front() == ':')
                portText = rest.substr(1);
            else if (!rest.empty())
                continue;
        } else if (std::count(entry.begin(), entry.end(), ':') == 1) {
            const size_t colon = entry.find(':');
            host = std::string_view(entry).substr(0, colon);
            portText = std::string_view(entry).substr(colon + 1);
        }
        uint16_t port = 1434;
        if (portText) {
            const auto p = portNumber(*portText);
            if (!p)
                continue;
            port = *p;
        }
        const auto address = IpAddress::parse(host);
        if (!address || !isPermittedBrowserTarget(*address))
            continue;
        const BrowserTarget target{*address, port};
        if (std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    return targets;
}

ServerBrowserSettings currentServerBrowserSettings() {
    ServerBrowserSettings settings;
    if (const auto targets = environmentVariable("AJUSTOR_SQLBROWSER_TARGETS"))
        settings.targets = parseBrowserTargets(*targets);
    else
        settings.targets = {BrowserTarget{IpAddress::loopback(false), 1434}};
    if (const auto wait = environmentVariable("AJUSTOR_SQLBROWSER_WAIT_MS")) {
        const std::string text = trimmed(*wait);
        int ms = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && ms >= 0)
            settings.waitMs = std::min(ms, kMaxWaitMs);
    }
    return settings;
}

std::optional<std::vector<std::string>> queryServerBrowsers(const ServerBrowserSettings& settings) {
    std::vector<BrowserTarget> targets;
    bool onlyLoopback = true;
    for (const BrowserTarget& t : settings.targets) {
        if (!isPermittedBrowserTarget(t.address))
            continue; // checked again here: settings may be built by hand
        targets.push_back(t);
        onlyLoopback = onlyLoopback && t.address.isLoopback();
    }
    if (targets.empty())
        return std::nullopt;

    // One socket per address family the targets use, on the loopback
    // address when every target is on this computer.
    std::unique_ptr<UdpSocket> sockets[2];
    bool sent = false;
    for (const BrowserTarget& t : targets) {
        auto& socket = sockets[t.address.v6 ? 1 : 0];
        if (!socket)
            socket = onlyLoopback ? UdpSocket::bind(IpAddress::loopback(t.address.v6))
                                  : UdpSocket::bindAny(t.address.v6);
        if (socket)
            sent = socket->sendTo(t.address, t.port, browserRequest()) || sent;
    }
    if (!sent)
        return std::nullopt;
    std::vector<UdpSocket*> open;
    for (auto& socket : sockets)
        if (socket)
            open.push_back(socket.get());

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(std::clamp(settings.waitMs, 0, kMaxWaitMs));
    std::vector<std::string> names;
    int datagrams = 0;
    while (datagrams < kMaxDatagrams) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !UdpSocket::waitForAny(open, static_cast<int>(left)))
            break;
        for (UdpSocket* socket : open) {
            while (datagrams < kMaxDatagrams) {
                const auto d = socket->receive();
                if (!d)
                    break;
                ++datagrams;
                if (onlyLoopback && !d->sender.isLoopback())
                    continue;
                for (const std::string& name : parseBrowserResponse(d->bytes))
                    if (!contains(names, name))
                        names.push_back(name);
            }
        }
    }
    return names;
}

} // namespace ajustor::platform::native
