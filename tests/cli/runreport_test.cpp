// The run's report: exit codes from the outcomes, the JSON document read
// back for a resumed run, the CSV summary.
#include "cli/runreport.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor::cli;

namespace {

// Gives a result with no failures, messages or log, so a test adds just the details it checks.
DatabaseResult result(const char* database, const char* outcome) {
    DatabaseResult r;
    r.server = "srv";
    r.database = database;
    r.outcome = outcome;
    return r;
}

TEST(RunReport, ExitCodeFromTheWorstOutcome) {
    struct Case {
        std::vector<const char*> outcomes;
        int code;
    };
    // An unreachable database outweighs failures wherever it stands in the list: the last case has
    // it in the middle and still expects kUnreachable. A run with no databases counts as done, and
    // one refused or interrupted database is enough for kSomeFailed.
    const Case cases[] = {
        {{}, exitcode::kAllDone},
        {{outcome::kDone, outcome::kDone}, exitcode::kAllDone},
        {{outcome::kDone, outcome::kFailures}, exitcode::kSomeFailed},
        {{outcome::kRefused}, exitcode::kSomeFailed},
        {{outcome::kNameMismatch}, exitcode::kSomeFailed},
        {{outcome::kInterrupted}, exitcode::kSomeFailed},
        {{outcome::kFailures, outcome::kUnreachable, outcome::kDone}, exitcode::kUnreachable},
    };
    for (const Case& c : cases) {
        RunReport report;
        for (const char* o : c.outcomes)
            report.databases.append(result("b", o));
        EXPECT_EQ(report.exitCode(), c.code) << c.outcomes.size();
    }
}

TEST(RunReport, WrittenAsAWholeAndReadBack) {
    QTemporaryDir dir;
    RunReport report;
    report.command = "run";
    report.startedAt = "2026-01-01T00:00:00.000Z";
    // The semicolon in the name is the separator of the CSV summary, so this row must come out
    // quoted.
    DatabaseResult failed = result("LOJA;2", outcome::kFailures);
    failed.failures.append({"dbo", "prc_x", "prc_x -- Incorrect syntax near '30002'."});
    failed.messages.append("Falha");
    failed.elapsedMs = 1234;
    failed.logFile = "/tmp/x.log";
    failed.rehearsal.append({"dbo", "prc_x", "P", rehearsedOutcome::kFailed, "Incorrect syntax near '30002'."});
    failed.diffFile = "/tmp/x.diff";
    // One plain and one full result, so that both empty and filled lists go through the file; the
    // order is checked on reading back.
    report.databases = {result("LOJA1", outcome::kDone), failed};
    report.finishedAt = "2026-01-01T00:01:00.000Z";
    const QString path = dir.filePath("relatorio.json");
    QString error;
    // One call writes both files: the JSON at the given path and the CSV beside it, where
    // csvPathFor points.
    ASSERT_TRUE(writeReport(report, path, &error)) << error.toStdString();
    EXPECT_EQ(csvPathFor(path), dir.filePath("relatorio.csv"));

    const auto back = readReport(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ((*back)[1].database, "LOJA;2");
    // Compared with the literal text rather than the constant, so a change in the stored word
    // shows here. Reports already on disk hold that word.
    EXPECT_EQ((*back)[1].outcome, "falhas");
    EXPECT_EQ((*back)[1].elapsedMs, 1234);
    ASSERT_EQ((*back)[1].failures.size(), 1);
    EXPECT_EQ((*back)[1].failures[0].message, "prc_x -- Incorrect syntax near '30002'.");
    EXPECT_EQ((*back)[1].messages, QStringList{"Falha"});
    ASSERT_EQ((*back)[1].rehearsal.size(), 1);
    EXPECT_EQ((*back)[1].rehearsal[0].object, "prc_x");
    EXPECT_EQ((*back)[1].rehearsal[0].type, "P");
    EXPECT_EQ((*back)[1].rehearsal[0].outcome, "falha");
    EXPECT_EQ((*back)[1].rehearsal[0].message, "Incorrect syntax near '30002'.");
    EXPECT_EQ((*back)[1].diffFile, "/tmp/x.diff");
    // An empty list must come back empty, not take over anything from its neighbour.
    EXPECT_TRUE((*back)[0].rehearsal.isEmpty());

    QFile csv(dir.filePath("relatorio.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The falhas column is the number of failures, 1 for the second database, not their text.
    // Without a log the last field stays empty, and lines end in CR LF.
    EXPECT_EQ(csv.readAll(), "servidor;banco;resultado;falhas;duracao_ms;log\r\n"
                             "srv;LOJA1;concluido;0;0;\r\n"
                             "srv;\"LOJA;2\";falhas;1;1234;/tmp/x.log\r\n");
    // Nothing is left beside the two files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // A missing folder is reported as an error and not created.
    ASSERT_TRUE(writeReport(report, dir.filePath("sem-pasta/r.json"), &error) == false);
    EXPECT_FALSE(error.isEmpty());
    // Valid JSON that lacks a report's structure must be refused with its own message, so a
    // resumed run does not take it for a report with no databases.
    QFile other(dir.filePath("outro.json"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("{\"x\": 1}");
    // Closing puts the text on disk before readReport opens the same path.
    other.close();
    EXPECT_FALSE(readReport(other.fileName(), &error));
    EXPECT_TRUE(error.contains("não é um relatório")) << error.toStdString();
}

} // namespace
