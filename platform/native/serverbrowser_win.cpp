#include "serverbrowser.h"

#include "winserverenum.h"

namespace ajustor::platform::native {

std::optional<std::vector<std::string>> listSqlServers() {
    return enumerateSqlServers();
}

} // namespace ajustor::platform::native
