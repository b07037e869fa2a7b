#pragma once
// The problem log of a compatibilization run: one block per failure row.

#include "core/logtext.h"

#include <QString>

namespace ajustor {

/// One row of the failure table, values already trimmed.
struct ProblemRow {
    QString sch_name;
    QString obj_name;
    QString stmt;
    QString msg;
};

/// Number of "-" characters in the rule that closes every block.
inline constexpr int kProblemLogRuleLength = 164;

/// Appends the block of one row to log: the four labelled lines and the
/// rule, each followed by two CR LF pairs.
void appendProblemBlock(QString& log, const ProblemRow& row);
void appendProblemBlock(LogText& log, const ProblemRow& row);
/// Size in characters of the block of a row (for reserving).
qsizetype problemBlockLength(const ProblemRow& row);

} // namespace ajustor
