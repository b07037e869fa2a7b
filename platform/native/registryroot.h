#pragma once

namespace ajustor::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

} // namespace ajustor::platform
