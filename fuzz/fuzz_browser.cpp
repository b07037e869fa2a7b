// The SQL Server Browser answer parser and the target list: any datagram,
// any setting text.
#include "fuzz_support.h"

#include "platform/serverbrowser.h"

using namespace ajustor;
using namespace ajustor::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray datagram = fuzz::bytes(data, size);
    const QStringList names = parseBrowserResponse(datagram);
    for (const QString& name : names) {
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(!name.endsWith(QLatin1Char('\\')));
    }
    for (const BrowserTarget& t : parseBrowserTargets(QString::fromUtf8(datagram)))
        FUZZ_CHECK(isPermittedBrowserTarget(t.address));
    return 0;
}
