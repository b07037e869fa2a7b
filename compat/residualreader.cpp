/*
 * Runs the module query into a named cursor of the session and copies its rows into a list by
 * column position, so the query must return its columns in the order of ModuleText's fields.
 */
#include "residualreader.h"

#include "core/cursor.h"
#include "data/sqlexec.h"

namespace ajustor {

std::optional<QList<ModuleText>> readModuleTexts(DataSession& session, const QString& addMessage) {
    ActiveSessionScope scope(session);
    const QString name = QStringLiteral("curModulos");
    if (!SQLSelect(QString::fromLatin1(kResidualModulesQuery), name, addMessage))
        return std::nullopt;
    QList<ModuleText> out;
    if (Cursor* c = session.find(name)) {
        const auto text = [&](int row, int column) {
            // A NULL column becomes an empty string, and its row stays in the list.
            const Value v = c->valueAt(row, column);
            return v.isNull() ? QString() : v.toText();
        };
        out.reserve(c->rowCount());
        for (int row = 0; row < c->rowCount(); ++row)
            out.append({text(row, 0), text(row, 1), text(row, 2).trimmed(), text(row, 3)});
    }
    session.close(name);
    return out;
}

} // namespace ajustor
