// The problem log's blocks and the exported bytes.
#include "compat/logexport.h"
#include "compat/problemlog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// A file that can't be opened reads as an empty array, just as an empty file does, so a test that
// compares two reads also needs a check on the size.
QByteArray readAll(const QString& path) {
    QFile f(path);
    // Without QIODevice::Text, CR LF pairs reach the comparison untranslated on Windows.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

TEST(ProblemLog, BlockLayoutIsByteExact) {
    QString log;
    appendProblemBlock(log, {"dbo", "prc_baixa", "create procedure prc_baixa as\r\nselect 1",
                             "prc_baixa -- Sintaxe incorreta"});
    // An empty content still gets its label and its blank line.
    appendProblemBlock(log, {"vendas", "tr_ação", "", "Nome do objeto diferente da definição"});
    const QByteArray rule(164, '-');
    // The literal is cut after \xDA because a hex escape takes in every hex digit that follows:
    // joined to "DO", it would be read as \xDAD.
    const QByteArray expected =
        "SCHEMA BANCO DE DADOS\t: dbo\r\n\r\n"
        "OBJETO COM PROBLEMA\t: prc_baixa\r\n\r\n"
        "DESCRI\xC7\xC3O DO PROBLEMA\t: prc_baixa -- Sintaxe incorreta\r\n\r\n"
        "CONTE\xDA"
        "DO DO OBJETO\t\t: create procedure prc_baixa as\r\nselect 1\r\n\r\n" +
        rule +
        "\r\n\r\n"
        "SCHEMA BANCO DE DADOS\t: vendas\r\n\r\n"
        "OBJETO COM PROBLEMA\t: tr_a\xE7\xE3o\r\n\r\n"
        "DESCRI\xC7\xC3O DO PROBLEMA\t: Nome do objeto diferente da defini\xE7\xE3o\r\n\r\n"
        "CONTE\xDA"
        "DO DO OBJETO\t\t: \r\n\r\n" +
        rule + "\r\n\r\n";
    EXPECT_EQ(toWindows1252(log), expected);
    // The computed length counts UTF-16 units, and the sum over the two blocks shows that
    // appending puts nothing extra between them.
    EXPECT_EQ(log.size(),
              problemBlockLength({"dbo", "prc_baixa", "create procedure prc_baixa as\r\nselect 1",
                                  "prc_baixa -- Sintaxe incorreta"}) +
                  problemBlockLength({"vendas", "tr_ação", "", "Nome do objeto diferente da definição"}));
}

TEST(ProblemLog, Windows1252Encoding) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"abc", "abc"},
        {"ÇÃÉÍÓÚçãéíóúâêôü", "\xC7\xC3\xC9\xCD\xD3\xDA\xE7\xE3\xE9\xED\xF3\xFA\xE2\xEA\xF4\xFC"},
        {QString::fromUtf8("\u20AC\u201C\u201D\u2026\u0152\u0178"), "\x80\x93\x94\x85\x8C\x9F"},
        // Outside the code page: CJK, Cyrillic, a C1 control and an emoji (one "?", not two).
        {QString::fromUtf8("\u4E2D\u0416\u0081\U0001F600x"), "????x"},
        {QString(QChar(0xD800)) + "a", "?a"}, // a lone surrogate
        {QString(), QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toWindows1252(c.text), c.bytes) << c.text.toStdString();
}

TEST(ProblemLog, WriteReplacesTheFileWithoutByteOrderMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath("erros.LOG");
    ASSERT_TRUE(writeLogFile(path, QString::fromUtf8("primeira versão, bem mais longa que a segunda")));
    // The second text is shorter on purpose: if the file were not truncated, the tail of the first
    // would follow these four bytes.
    ASSERT_TRUE(writeLogFile(path, QString::fromUtf8("ação")));
    EXPECT_EQ(readAll(path), QByteArray("a\xE7\xE3o"));

    QString error;
    EXPECT_FALSE(writeLogFile(dir.filePath("no/such/folder/x.LOG"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProblemLog, LogInItsFileIsWrittenAsTheSameBytes) {
    // Past the pieces it is read back in, with characters outside the code
    // page and a surrogate pair on every line.
    QString text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += QString::fromUtf8("linha %1: ação € \u4E2D \U0001F600 fim\r\n").arg(i);
    QTemporaryDir dir;
    const QString whole = dir.filePath("inteiro.LOG");
    ASSERT_TRUE(writeLogFile(whole, text));
    // The bytes must not depend on the limit, whether it is 1, which the first append already
    // exceeds, or four times kMemoryLimit.
    for (const qint64 limit : {qint64(1), LogText::kMemoryLimit * 4}) {
        SCOPED_TRACE(limit);
        LogText log(limit);
        // A cut can fall between the two halves of a surrogate pair, and the last piece may be
        // shorter than 4096.
        for (qsizetype at = 0; at < text.size(); at += 4096)
            log.append(QStringView(text).mid(at, 4096));
        const QString path = dir.filePath("pedacos.LOG");
        ASSERT_TRUE(writeLogFile(path, log));
        EXPECT_TRUE(readAll(path) == readAll(whole));
        EXPECT_EQ(readAll(path).size(), text.size() - text.count(QString::fromUtf8("\U0001F600")));

        QString error;
        EXPECT_FALSE(writeLogFile(dir.filePath("no/such/folder/x.LOG"), log, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
