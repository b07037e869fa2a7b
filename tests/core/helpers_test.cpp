/*
 * Pins down the small conversion helpers with fixed inputs and literal results: bytes to number,
 * colour to text, raw memory to string, seconds to clock text, digit checks, error text and
 * control position. Each test stands alone and shares no state with the others. Much of the weight
 * is on the edges, such as empty text, values too large for their mask, NaN and damaged digits.
 */
#include "core/helpers.h"
#include "core/formattext.h"
#include "tests/support/msgbox_recorder.h"

#include <QWidget>
#include "tests/support/qt_printers.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ajustor;

TEST(Helpers, NumberFromPointerIsLittleEndian)
{
    // The length is given because the literal holds zero bytes; without it QByteArray would stop
    // at the first one.
    EXPECT_EQ(NumberFromPointer(QByteArray("\x01\x00\x00\x00", 4)), 1u);
    EXPECT_EQ(NumberFromPointer(QByteArray("\x00\x01\x00\x00", 4)), 256u);
    EXPECT_EQ(NumberFromPointer(QByteArray("\xff\xff\xff\xff", 4)), 4294967295u);
    EXPECT_EQ(NumberFromPointer(QByteArray()), 0u);
}

TEST(Helpers, IntToRGB)
{
    EXPECT_EQ(IntToRGB(255), "255, 0, 0");
    EXPECT_EQ(IntToRGB(0xFF00), "0, 255, 0");
    EXPECT_EQ(IntToRGB(0xFF0000), "0, 0, 255");
    // The lowest byte is red: 0x56 is 86, then 0x34 is 52 for green and 0x12 is 18 for blue.
    EXPECT_EQ(IntToRGB(0x123456), "86, 52, 18");
}

TEST(Helpers, GetStringFromMemoryStopsAtTheFirstNulPair)
{
    // A wide string in the single-byte range: "SRV1" in UTF-16LE, then padding.
    const char wide[] = {'S', 0, 'R', 0, 'V', 0, '1', 0, 0, 0, 'x', 0};
    // The zeros between the letters are dropped one by one. The first two zeros in a row, after
    // "1", end the text, so the "x" behind them is not read.
    EXPECT_EQ(GetStringFromMemory(wide, sizeof wide), "SRV1");
    // A lone zero does not end the text, and the blanks at both ends are trimmed.
    const char spaced[] = {' ', 'a', 0, 'b', ' '};
    EXPECT_EQ(GetStringFromMemory(spaced, sizeof spaced), "ab");
    // A size of 0 means 256 bytes, so the buffer must hold at least that many.
    QByteArray buf(256, 'z');
    EXPECT_EQ(GetStringFromMemory(buf.constData(), 0).size(), 256); // default size
}

TEST(Helpers, SecToStrAndTempo)
{
    EXPECT_EQ(SecToStr(59), "00:59");
    EXPECT_EQ(SecToStr(61), "01:01");
    EXPECT_EQ(SecToStr(3600), "01:00:00");
    EXPECT_EQ(SecToStr(3599), "59:59");
    // A hundred hours need three digits where the mask has two, so the whole text turns to
    // asterisks, as for a number too wide for its field.
    EXPECT_EQ(SecToStr(100 * 3600), "**:**:**");
    EXPECT_EQ(SecToStr(1e300), "**:**:**");
    // Negative values and NaN also give asterisks, but in the short mask without hours.
    EXPECT_EQ(SecToStr(-1e300), "**:**");
    EXPECT_EQ(SecToStr(-1), "**:**");
    EXPECT_EQ(SecToStr(std::nan("")), "**:**");
    EXPECT_EQ(Tempo(1e300), "**:**:**");
    EXPECT_EQ(Tempo(-1e300, "H"), "**");
    // 3725 is 1 hour (3600), 2 minutes (120) and 5 seconds. The second argument cuts the text
    // after the minutes or the hours.
    EXPECT_EQ(Tempo(3725), "01:02:05");
    EXPECT_EQ(Tempo(3725, "m"), "01:02");
    EXPECT_EQ(Tempo(3725, "H"), "01");
    EXPECT_EQ(Tempo(59), "00:00:59");
    EXPECT_EQ(Tempo(59.6), "00:01:00"); // a rounded-up 60 s carries into the minutes
}

