#include "login/serverlist.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

TEST(ServerList, TypedNamesJoinTheSortedList) {
    ServerList list;
    list.addTyped("");
    EXPECT_TRUE(list.Source().isEmpty());
    list.replaceByDiscovery({"ZETA", "alpha", "Beta"});
    list.addTyped("  Gamma ");
    EXPECT_EQ(list.Source(), (QStringList{"Beta", "Gamma", "ZETA", "alpha"}));
    list.addTyped("zeta"); // present in another letter case
    EXPECT_EQ(list.Source(), (QStringList{"Beta", "Gamma", "ZETA", "alpha"}));
}

TEST(ServerList, RefreshSelection) {
    ServerList list;
    EXPECT_EQ(list.refreshSelection("X"), -1);
    list.replaceByDiscovery({"LOJA01", "LOJA02\\SQLEXPRESS"});
    const std::pair<QString, int> cases[] = {
        {"loja02\\sqlexpress", 1},
        {" LOJA01 ", 0},
        {"TYPED", 0},
        {"", 0},
    };
    for (const auto& [remembered, index] : cases)
        EXPECT_EQ(list.refreshSelection(remembered), index) << remembered.toStdString();
}

} // namespace
