// The marker scan and the binding of the markers to typed parameters: any
// statement text, with a few published names for the lookups to find.
#include "fuzz_support.h"

#include "core/published.h"
#include "data/csqlcommand.h"
#include "data/markerscan.h"
#include "data/namelookup.h"

using namespace ajustor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString statement = fuzz::utf16Text(data, size);
    PublishScope values{{"x", Value(42)}, {"nome", Value(QStringLiteral("Centro"))}, {"d", Value(1.5)}};
    PublishArrayScope array("arr", ValueList{Value(1), Value(QStringLiteral("a")), Value(), Value(2.5)}, 2);

    const MarkerScan scan = scanMarkers(statement);
    for (const Marker& m : scan.markers)
        FUZZ_CHECK(!m.name.startsWith(QLatin1Char('?')));
    FUZZ_CHECK(scan.text.count(QLatin1Char('?')) >= scan.markers.size());

    SqlCommand command;
    command.CommandText = statement;
    FUZZ_CHECK(csqlcommand::AssignCommandParameters(command, 65001));
    if (statement.contains(QLatin1Char('?'))) {
        FUZZ_CHECK(command.CommandText == scan.text);
        FUZZ_CHECK(command.Parameters.size() == scan.markers.size());
    } else {
        FUZZ_CHECK(command.CommandText == statement);
        FUZZ_CHECK(command.Parameters.isEmpty());
    }
    for (const ClientParameter& p : command.Parameters)
        (void)odbcParameterType(p);
    return 0;
}
