#include "serverbrowser.h"

namespace ajustor::platform {

namespace {

class EnvironmentBrowser final : public ServerBrowser {
public:
    std::optional<QStringList> listSqlServers() override {
        // The setting is read at every query, so it can change while running.
        return makeBrowserProtocolClient(currentServerBrowserSettings())->listSqlServers();
    }
};

} // namespace

ServerBrowser& platformServerBrowser() {
    static EnvironmentBrowser own;
    return own;
}

} // namespace ajustor::platform
