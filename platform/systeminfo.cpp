#include "systeminfo.h"

namespace ajustor::platform {

SystemInfo::~SystemInfo() = default;

namespace {
SystemInfo* installed = nullptr;
} // namespace

SystemInfo& systemInfo() {
    return installed ? *installed : platformSystemInfo();
}

void setSystemInfo(SystemInfo* info) {
    installed = info;
}

} // namespace ajustor::platform
