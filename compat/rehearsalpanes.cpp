/*
 * Turns the results of a rehearsal into display texts and builds the two panes that compare a
 * module before and after. The panes are filled in step from one list of aligned lines, so both
 * always have the same number of rows and row n on the left faces row n on the right. The marks
 * are offsets into the finished pane texts, so any change to how lines are joined must keep them
 * in agreement.
 */
#include "rehearsalpanes.h"

namespace ajustor {

QString rehearsalOutcomeText(RehearsalOutcome outcome) {
    switch (outcome) {
    case RehearsalOutcome::Done:
        return QStringLiteral("Seria recriado");
    case RehearsalOutcome::Failed:
        return QStringLiteral("Falharia");
    case RehearsalOutcome::NameMismatch:
        return QStringLiteral("Nome divergente");
    case RehearsalOutcome::Untouched:
        break;
    }
    return QStringLiteral("Sem alteração");
}

QString moduleTypeText(const QString& type) {
    // Blanks and case do not matter for the comparison, so "tr " is found as "TR"; an unknown code
    // is returned as it came, not in this cleaned form.
    const QString code = type.trimmed().toUpper();
    if (code == QLatin1String("P"))
        return QStringLiteral("Procedimento");
    if (code == QLatin1String("TR"))
        return QStringLiteral("Gatilho");
    if (code == QLatin1String("FN") || code == QLatin1String("IF") || code == QLatin1String("TF"))
        return QStringLiteral("Função");
    if (code == QLatin1String("V"))
        return QStringLiteral("Visão");
    return type;
}

QString rehearsalOutcomeDetail(const RehearsedObject& object) {
    switch (object.outcome) {
    case RehearsalOutcome::Done:
        return object.rewrittenText == object.originalText
                   ? QStringLiteral("Seria revalidado e recriado com o mesmo texto.")
                   : QStringLiteral("Seria recriado com o texto reescrito.");
    case RehearsalOutcome::Failed:
        return QStringLiteral("Falharia. Mensagem do servidor: ") + object.message;
    case RehearsalOutcome::NameMismatch:
        return QStringLiteral(
                   "O texto do objeto traz outro nome; a compatibilização pararia antes de alterar "
                   "qualquer objeto. ") +
               object.message;
    case RehearsalOutcome::Untouched:
        break;
    }
    return QStringLiteral("Ficaria como está.");
}

SideBySidePanes sideBySidePanes(const QString& before, const QString& after) {
    SideBySidePanes panes;
    const auto place = [](QString& text, QList<TextSpan>& marks, const QString& line,
                          const QList<TextSpan>& spans, bool whole, bool first) {
        if (!first)
            text += QLatin1Char('\n');
        // Taken after the line break is added, so that spans relative to the line become positions
        // in the pane. With "ab" in the pane and "cd" as the next line, the offset is 3 and a span
        // {1, 1} is marked at {4, 1}.
        const int at = int(text.size());
        if (whole && !line.isEmpty())
            marks.append({at, int(line.size())});
        for (const TextSpan& s : spans)
            marks.append({at + s.start, s.length});
        text += line;
    };
    const QList<AlignedLine> lines = alignLines(before, after);
    for (const AlignedLine& line : lines) {
        // Read before the row is appended below. Testing the pane's text instead would lose a line
        // break when the first line is blank.
        const bool first = panes.rows.isEmpty();
        place(panes.beforeText, panes.beforeMarks, line.beforeText, line.beforeSpans,
              line.change == LineChange::Removed, first);
        place(panes.afterText, panes.afterMarks, line.afterText, line.afterSpans,
              line.change == LineChange::Added, first);
        panes.rows.append(line.change);
    }
    return panes;
}

} // namespace ajustor
