#pragma once
// Readable values in test failure messages.
#include "core/value.h"

#include <ostream>

namespace ajustor {
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.textForm().toStdString() << " (" << v.typeLetter().toLatin1() << ')';
}
} // namespace ajustor
