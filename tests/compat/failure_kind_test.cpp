// What the failure rows of a run say: a row about the run (blank names)
// outranks a name mismatch, which outranks failed re-creations.
#include "compat/compatibilizationrun.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

TEST(FailureKind, WorstFirst) {
    const ProblemRow failed{"dbo", "prc_a", "create procedure ...", "prc_a -- Incorrect syntax"};
    const ProblemRow mismatch{"dbo", "prc_b", "create procedure dbo.prc_c ...",
                              QString::fromUtf8(kNameMismatchMessage)};
    const ProblemRow run{"", "", "",
                         "A transação da compatibilização foi perdida; todas as alterações foram desfeitas."};
    const ProblemRow onlySchemaBlank{"", "prc_d", "", "prc_d -- x"};
    struct Case {
        QList<ProblemRow> rows;
        FailureKind kind;
    };
    const Case cases[] = {
        {{failed}, FailureKind::Failures},
        {{onlySchemaBlank}, FailureKind::Failures},
        {{failed, mismatch}, FailureKind::NameMismatch},
        {{mismatch, failed, run}, FailureKind::Interrupted},
        {{run}, FailureKind::Interrupted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, classifyFailures(c.rows)) << c.rows.size();
}

} // namespace
