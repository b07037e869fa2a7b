/*
 * Checks that the plain-text and RTF sides of RichTextContent agree. Text goes in through
 * setPlainText, append or appendline, or as RTF through setRtf, and comes out through plainText
 * and rtf. Feeding the rtf() of one object to setRtf of a second shows whether the document itself
 * carries the text. The escape function is also tested alone, because it decides which characters
 * become RTF commands.
 */
#include "ui/messages/richtextcontent.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {
// plainText gives a paragraph break as this single character, not as LF or CR LF, so expected
// texts are built with it.
const QString CR(QChar(13));
}

TEST(RichTextContent, ClearGivesAnEmptyDocumentThatEndsWithBraceAndLineEnd) {
    RichTextContent c;
    c.setPlainText(QStringLiteral("algo"));
    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_TRUE(c.rtf().startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(c.rtf().endsWith(QStringLiteral("}\r\n")));
}

TEST(RichTextContent, MainMessageThenAdditionalMessageOnItsOwnParagraph) {
    RichTextContent c;
    c.clear();
    c.setPlainText(QStringLiteral("Compatibilizando"));
    // appendline ignores the raw CR it is given and adds its own paragraph end, so this closes the
    // line that setPlainText left open. append then turns its inner CR into a break and ends with
    // another.
    c.appendline(CR);
    c.append(QString("Etapa 1") + CR + "\tde 2");
    EXPECT_EQ(c.plainText(), QString("Compatibilizando") + CR + "Etapa 1" + CR + "\tde 2" + CR);
    // Reading and writing back is stable.
    RichTextContent again;
    again.setRtf(c.rtf());
    EXPECT_EQ(again.rtf(), c.rtf());
}

TEST(RichTextContent, SpecialCharactersSurviveEveryOperation) {
    const QString texts[] = {
        QStringLiteral("{chave}"),
        QStringLiteral("}{"),
        QStringLiteral("C:\\temp\\par\\novo"),
        QStringLiteral("\\'41 \\u65? \\{"),
        QStringLiteral("ação é ñ €"),
        QStringLiteral("{\\rtf1 x}"),
        QStringLiteral("\\"),
    };
    for (const QString& t : texts) {
        RichTextContent line;
        line.appendline(t);
        EXPECT_EQ(line.plainText(), t + CR) << t.toStdString();

        RichTextContent add;
        add.append(t);
        EXPECT_EQ(add.plainText(), t + CR) << t.toStdString();

        RichTextContent plain;
        plain.setPlainText(t);
        // Unlike append and appendline, setPlainText adds no paragraph end, so no trailing CR is
        // expected.
        EXPECT_EQ(plain.plainText(), t) << t.toStdString();
        RichTextContent back;
        back.setRtf(plain.rtf());
        EXPECT_EQ(back.plainText(), t) << t.toStdString();
    }
}

TEST(RichTextContent, ControlCharactersAreDroppedSoTheDocumentReadsBackAsItShows) {
    // Found by fuzzing: a NUL in an appended line stayed in the text but not
    // in the RTF, so the document read back as another text.
    const QString texts[] = {
        QString::fromUtf16(u"a\0b", 3),
        QStringLiteral("a\x01\x1f\x7f b"),
        QStringLiteral("{\\rtf1 a\\'00b\\'0ac\\u1?d}"),
    };
    for (const QString& t : texts) {
        // The third text holds its control characters as RTF escapes, so they arise in operation 3
        // alone; the other operations keep its backslashes and braces as literal text.
        for (int operation = 0; operation < 4; ++operation) {
            RichTextContent c;
            switch (operation) {
            case 0:
                c.appendline(t);
                break;
            case 1:
                c.append(t);
                break;
            case 2:
                c.setPlainText(t);
                break;
            case 3:
                c.setRtf(t);
                break;
            }
            for (const QChar ch : c.plainText())
                EXPECT_TRUE(ch.unicode() >= 0x20 || ch == CR || ch == u'\t')
                    << operation << " " << t.toStdString();
            RichTextContent back;
            back.setRtf(c.rtf());
            EXPECT_EQ(back.plainText(), c.plainText()) << operation << " " << t.toStdString();
        }
    }
    RichTextContent line;
    // The length 3 carries the NUL into the string; without it fromUtf16 would stop at the zero
    // and leave just "a".
    line.appendline(QString::fromUtf16(u"a\0b", 3));
    EXPECT_EQ(line.plainText(), QString("ab") + CR);
}

TEST(RichTextContent, AppendWritesBreaksAndTabsAppendlineDoesNot) {
    EXPECT_EQ(RichTextContent::escape(QString("a{b}") + CR + "c\td\\", false),
              QString("a\\{b\\}") + CR + "c\td\\\\");
    EXPECT_EQ(RichTextContent::escape(QString("a") + CR + "b\tc", true), QStringLiteral("a\\par b\\tab c"));
    // CR LF is one break; a lone LF is a break too.
    EXPECT_EQ(RichTextContent::escape(QString("a\r\nb\nc"), true), QStringLiteral("a\\par b\\par c"));

    RichTextContent c;
    c.appendline(QString("x") + CR + "y");
    EXPECT_EQ(c.plainText(), QString("xy") + CR); // raw line ends carry no meaning in RTF
}

TEST(RichTextContent, ReadsForeignRtf) {
    const struct {
        QString rtf;
        QString text;
    } cases[] = {
        {QStringLiteral(
             "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\f0\\fs20 Ol\\'e1\\par\r\nmundo "
             "\\u8364?\\tab fim}"),
         QString("Olá") + CR + "mundo €\tfim"},
        {QStringLiteral("{}"), QString()},
        {QStringLiteral("}}}{{a\\"), QStringLiteral("a")},
        {QStringLiteral("{\\b negrito\\b0  normal\\line x}"), QString("negrito normal") + CR + "x"},
        {QStringLiteral("{\\u-3? \\'zz}"), QString(QChar(0xfffd)) + " zz"},
    };
    for (const auto& c : cases) {
        RichTextContent r;
        r.setRtf(c.rtf);
        EXPECT_EQ(r.plainText(), c.text) << c.rtf.toStdString();
    }
}
