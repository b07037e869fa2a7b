// The command line: what it accepts, and what it refuses before anything runs.
#include "cli/cliarguments.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace ajustor::cli;

namespace {

TEST(CliArguments, RunWithEveryOption) {
    QString error;
    // Mixes both spellings of an option, the value as the next argument (--jobs 8) and after an
    // equals sign (--shard=2/4).
    const auto a =
        parseArguments({"run", "lojas.csv", "--jobs", "8", "--shard=2/4", "--resume", "r.json", "--saida",
                        "out", "--relatorio", "x.json", "--senha-env", "S", "--senha-arquivo", "/f"},
                       &error);
    ASSERT_TRUE(a) << error.toStdString();
    EXPECT_EQ(a->action, CliArguments::Action::Run);
    EXPECT_EQ(a->inventory, "lojas.csv");
    EXPECT_EQ(a->jobs, 8);
    // The share number stays as typed, counted from 1: 2/4 gives index 2, not 1.
    EXPECT_EQ(a->shard->index, 2);
    EXPECT_EQ(a->shard->count, 4);
    EXPECT_EQ(a->resume, "r.json");
    EXPECT_EQ(a->outputDir, "out");
    EXPECT_EQ(a->report, "x.json");
    EXPECT_EQ(a->passwordEnv, "S");
    EXPECT_EQ(a->passwordFile, "/f");
    const auto c = parseArguments({"check", "l.json"}, &error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->action, CliArguments::Action::Check);
    // No --jobs was given to check, so this is the default.
    EXPECT_EQ(c->jobs, 4);
    // Rehearse takes the same job, share and password options as run.
    const auto r =
        parseArguments({"rehearse", "l.csv", "--jobs", "2", "--shard", "1/3", "--senha-env", "S"}, &error);
    ASSERT_TRUE(r) << error.toStdString();
    EXPECT_EQ(r->action, CliArguments::Action::Rehearse);
    EXPECT_EQ(r->inventory, "l.csv");
    EXPECT_EQ(r->jobs, 2);
    EXPECT_EQ(r->shard->count, 3);
    EXPECT_EQ(r->passwordEnv, "S");
}

TEST(CliArguments, HelpOfEachCommandInPortugueseWithExamples) {
    QString error;
    // An empty topic stands for the general help. A help flag wins over the checks on the rest of
    // the line: {"run", "--help"} parses without an inventory, while {"run"} alone is a usage
    // error.
    for (const auto& [args, topic] :
         std::vector<std::pair<QStringList, QString>>{{{"--help"}, ""},
                                                      {{"help"}, ""},
                                                      {{"run", "--help"}, "run"},
                                                      {{"check", "-h"}, "check"},
                                                      {{"rehearse", "--help"}, "rehearse"},
                                                      {{"help", "rehearse"}, "rehearse"},
                                                      {{"help", "run"}, "run"}}) {
        const auto a = parseArguments(args, &error);
        ASSERT_TRUE(a) << args.join(' ').toStdString();
        EXPECT_EQ(a->action, CliArguments::Action::Help);
        EXPECT_EQ(a->helpTopic, topic) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(helpText("").contains("Comandos:"));
    EXPECT_TRUE(helpText("run").contains("Uso: ajustor-cli run"));
    EXPECT_TRUE(helpText("check").contains("Uso: ajustor-cli check"));
    EXPECT_TRUE(helpText("rehearse").contains("Uso: ajustor-cli rehearse"));
    EXPECT_TRUE(helpText("rehearse").contains("ajustor-cli rehearse lojas.csv --senha-env SENHA_LOJAS"));
    EXPECT_TRUE(helpText("rehearse").contains("bloqueios de esquema"))
        << "it says what it holds while it runs";
    EXPECT_TRUE(helpText("").contains("rehearse"));
    // The general text and the three command texts must each carry examples and the exit codes.
    for (const char* topic : {"", "run", "check", "rehearse"}) {
        EXPECT_TRUE(helpText(topic).contains("Exemplos:")) << topic;
        EXPECT_TRUE(helpText(topic).contains("Códigos de saída")) << topic;
    }
}

TEST(CliArguments, UsageErrors) {
    // Each line is paired with a fragment of its message. 0 and 65 are refused as job counts, and
    // 3/2 is refused because the share number exceeds the number of shares. The password is tried
    // as a separate value, after an equals sign and with the short option, since all three would
    // leave it on the command line.
    const std::vector<std::pair<QStringList, const char*>> cases = {
        {{}, "falta o comando"},
        {{"fix", "l.csv"}, "comando \"fix\" desconhecido"},
        {{"run"}, "falta o inventário"},
        {{"run", "a.csv", "b.csv"}, "mais de um inventário"},
        {{"run", "a.csv", "--jobs", "0"}, "--jobs espera"},
        {{"run", "a.csv", "--jobs", "65"}, "--jobs espera"},
        {{"run", "a.csv", "--jobs", "x"}, "--jobs espera"},
        {{"run", "a.csv", "--jobs"}, "falta o valor de --jobs"},
        {{"run", "a.csv", "--shard", "3/2"}, "--shard espera"},
        {{"run", "a.csv", "--senha", "segredo"}, "não pode ir na linha de comando"},
        {{"run", "a.csv", "--password=segredo"}, "não pode ir na linha de comando"},
        {{"run", "a.csv", "-p", "segredo"}, "não pode ir na linha de comando"},
        {{"run", "a.csv", "--verbose"}, "opção \"--verbose\" desconhecida"},
    };
    for (const auto& [args, reason] : cases) {
        // Declared inside the loop so that a message from the previous case cannot satisfy this
        // one.
        QString error;
        EXPECT_FALSE(parseArguments(args, &error)) << args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason)))
            << args.join(' ').toStdString() << ": " << error.toStdString();
        // Runs for all cases, but matters for the three that carry "segredo": the message has to
        // name the problem without echoing the value.
        EXPECT_FALSE(error.contains("segredo")) << "the refused password is not repeated";
    }
}

} // namespace
