#pragma once
// Discovery of SQL Servers on the network, with Qt's types:
// native/serverbrowser.h (the network API's enumeration on Windows, the SQL
// Server Browser protocol elsewhere, and the settings that steer it).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace ajustor::platform {

struct BrowserTarget {
    QHostAddress address;
    quint16 port = 1434;
    bool operator==(const BrowserTarget&) const = default;
};

struct ServerBrowserSettings {
    QList<BrowserTarget> targets;
    int waitMs = 1000;
};

class ServerBrowser {
public:
    virtual ~ServerBrowser();
    /// The names of the servers that answered, as HOST or HOST\INSTANCE, in
    /// the order they answered, each once; nullopt when the query could not
    /// be made (no usable target, no socket).
    virtual std::optional<QStringList> listSqlServers() = 0;
};

/// The installed implementation (the platform's own unless a test set one).
ServerBrowser& serverBrowser();
void setServerBrowser(ServerBrowser* implementation);
/// The platform's own: the network API's enumeration on Windows, the
/// Browser protocol to the set targets elsewhere.
ServerBrowser& platformServerBrowser();

/// The Browser-protocol client on given settings (what the platform's own uses
/// outside Windows with currentServerBrowserSettings()).
std::unique_ptr<ServerBrowser> makeBrowserProtocolClient(const ServerBrowserSettings& settings);

/// The settings as the environment gives them now.
ServerBrowserSettings currentServerBrowserSettings();
/// Parses a target list; refused and unreadable entries are left out.
QList<BrowserTarget> parseBrowserTargets(const QString& text);
/// Whether an address may be sent to by this build.
bool isPermittedBrowserTarget(const QHostAddress& address);

/// The request datagram (CLNT_BCAST_EX).
QByteArray browserRequest();
/// The server names of one answer datagram (SVR_RESP); empty when malformed.
/// A record whose server or instance name holds a backslash is left out.
/// The default instance (MSSQLSERVER) is named by its host alone.
QStringList parseBrowserResponse(const QByteArray& datagram);

} // namespace ajustor::platform