TEST(Helpers, IsNumeric)
{
    // Empty text counts as numeric; a point, a sign or a blank does not.
    EXPECT_TRUE(IsNumeric(""));
    EXPECT_TRUE(IsNumeric("0123"));
    EXPECT_FALSE(IsNumeric("12.3"));
    EXPECT_FALSE(IsNumeric("-1"));
    EXPECT_FALSE(IsNumeric(" 1"));
}

TEST(Helpers, TaxpayerNumbers)
{
    // `cpf` chooses which of the two checks runs. Empty text is valid for both, so a field left
    // blank passes, while repeated zeros fail.
    struct Case {
        const char* text;
        bool cpf;
        bool valid;
    } cases[] = {
        {"", true, true},
        {"529.982.247-25", true, true},
        {"52998224725", true, true},
        {"52998224724", true, false},
        {"000.000.000-00", true, false},
        {"00000000000", true, false},
        {"5299822472", true, false},     // too short
        {"5299a224725", true, false},    // a letter among the digits
        {"", false, true},
        {"11.222.333/0001-81", false, true},
        {"11222333000181", false, true},
        {"11222333000182", false, false},
        {"00.000.000/0000-00", false, false},
        {"1122233300018", false, false},
    };
    for (const auto& c : cases) {
        const bool got = c.cpf ? IsValidCPF(c.text) : IsValidCNPJ(c.text);
        EXPECT_EQ(got, c.valid) << c.text;
    }
}

// Far beyond eleven digits the weights turn negative and the sums grow past
// the range of an int; the rule still gives its exact answer (the negative
// remainders make both check digits 0).
TEST(Helpers, TaxpayerNumbersOfVeryLongText)
{
    const QString body(100000, '9');
    // Only 00 passes as the ending, which shows that both check digits are compared.
    EXPECT_TRUE(IsValidCPF(body + "00"));
    EXPECT_FALSE(IsValidCPF(body + "01"));
    EXPECT_TRUE(IsValidCNPJ(body + "00"));
    EXPECT_FALSE(IsValidCNPJ(body + "10"));
}

TEST(Helpers, ErrorDetailsLeavesOutEmptyLines)
{
    test::MsgBoxRecorder rec;
    ErrorRecord e;
    e.number = 1429;
    e.lineNo = 12;
    e.message = "Divisão por zero";
    // A procedure name of blanks only is left out just like an empty one.
    e.procedure = "   ";
    e.stackLevel = 2;
    ErrorDetails(e);
    ASSERT_EQ(rec.shown().size(), 1u);
    const QString CR(QChar(13));
    EXPECT_EQ(rec.shown()[0].message,
              "Erro: 1429" + CR + "Número da linha: 12" + CR + "Message: Divisão por zero" + CR + "StackLevel: 2");
    EXPECT_EQ(rec.shown()[0].title, "Atenção");
    EXPECT_EQ(rec.shown()[0].dialogType, 16);

    // The optional text goes first, set off by two carriage returns, and the third argument
    // replaces the default title.
    ErrorDetails(e, "Falhou.", "Erro criando componente");
    EXPECT_TRUE(rec.shown()[1].message.startsWith("Falhou." + CR + CR + "Erro: 1429"));
    EXPECT_EQ(rec.shown()[1].title, "Erro criando componente");
}

TEST(Helpers, ObjectLocationAddsContainersUpToTheWindow)
{
    QWidget window;
    window.move(500, 500); // the window's own position does not count
    auto* box = new QWidget(&window);
    box->move(10, 20);
    auto* inner = new QWidget(box);
    inner->move(3, 4);
    auto* control = new QWidget(inner);
    control->move(1, 2);
    int left = 100, top = 0;
    GetObjectLocationOnForm(control, left, top);
    // The result is added to what the variables already hold: 100 + 1 + 3 + 10 is 114, and 0 + 2 +
    // 4 + 20 is 26.
    EXPECT_EQ(left, 114);
    EXPECT_EQ(top, 26);
}
