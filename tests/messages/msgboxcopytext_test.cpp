/*
 * Checks the plain text built from a dash count, a caption, a message and button captions, with
 * carriage returns as its line breaks.
 */
#include "ui/messages/msgboxcopytext.h"

#include <gtest/gtest.h>

using namespace ajustor;

TEST(MsgBoxCopyText, SevenLinesEachEndedByACarriageReturn) {
    const QString d(25, u'-');
    const QString CR(QChar(13));
    const QString got = msgBoxCopyText(25, QStringLiteral(" Atenção "),
                                       QString("Confirma?") + CR + "Sim ou não", {"&Sim", "&Não"});
    // The caption loses its outer spaces and the buttons their '&'; the message's own break adds
    // an eighth line.
    EXPECT_EQ(got, d + CR + "Atenção" + CR + d + CR + "Confirma?" + CR + "Sim ou não" + CR + d + CR +
                       "Sim - Não" + CR + d + CR);
    EXPECT_FALSE(got.contains(QChar(10)));
}

TEST(MsgBoxCopyText, EscapesInsideTheTextAreReadOnceMore) {
    const QString CR(QChar(13));
    // A literal backslash-t in the message becomes a tab, and "\\" one backslash.
    const QString got = msgBoxCopyText(3, QStringLiteral("T\\\\x"), QStringLiteral("a\\tb"), {"&Ok"});
    // At run time the caption holds two backslashes, which come out as one.
    EXPECT_EQ(got, "---" + CR + "T\\x" + CR + "---" + CR + "a\tb" + CR + "---" + CR + "Ok" + CR + "---" + CR);
}
