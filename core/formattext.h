#pragma once
#include "value.h"

namespace ajustor {

/// Removes NUL characters from the template, resolves the escapes \t, \r (line
/// feed), \n (carriage return) and \\ in that order, then replaces {0}..{19}
/// by the text forms of the values actually passed, in rising order.
/// Values beyond the twentieth are ignored.
QString FormatText(const QString& text, const ValueList& values = {});

template <typename... Args>
QString FormatText(const QString& text, const Value& first, const Args&... rest)
{
    return FormatText(text, ValueList{first, Value(rest)...});
}

} // namespace ajustor
