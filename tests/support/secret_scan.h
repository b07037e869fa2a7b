#pragma once
// Looks for a secret in this process's own writable memory: the heap, the
// anonymous mappings and the live part of the stack, as a core dump would
// show them. A test logs in, then asks where the password still lies.
//
// Copies that only the ODBC driver manager or the driver leave in memory they
// free are out of the program's reach. While a DriverFreesWiped scope lives
// (this executable replaces free and realloc), memory they release is wiped
// first, and memory anything else releases is held back until the scope
// ends, so that no later allocation overwrites a copy the program left: what
// a scan finds then is the program's own.

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace ajustor::test {

/// False in a sanitizer build, whose allocator the scan cannot stand in
/// front of: the tests that need it skip.
bool memoryScanAvailable();

class DriverFreesWiped {
public:
    DriverFreesWiped();
    ~DriverFreesWiped();
    DriverFreesWiped(const DriverFreesWiped&) = delete;
    DriverFreesWiped& operator=(const DriverFreesWiped&) = delete;
};

struct SecretHit {
    quintptr address = 0;
    QString mapping;  ///< the line of /proc/self/maps that holds it
    QString encoding; ///< "UTF-8" or "UTF-16"
    QString context;  ///< the bytes around it, the secret shown as <secret>
};

/// Every place of writable private memory that holds the secret's UTF-8 or
/// UTF-16LE bytes. The scan itself allocates nothing while it reads (its
/// buffers are a mapping of its own that it leaves out), so what it finds
/// was there before. The secret must live in read-only memory (a literal).
std::vector<SecretHit> findSecret(std::u16string_view secret);

/// One line per hit, for a failure message.
std::string describe(const std::vector<SecretHit>& hits);

} // namespace ajustor::test
