/*
 * Lists the SQL Servers on Windows through native::enumerateSqlServers and decodes the UTF-8 names
 * in the order given. A missing result stays nullopt, so callers can tell it from an empty list.
 */
#include "serverbrowser.h"

#include "platform/native/winserverenum.h"

namespace ajustor::platform {

namespace {

class NetServerEnumBrowser final : public ServerBrowser {
public:
    std::optional<QStringList> listSqlServers() override {
        const auto servers = native::enumerateSqlServers();
        if (!servers)
            return std::nullopt;
        QStringList names;
        for (const std::string& name : *servers)
            names.append(QString::fromStdString(name));
        return names;
    }
};

} // namespace

ServerBrowser& platformServerBrowser() {
    static NetServerEnumBrowser own;
    return own;
}

} // namespace ajustor::platform
