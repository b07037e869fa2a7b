#include "serverbrowser.h"

namespace ajustor::platform::native {

std::optional<std::vector<std::string>> listSqlServers() {
    // The setting is read at every query, so it can change while running.
    return queryServerBrowsers(currentServerBrowserSettings());
}

} // namespace ajustor::platform::native
