/*
 * Checks how a ControlGroups registry reads a group property, orders and matches its names, and
 * forgets controls. Each test fills its own registry through add and reads it back through names
 * and members. Plain QObjects stand for the controls, so no window is needed.
 */
#include "ui/framework/controlgroups.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

using namespace ajustor;

TEST(ControlGroups, RegistersByTheGroupText) {
    struct Case {
        const char* name;
        QVariant group;
        bool result;
        QStringList groups; // the control is a member of exactly these
    };
    // The result column separates refused from ignored: text without a name gives false, while a
    // logical, a number or no property gives true and still registers nothing.
    const Case cases[] = {
        {"one name", QString("HideOptions"), true, {"HideOptions"}},
        {"list with blanks", QString("A, B"), true, {"A", "B"}},
        {"blank names skipped", QString(" ,A,, "), true, {"A"}},
        {"empty text refused", QString(""), false, {}},
        {"blank text refused", QString("   "), false, {}},
        {"logical ignored", QVariant(false), true, {}},
        {"number ignored", QVariant(3), true, {}},
        {"no property ignored", QVariant(), true, {}},
    };
    for (const Case& c : cases) {
        ControlGroups groups;
        QObject control;
        EXPECT_EQ(groups.add(&control, c.group), c.result) << c.name;
        EXPECT_EQ(groups.names(), c.groups) << c.name;
        for (const QString& g : c.groups)
            EXPECT_EQ(groups.members(g), QList<QObject*>{&control}) << c.name;
    }
}

TEST(ControlGroups, NamesIgnoreCaseAndKeepOrder) {
    ControlGroups groups;
    QObject a, b, c;
    groups.add(&a, QString("Botoes, Opcoes"));
    groups.add(&b, QString("opcoes"));
    groups.add(&c, QString("BOTOES,Extra"));
    groups.add(&a, QString("Botoes")); // registered once only
    // The first spelling names the group, so "opcoes" and "BOTOES" join existing groups and only
    // "Extra" is new.
    EXPECT_EQ(groups.names(), (QStringList{"Botoes", "Opcoes", "Extra"}));
    EXPECT_EQ(groups.members("botoes"), (QList<QObject*>{&a, &c}));
    EXPECT_EQ(groups.members(" OPCOES "), (QList<QObject*>{&a, &b}));
    EXPECT_TRUE(groups.members("none").isEmpty());
    EXPECT_FALSE(groups.contains("none"));
}

TEST(ControlGroups, ReleasedControlsDropOutAndClearEmptiesAll) {
    ControlGroups groups;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    groups.add(gone.get(), QString("G"));
    groups.add(&kept, QString("G"));
    // The object is destroyed while still registered, and nothing tells the registry; members must
    // notice by itself.
    gone.reset();
    EXPECT_EQ(groups.members("G"), QList<QObject*>{&kept});
    groups.clear();
    EXPECT_TRUE(groups.names().isEmpty());
    EXPECT_FALSE(groups.contains("G"));
}
