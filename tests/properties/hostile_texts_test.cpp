// Hostile texts through the two file stores, as values and as names: each
// comes back equal or is refused with the store's message, and the window's
// other properties stay readable.
#include "properties/propertystore.h"
#include "tests/support/hostile_texts.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "valueprint.h"

#include <gtest/gtest.h>

using namespace ajustor;
using ajustor::test::hostileTexts;

namespace {

class HostileTexts : public ::testing::TestWithParam<int> {
protected:
    // The store still reads and writes the window's other properties.
    void expectWindowStillUsable(const QString& window) {
        Value sentinel("");
        EXPECT_TRUE(RetrieveProperty(window, "Sentinela", sentinel, code()));
        EXPECT_EQ(sentinel, Value("ok"));
        EXPECT_TRUE(SaveProperty(window, "Outra", Value(1), code()));
    }
    int code() const { return GetParam(); }

    test::TestContext ctx;
    test::MsgBoxRecorder box;
};

TEST_P(HostileTexts, ValuesComeBackEqualOrAreRefused) {
    ASSERT_TRUE(SaveProperty("frmHostil", "Sentinela", Value("ok"), code()));
    for (const auto& [label, text] : hostileTexts()) {
        SCOPED_TRACE(label);
        box.clear();
        if (SaveProperty("frmHostil", "Texto", Value(text), code())) {
            Value got("");
            ASSERT_TRUE(RetrieveProperty("frmHostil", "Texto", got, code()));
            EXPECT_EQ(got, Value(text));
            EXPECT_TRUE(box.shown().empty());
        } else {
            EXPECT_EQ(box.shown().size(), 1u);
        }
        expectWindowStillUsable("frmHostil");
    }
}

TEST_P(HostileTexts, NamesFindTheirValueAgainOrAreRefused) {
    for (const auto& [label, name] : hostileTexts()) {
        SCOPED_TRACE(label);
        const QString window = "frmNome";
        ASSERT_TRUE(SaveProperty(window, "Sentinela", Value("ok"), code()));
        box.clear();
        // As a property name, saved twice: the second save replaces the first.
        if (SaveProperty(window, name, Value("1"), code()) &&
            SaveProperty(window, name, Value("2"), code())) {
            Value got("");
            ASSERT_TRUE(RetrieveProperty(window, name, got, code()));
            EXPECT_EQ(got, Value("2"));
        } else {
            EXPECT_FALSE(box.shown().empty());
        }
        expectWindowStillUsable(window);

        // As a window name.
        box.clear();
        if (SaveProperty(name, "p", Value("1"), code()) && SaveProperty(name, "p", Value("2"), code())) {
            Value got("");
            ASSERT_TRUE(RetrieveProperty(name, "p", got, code()));
            EXPECT_EQ(got, Value("2"));
        } else {
            EXPECT_FALSE(box.shown().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileStores, HostileTexts, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 1 ? "IniFile" : "XmlFile";
                         });

} // namespace
