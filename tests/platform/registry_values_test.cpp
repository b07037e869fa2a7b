// Hostile texts through the file-backed registry, as values and as value
// names: each comes back byte for byte or is refused, and the key's other
// values stay readable.
#include "platform/registry.h"
#include "tests/support/hostile_texts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace ajustor::platform;
using ajustor::test::hostileTexts;

namespace {

constexpr int kAnySize = std::numeric_limits<int>::max();

QByteArray withNul(const QString& text) {
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

class RegistryValues : public ::testing::Test {
protected:
    void SetUp() override {
        key = store->openKey(RegistryRoot::CurrentUser, "Software\\Hostil", true);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(key->setValue("Sentinela", 1, withNul("ok")));
    }
    void expectKeyStillUsable() {
        EXPECT_EQ(key->queryValue("Sentinela", kAnySize), withNul("ok"));
        EXPECT_TRUE(key->setValue("Outro", 1, withNul("1")));
    }

    QTemporaryDir dir;
    std::unique_ptr<Registry> store = makeFileRegistry(dir.path());
    std::unique_ptr<RegistryKey> key;
};

TEST_F(RegistryValues, TextsComeBackEqualOrAreRefused) {
    for (const auto& [label, text] : hostileTexts()) {
        SCOPED_TRACE(label);
        const QByteArray data = withNul(text);
        if (key->setValue("Texto", 1, data)) {
            EXPECT_EQ(key->queryValue("Texto", kAnySize), data);
        }
        expectKeyStillUsable();
    }
}

TEST_F(RegistryValues, NamesFindTheirValueAgainOrAreRefused) {
    for (const auto& [label, name] : hostileTexts()) {
        SCOPED_TRACE(label);
        if (key->setValue(name, 1, withNul("1")) && key->setValue(name, 1, withNul("2"))) {
            EXPECT_EQ(key->queryValue(name, kAnySize), withNul("2"));
        }
        expectKeyStillUsable();
    }
}

// Bytes that are not UTF-8 would come back changed.
TEST_F(RegistryValues, BytesThatAreNoTextAreRefused) {
    EXPECT_FALSE(key->setValue("Texto", 1, QByteArray("\xff\xfe", 3)));
    EXPECT_EQ(key->queryValue("Texto", kAnySize), std::nullopt);
    expectKeyStillUsable();
}

// The values file has the reader's limit of 1 MiB: a write that would pass
// it is refused, and the values written before stay.
TEST_F(RegistryValues, WritesStopAtTheReadersLimit) {
    const QByteArray half = withNul(QString(600 * 1024, QChar('a')));
    ASSERT_TRUE(key->setValue("Primeiro", 1, half));
    EXPECT_FALSE(key->setValue("Segundo", 1, half));
    EXPECT_EQ(key->queryValue("Primeiro", kAnySize), half);
    EXPECT_EQ(key->queryValue("Segundo", kAnySize), std::nullopt);
    expectKeyStillUsable();
}

} // namespace
