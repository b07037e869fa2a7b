#pragma once
// The first four arguments of WaitWindow, the rest missing.
#include "ui/messages/waitwindow.h"

namespace ajustor::test {

inline WaitWindowArgs waitArgs(const Value& message, const Value& timeOut = {}, const Value& highlight = {},
                               const Value& timer = {}) {
    WaitWindowArgs a;
    a.message = message;
    a.timeOut = timeOut;
    a.highlight = highlight;
    a.timer = timer;
    return a;
}

} // namespace ajustor::test
