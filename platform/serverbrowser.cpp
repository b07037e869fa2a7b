#include "serverbrowser.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace ajustor::platform {

ServerBrowser::~ServerBrowser() = default;

namespace {

constexpr char kRequest = 0x02;  // CLNT_BCAST_EX
constexpr char kResponse = 0x05; // SVR_RESP
constexpr int kMaxDatagrams = 256;
constexpr int kMaxWaitMs = 10000;

} // namespace

QByteArray browserRequest() {
    return QByteArray(1, kRequest);
}

QStringList parseBrowserResponse(const QByteArray& datagram) {
    if (datagram.size() < 3 || datagram[0] != kResponse)
        return {};
    const int size = static_cast<quint8>(datagram[1]) | (static_cast<quint8>(datagram[2]) << 8);
    if (size > datagram.size() - 3)
        return {};
    const QString text = QString::fromLatin1(datagram.mid(3, size));
    QStringList names;
    // Instances are separated by ";;"; each is a list of name;value pairs.
    for (const QString& record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(';');
        QString server;
        QString instance;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            if (parts[i].compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
                server = parts[i + 1].trimmed();
            else if (parts[i].compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                instance = parts[i + 1].trimmed();
        }
        // Neither part of a name holds a backslash: the one between them
        // is what separates them.
        if (server.isEmpty() || server.contains('\\') || instance.contains('\\'))
            continue;
        if (instance.isEmpty() || instance.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0)
            names.append(server);
        else
            names.append(server + '\\' + instance);
    }
    return names;
}

bool isPermittedBrowserTarget(const QHostAddress& address) {
    if (address.isNull())
        return false;
#ifdef AJUSTOR_ALLOW_LAN_DISCOVERY
    return true;
#else
    return address.isLoopback();
#endif
}

QList<BrowserTarget> parseBrowserTargets(const QString& text) {
    QList<BrowserTarget> targets;
    const QStringList entries = QString(text).replace(';', ',').split(',', Qt::SkipEmptyParts);
    for (const QString& rawEntry : entries) {
        const QString entry = rawEntry.trimmed();
        if (entry.isEmpty())
            continue;
        QString host = entry;
        quint16 port = 1434;
        QString portText;
        if (entry.startsWith('[')) {
            const qsizetype close = entry.indexOf(']');
            if (close < 0)
                continue;
            host = entry.mid(1, close - 1);
            const QString rest = entry.mid(close + 1);
            if (rest.startsWith(':'))
                portText = rest.mid(1);
            else if (!rest.isEmpty())
                continue;
        } else if (entry.count(':') == 1) {
            host = entry.section(':', 0, 0);
            portText = entry.section(':', 1);
        }
        if (!portText.isNull()) {
            bool ok = false;
            const uint p = portText.toUInt(&ok);
            if (!ok || p == 0 || p > 65535)
                continue;
            port = static_cast<quint16>(p);
        }
        // Numbers only: a name would need a look-up, and a look-up may go out.
        QHostAddress address;
        if (!address.setAddress(host) || !isPermittedBrowserTarget(address))
            continue;
        BrowserTarget target{address, port};
        if (!targets.contains(target))
            targets.append(target);
    }
    return targets;
}

ServerBrowserSettings currentServerBrowserSettings() {
    ServerBrowserSettings settings;
    if (qEnvironmentVariableIsSet("AJUSTOR_SQLBROWSER_TARGETS"))
        settings.targets = parseBrowserTargets(qEnvironmentVariable("AJUSTOR_SQLBROWSER_TARGETS"));
    else
        settings.targets = {BrowserTarget{QHostAddress(QHostAddress::LocalHost), 1434}};
    bool ok = false;
    const int wait = qEnvironmentVariableIntValue("AJUSTOR_SQLBROWSER_WAIT_MS", &ok);
    if (ok && wait >= 0)
        settings.waitMs = std::min(wait, kMaxWaitMs);
    return settings;
}

namespace {

class BrowserProtocolClient final : public ServerBrowser {
public:
    explicit BrowserProtocolClient(ServerBrowserSettings settings) : settings_(std::move(settings)) {}

    std::optional<QStringList> listSqlServers() override {
        QList<BrowserTarget> targets;
        bool onlyLoopback = true;
        for (const BrowserTarget& t : settings_.targets) {
            if (!isPermittedBrowserTarget(t.address))
                continue; // checked again here: settings may be built by hand
            targets.append(t);
            onlyLoopback = onlyLoopback && t.address.isLoopback();
        }
        if (targets.isEmpty())
            return std::nullopt;

        QUdpSocket socket;
        const QHostAddress local =
            onlyLoopback ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
        if (!socket.bind(local, 0))
            return std::nullopt;
        bool sent = false;
        for (const BrowserTarget& t : targets)
            sent = socket.writeDatagram(browserRequest(), t.address, t.port) == 1 || sent;
        if (!sent)
            return std::nullopt;

        QStringList names;
        QDeadlineTimer deadline(std::clamp(settings_.waitMs, 0, kMaxWaitMs));
        int datagrams = 0;
        while (datagrams < kMaxDatagrams && !deadline.hasExpired()) {
            if (!socket.hasPendingDatagrams() &&
                !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                break;
            while (socket.hasPendingDatagrams() && datagrams < kMaxDatagrams) {
                const QNetworkDatagram d = socket.receiveDatagram(65535);
                ++datagrams;
                if (onlyLoopback && !d.senderAddress().isLoopback())
                    continue;
                for (const QString& name : parseBrowserResponse(d.data()))
                    if (!names.contains(name, Qt::CaseInsensitive))
                        names.append(name);
            }
        }
        return names;
    }

private:
    ServerBrowserSettings settings_;
};

ServerBrowser* g_installed = nullptr;

} // namespace

std::unique_ptr<ServerBrowser> makeBrowserProtocolClient(const ServerBrowserSettings& settings) {
    return std::make_unique<BrowserProtocolClient>(settings);
}

ServerBrowser& serverBrowser() {
    return g_installed ? *g_installed : platformServerBrowser();
}

void setServerBrowser(ServerBrowser* implementation) {
    g_installed = implementation;
}

} // namespace ajustor::platform
