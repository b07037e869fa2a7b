/*
 * Covers the text side of the message box, without a window. prepareMsgBox turns loosely typed
 * arguments into a request, putting defaults where a value is absent or of the wrong type, and
 * fillPercentV replaces the %v marks. The last test goes through MsgBox itself, with a recorder
 * that answers in place of the user.
 */
#include "core/msgbox.h"
#include "tests/support/msgbox_recorder.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

TEST(MsgBoxText, DefaultsOfTheArguments)
{
    MsgBoxArgs a;
    a.message = "Olá";
    MsgBoxRequest r = prepareMsgBox(a);
    EXPECT_EQ(r.title, "Atenção");
    EXPECT_EQ(r.dialogType, 0);
    EXPECT_TRUE(r.bold);
    EXPECT_FALSE(r.font.has_value());
    EXPECT_FALSE(r.size.has_value());

    // Arguments are judged by their type and not converted, so the text "16" counts as no dialog
    // type at all.
    a.dialogType = "16"; // not a number
    a.title = "";
    a.font = 12;         // not text
    a.size = "grande";   // not a number
    a.bold = Value(false);
    r = prepareMsgBox(a);
    EXPECT_EQ(r.dialogType, 0);
    EXPECT_EQ(r.title, "Atenção");
    EXPECT_FALSE(r.font.has_value());
    EXPECT_FALSE(r.size.has_value());
    EXPECT_FALSE(r.bold);

    a.dialogType = 292;
    a.title = "Atualização do banco";
    a.font = "Tahoma";
    // A whole number is accepted as the size and comes back as a double.
    a.size = 9;
    r = prepareMsgBox(a);
    EXPECT_EQ(r.dialogType, 292);
    EXPECT_EQ(r.title, "Atualização do banco");
    EXPECT_EQ(*r.font, "Tahoma");
    EXPECT_EQ(*r.size, 9.0);
}

TEST(MsgBoxText, FinalTextIsShownAsItIs)
{
    MsgBoxArgs a;
    // Final text skips both steps: the backslash sequences and the %v stay, although a parameter
    // is given.
    a.message = "C:\\novo\\teste %v {0}\r";
    a.parameters = Value("x");
    a.finalText = true;
    EXPECT_EQ(prepareMsgBox(a).message, "C:\\novo\\teste %v {0}\r");
}

TEST(MsgBoxText, PercentVMarks)
{
    EXPECT_EQ(fillPercentV("%v e %V", Value(12.5)), "12.5 e 12.5");
    // Marks beyond the last value stay as they are, and values beyond the last mark are ignored.
    EXPECT_EQ(fillPercentV("%v/%v/%v", ValueList{Value(1), Value(true)}), "1/.T./%v");
    EXPECT_EQ(fillPercentV("%v", ValueList{Value("a"), Value("b")}), "a");
    EXPECT_EQ(fillPercentV("data %v", Value(QDate(2026, 3, 4))), "data 04/03/2026");
    const QString nul = QString("x") + QChar(0) + "y";
    // Zero characters are taken out of the value before it goes into the text.
    EXPECT_EQ(fillPercentV("[%v]", Value(nul)), "[xy]");
}

TEST(MsgBoxText, MarksAreFilledOnlyWhenParametersArePassedThenFormatted)
{
    test::MsgBoxRecorder rec;
    rec.answer(IDNO);
    EXPECT_EQ(MsgBox("Apagar %v?\\nConfirme", 292, "Atenção"), IDNO);
    const QString CR(QChar(13));
    EXPECT_EQ(rec.shown().back().message, "Apagar %v?" + CR + "Confirme");
    // The single queued answer was used by the call before, so this one gets the recorder's IDOK.
    EXPECT_EQ(MsgBox("Apagar %v?", 292, "T", Value(), Value(), false, Value("x")), IDOK);
    EXPECT_EQ(rec.shown().back().message, "Apagar x?");
    EXPECT_FALSE(rec.shown().back().bold);
}
