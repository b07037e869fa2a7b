/*
 * Supplies the T-SQL text of a run and derives its rehearsal in one pass over the lines. Both
 * texts are built on first use and kept for the life of the program, so the references handed out
 * stay valid.
 */
#include "compatbatch.h"

#include "compat/compatibilization_sql.h"

#include <QStringList>

namespace ajustor {

namespace {

const QLatin1String kRehearsalLine("--[rehearsal]");
const QLatin1String kRunOnlyLine("--[run only]");
const QLatin1String kRunOnlyBegin("--[run only: begin]");
const QLatin1String kRunOnlyEnd("--[run only: end]");

} // namespace

const QString& compatibilizationBatch() {
    static const QString batch =
        QString::fromUtf8(reinterpret_cast<const char*>(embedded::compatibilization_sql),
                          static_cast<qsizetype>(embedded::compatibilization_sql_size));
    return batch;
}

const QString& rehearsalBatch() {
    static const QString batch = rehearsalVariant(compatibilizationBatch());
    return batch;
}

QString rehearsalVariant(const QString& batch) {
    QStringList out;
    bool skipping = false;
    for (const QString& line : batch.split(QLatin1Char('\n'))) {
        // Lines may end in CR; the marks are read without it.
        const QString bare = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        const QString trimmed = bare.trimmed();
        if (trimmed == kRunOnlyBegin) {
            if (skipping)
                return {};
            skipping = true;
            continue;
        }
        if (trimmed == kRunOnlyEnd) {
            if (!skipping)
                return {};
            skipping = false;
            continue;
        }
        // Tested before the rehearsal mark, so a rehearsal line inside a run-only block is dropped
        // with the block.
        if (skipping || trimmed.endsWith(kRunOnlyLine))
            continue;
        if (trimmed.startsWith(kRehearsalLine)) {
            // Cut from the untrimmed line, so indentation and a final CR stay.
            QString code = line;
            code.remove(code.indexOf(kRehearsalLine), kRehearsalLine.size());
            out.append(code);
            continue;
        }
        out.append(line);
    }
    // A block still open at the end would have swallowed the rest of the batch; no text is better
    // than a shortened one.
    if (skipping)
        return {};
    return out.join(QLatin1Char('\n'));
}

} // namespace ajustor
