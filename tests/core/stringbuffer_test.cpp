/*
 * Tests sealing passwords into text and opening them again, and wiping characters in place.
 * SaveBuffer and LoadBuffer each take a buffer from BuildBuffer, and a sealed text opens only with
 * the instance that made it. Text that cannot be opened gives an empty string instead of an error,
 * which a caller cannot tell from a sealed empty password.
 */
#include "core/stringbuffer.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

TEST(StringBuffer, RoundTripsEveryPassword)
{
    auto sb = StringBuffer::create();
    ASSERT_TRUE(sb);
    // The last entry starts with a zero character, which would be lost if the length were taken
    // from a terminator.
    const QString passwords[] = {"", "s3nh@", QString(5000, 'x'), "Senha çãõ 密码 🔑", QString(QChar(0)) + "a"};
    for (const QString& p : passwords) {
        const QString sealed = sb->SaveBuffer(sb->BuildBuffer(), p);
        EXPECT_FALSE(sealed.isEmpty());
        // Every string contains the empty one, so the check makes sense only for the others.
        if (!p.isEmpty()) {
            EXPECT_FALSE(sealed.contains(p));
        }
        EXPECT_EQ(sb->LoadBuffer(sb->BuildBuffer(), sealed), p);
    }
    // The same password sealed twice gives different texts (fresh nonce).
    EXPECT_NE(sb->SaveBuffer(sb->BuildBuffer(), "abc"), sb->SaveBuffer(sb->BuildBuffer(), "abc"));
}

TEST(StringBuffer, ForeignOrDamagedTextsOpenToNothing)
{
    auto a = StringBuffer::create();
    auto b = StringBuffer::create();
    const QString sealed = a->SaveBuffer(a->BuildBuffer(), "segredo");
    EXPECT_EQ(b->LoadBuffer(b->BuildBuffer(), sealed), "");
    EXPECT_EQ(a->LoadBuffer(a->BuildBuffer(), "lixo"), "");
    QString damaged = sealed;
    // Picks a letter that differs from the present one, so the text is changed in every run.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(a->LoadBuffer(a->BuildBuffer(), damaged), "");
}

TEST(StringBuffer, CreationFailureCanBeForced)
{
    StringBuffer::setFailCreationForTests(true);
    EXPECT_EQ(StringBuffer::create(), nullptr);
    // The switch is static and would make later tests fail if it stayed on.
    StringBuffer::setFailCreationForTests(false);
    EXPECT_NE(StringBuffer::create(), nullptr);
}

TEST(StringBuffer, WipingInPlaceReachesEveryStringThatSharesTheCharacters)
{
    QString owner = QString::fromUtf8("senha digitada");
    const QString sharer = owner; // as a widget's text() shares its buffer
    wipeShared(sharer);
    // The length stays 14 and each character becomes zero. An ordinary write would detach and
    // leave the other string readable.
    EXPECT_EQ(owner, QString(14, QChar(0)));
    EXPECT_EQ(sharer, QString(14, QChar(0)));

    const QString literal = QStringLiteral("constante");
    wipeShared(literal); // read-only characters are left alone
    EXPECT_EQ(literal, "constante");
    wipeShared(QString());
}
