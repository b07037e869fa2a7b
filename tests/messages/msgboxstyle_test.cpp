/*
 * Checks by table how an integer dialog type selects the button set, the icon file and the default
 * button, and how two helpers clean up captions. Negative types are expected to give the same
 * answers as their positive counterparts.
 */
#include "ui/messages/msgboxstyle.h"

#include <climits>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Joins a whole set into one string such as "&Sim=6 &Não=7", so one comparison covers captions,
// result codes and order.
QString describe(const QList<MsgBoxButton>& set) {
    QStringList parts;
    for (const MsgBoxButton& b : set)
        parts << QStringLiteral("%1=%2").arg(b.caption).arg(b.result);
    return parts.join(u' ');
}

} // namespace

TEST(MsgBoxStyle, ButtonSetsFollowTheDecodingOrder) {
    const struct {
        int type;
        const char* expected;
    } cases[] = {
        {0, "&Ok=1"},
        {1, "&Ok=1 &Cancelar=2"},
        {2, "&Anular=3 &Repetir=4 &Ignorar=5"},
        {3, "&Sim=6 &Não=7 &Cancelar=2"},
        {4, "&Sim=6 &Não=7"},
        {5, "&Repetir=4 &Cancelar=2"},
        {6, "&Sim=6 &Não=7"},
        {7, "&Repetir=4 &Cancelar=2"},
        {4 + 32 + 256, "&Sim=6 &Não=7"},
        {-16, "&Ok=1"},
        {-(3 + 48), "&Sim=6 &Não=7 &Cancelar=2"},
        {INT_MIN, "&Ok=1"},
    };
    // Type 6 contains 4 and gives its set, and 7 contains 5 likewise. INT_MIN has no positive int
    // counterpart, yet must still give the single Ok.
    for (const auto& c : cases)
        EXPECT_EQ(describe(msgBoxButtons(c.type)), QString::fromUtf8(c.expected)) << c.type;
}

TEST(MsgBoxStyle, IconsAreTestedFromInformationDownToStop) {
    const struct {
        int type;
        const char* file;
    } cases[] = {
        {0, ""},
        {4, ""},
        {16, "IconStop.png"},
        {-16, "IconStop.png"},
        {32, "IconQuestion.png"},
        {36, "IconQuestion.png"},
        {48, "IconExclamation.png"},
        {64, "IconInformation.png"},
        {64 + 16, "IconInformation.png"},
        {64 + 48, "IconInformation.png"},
        {-64, "IconInformation.png"},
        {256 + 512, ""},
    };
    // When several icon values are combined the highest wins: 64 + 48 gives the information icon.
    for (const auto& c : cases)
        EXPECT_EQ(msgBoxIconFile(c.type), QString::fromLatin1(c.file)) << c.type;
}

TEST(MsgBoxStyle, DefaultButtonChecks512Before256) {
    EXPECT_EQ(msgBoxDefaultButton(0), 0);
    EXPECT_EQ(msgBoxDefaultButton(4 + 32 + 256), 1);
    EXPECT_EQ(msgBoxDefaultButton(3 + 512), 2);
    // With both bits set the index is 2, not 1.
    EXPECT_EQ(msgBoxDefaultButton(3 + 512 + 256), 2);
    EXPECT_EQ(msgBoxDefaultButton(-(4 + 256)), 1);
}

TEST(MsgBoxStyle, AccessKeyMarksAndSpacesAreRemovedOnlyWhereMeant) {
    EXPECT_EQ(withoutAccessKey(QStringLiteral("&Não")), QStringLiteral("Não"));
    EXPECT_EQ(withoutAccessKey(QStringLiteral("A&&B")), QStringLiteral("A&B"));
    // Only spaces are trimmed, so the carriage return stays and protects the space before it.
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b \r ")), QStringLiteral("a b \r"));
    EXPECT_EQ(trimSpaces(QStringLiteral("   ")), QString());
}
