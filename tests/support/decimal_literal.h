#pragma once
// Exact decimals written as text in test tables.
#include "core/decimal.h"

#include <gtest/gtest.h>

namespace ajustor::test {

/// The decimal the text shows; a text that is none fails the test (and gives 0).
inline Decimal dec(const char* text) {
    const std::optional<Decimal> d = Decimal::fromText(QByteArrayView(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

} // namespace ajustor::test
