/*
 * Keeps the process-wide pointer to the application context, set from outside and not owned here,
 * and one shared set of registry paths, filled first by initRegistryKeys() and later completed by
 * setPostLoginRegistryKeys().
 */
#include "appcontext.h"

namespace ajustor {

AppContext::~AppContext() = default;

namespace {
AppContext* context = nullptr;
}

AppContext* Ajustor() { return context; }

void setAjustor(AppContext* c) { context = c; }

RegistryKeys& registryKeys()
{
    // Created on the first call; callers share this one object and see later changes.
    static RegistryKeys keys;
    return keys;
}

void initRegistryKeys()
{
    RegistryKeys& k = registryKeys();
    k.cRegisterRetaguarda80 = QStringLiteral("Software\\Vantrel Sistemas\\Vantrel ERP\\8.0");
    k.cRegisterRetaguarda81 = QStringLiteral("Software\\Vantrel Sistemas\\Vantrel ERP\\8.1");
    k.cRegisterPOS = QStringLiteral("Software\\Vantrel Sistemas\\VantrelPOS");
    k.strRegistryKey.clear();
}

void setPostLoginRegistryKeys()
{
    RegistryKeys& k = registryKeys();
    k.strRegistryKey = QStringLiteral("Software\\Vantrel Sistemas\\VantrelPOS");
    k.strRegistryKeyRetaguarda = QStringLiteral("Software\\Vantrel Sistemas\\Vantrel ERP\\");
}

} // namespace ajustor
