/*
 * Builds and stores the T-SQL script that puts a database's modules back as they were. Four
 * queries fill cursors; a first pass over the modules indexes names by object id, the grants,
 * properties and trigger order are then turned into lines filed under the same id, and a last pass
 * writes each module followed by its lines. The finished text goes to disk in one replacement. The
 * database is only read here, and a caller that gets no path back knows that no backup was
 * written.
 */
#include "backupscript.h"

#include "core/cursor.h"
#include "data/sqlexec.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace ajustor {

namespace {

const QString kFailure = QStringLiteral("Falha ao ler os objetos para a cópia de segurança");

// A closing bracket inside the name is doubled, as T-SQL asks: a]b becomes [a]]b].
QString identifier(const QString& name) {
    return QLatin1Char('[') + QString(name).replace(QStringLiteral("]"), QStringLiteral("]]")) +
           QLatin1Char(']');
}

// Quotes are doubled and the N prefix makes it Unicode text, so accented names survive: d'água
// becomes N'd''água'.
QString literal(const QString& text) {
    return QStringLiteral("N'") + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Reads a cursor by column name. A missing column and a null both come out as empty text or false,
// so the callers need no checks of their own. The cursor belongs to the session and may be null;
// the loops test it before using the accessors.
struct Rows {
    Cursor* cursor = nullptr;
    QString text(int row, const char* column) const {
        const int c = cursor->fieldIndex(QString::fromLatin1(column));
        if (c < 0 || cursor->isNullAt(row, c))
            return QString();
        return cursor->valueAt(row, c).toText();
    }
    QString trimmed(int row, const char* column) const { return text(row, column).trimmed(); }
    bool flag(int row, const char* column) const {
        const int c = cursor->fieldIndex(QString::fromLatin1(column));
        return c >= 0 && !cursor->isNullAt(row, c) && cursor->valueAt(row, c).toDouble() != 0;
    }
};

// Runs a query into a cursor; the rows are grouped by object_id as lines of script.
bool select(DataSession& session, const char* statement, const QString& name, Rows& rows) {
    // SQLSelect is given no session: the caller must have made this one active, or the find below
    // would look in the wrong place.
    if (!SQLSelect(QString::fromUtf8(statement), name, kFailure))
        return false;
    rows.cursor = session.find(name);
    return true;
}

// The id serves as hash key in text form, trimmed so that the four queries yield the same key for
// one object.
QString objectIdOf(const Rows& rows, int row) {
    return rows.trimmed(row, "object_id");
}

} // namespace

std::optional<QString> buildBackupScript(DataSession& session, const QString& database, const QString& when) {
    // Has to stand before the first query, and keeps the session active until the function
    // returns.
    ActiveSessionScope scope(session);
    const QString modulesName = QStringLiteral("curCopiaModulos"),
                  grantsName = QStringLiteral("curCopiaPermissoes"),
                  propsName = QStringLiteral("curCopiaPropriedades"),
                  orderName = QStringLiteral("curCopiaOrdem");
    Rows modules, grants, props, order;
    // Used on both ways out, the failed and the finished one, so the cursors do not stay behind in
    // the session.
    const auto closeAll = [&] {
        for (const QString& n : {modulesName, grantsName, propsName, orderName})
            session.close(n);
    };
    if (!select(session, backupsql::kModules, modulesName, modules) ||
        !select(session, backupsql::kPermissions, grantsName, grants) ||
        !select(session, backupsql::kProperties, propsName, props) ||
        !select(session, backupsql::kTriggerOrder, orderName, order)) {
        closeAll();
        return std::nullopt;
    }

    // What comes after each module's creation, by object id.
    QHash<QString, QStringList> after;
    // qualified holds [schema].[name] and also tells which ids belong to the selection; levels
    // holds the object's address in the form sp_addextendedproperty takes.
    QHash<QString, QString> qualified, levels;
    if (modules.cursor) {
        for (int row : modules.cursor->visibleRows()) {
            const QString id = objectIdOf(modules, row);
            const QString schema = modules.text(row, "sch_name"), name = modules.text(row, "obj_name");
            qualified.insert(id, identifier(schema) + QLatin1Char('.') + identifier(name));
            const bool trigger = modules.trimmed(row, "obj_type") == QLatin1String("TR");
            // A trigger is addressed as level 2 below its table or view, a procedure or function
            // as level 1 below the schema. The trigger's own schema serves for the parent, since
            // SQL Server keeps both in the same one. The values go in through a single arg call,
            // because chained calls would take a %1 inside a name for a placeholder.
            levels.insert(id, trigger
                                  ? QStringLiteral("@level0type = N'SCHEMA', @level0name = %1, @level1type = "
                                                   "N'%2', @level1name = %3, @level2type = N'TRIGGER', "
                                                   "@level2name = %4")
                                        .arg(literal(schema),
                                             modules.trimmed(row, "parent_type") == QLatin1String("V")
                                                 ? QStringLiteral("VIEW")
                                                 : QStringLiteral("TABLE"),
                                             literal(modules.text(row, "parent_name")), literal(name))
                                  : QStringLiteral("@level0type = N'SCHEMA', @level0name = %1, @level1type = "
                                                   "N'%2', @level1name = %3")
                                        .arg(literal(schema),
                                             modules.trimmed(row, "obj_type") == QLatin1String("P")
                                                 ? QStringLiteral("PROCEDURE")
                                                 : QStringLiteral("FUNCTION"),
                                             literal(name)));
        }
    }
    if (grants.cursor) {
        for (int row : grants.cursor->visibleRows()) {
            const QString id = objectIdOf(grants, row);
            // The permissions query is not limited by module text as the selection is, so it also
            // returns modules that the script does not re-create. The test also keeps
            // qualified[id] below from adding an empty entry.
            if (!qualified.contains(id))
                continue;
            // D is a denial, G a grant and W a grant that may be passed on; W therefore yields
            // GRANT at the front and WITH GRANT OPTION at the end.
            const QString state = grants.trimmed(row, "state");
            after[id].append(
                (state == QLatin1String("D") ? QStringLiteral("DENY ") : QStringLiteral("GRANT ")) +
                grants.trimmed(row, "permission_name") + QStringLiteral(" ON OBJECT::") + qualified[id] +
                QStringLiteral(" TO ") + identifier(grants.text(row, "grantee")) +
                (state == QLatin1String("W") ? QStringLiteral(" WITH GRANT OPTION") : QString()) +
                QLatin1Char(';'));
        }
    }
    if (props.cursor) {
        for (int row : props.cursor->visibleRows()) {
            const QString id = objectIdOf(props, row);
            if (!qualified.contains(id))
                continue;
            QString target = levels[id];
            // Class 2 is a property of a parameter, which takes the level 2 place. For a procedure
            // or function there is no level 2 part yet: indexOf gives -1, and left(-1) returns the
            // whole text.
            if (props.trimmed(row, "class") == QLatin1String("2"))
                target = levels[id].left(levels[id].indexOf(QStringLiteral(", @level2type"))) +
                         QStringLiteral(", @level2type = N'PARAMETER', @level2name = ") +
                         literal(props.text(row, "param_name"));
            after[id].append(
                QStringLiteral("EXEC sys.sp_addextendedproperty @name = %1, @value = %2, %3;")
                    .arg(literal(props.text(row, "name")), literal(props.text(row, "value")), target));
        }
    }
    if (order.cursor) {
        for (int row : order.cursor->visibleRows()) {
            const QString id = objectIdOf(order, row);
            if (!qualified.contains(id))
                continue;
            // There is one row per event, so a trigger that is first for both INSERT and UPDATE
            // gets two lines. The query returns only first or last ones, hence not first means
            // last.
            after[id].append(
                QStringLiteral("EXEC sys.sp_settriggerorder @triggername = %1, @order = N'%2', "
                               "@stmttype = N'%3';")
                    .arg(literal(qualified[id]),
                         order.flag(row, "is_first") ? QStringLiteral("First") : QStringLiteral("Last"),
                         order.trimmed(row, "type_desc")));
        }
    }

    // The database name stands in comments only and no USE is written, so whoever executes the
    // script chooses the database.
    QString script = QStringLiteral("-- Cópia de segurança do banco %1 antes da compatibilização (%2).\r\n"
                                    "-- Recria os objetos abaixo como estavam, com permissões, propriedades "
                                    "estendidas e ordem dos gatilhos.\r\n"
                                    "-- Execute no banco %1 (cada GO termina um lote).\r\n\r\n")
                         .arg(database, when);
    if (modules.cursor) {
        // Keeps the query's order: functions, then procedures, then triggers, each by schema and
        // name.
        for (int row : modules.cursor->visibleRows()) {
            const QString id = objectIdOf(modules, row);
            const QString type = modules.trimmed(row, "obj_type");
            const QString kind = type == QLatin1String("TR")  ? QStringLiteral("TRIGGER")
                                 : type == QLatin1String("P") ? QStringLiteral("PROCEDURE")
                                                              : QStringLiteral("FUNCTION");
            // Dropping a module also drops its permissions and extended properties, which is why
            // the lines gathered above are needed. GO must follow, because a CREATE of a module
            // has to be the first statement of its batch.
            script += QStringLiteral("-- %1 %2\r\nIF OBJECT_ID(%3) IS NOT NULL DROP %1 %2;\r\nGO\r\n")
                          .arg(kind, qualified[id], literal(qualified[id]));
            // Appended as it is and not through arg, so percent signs in the code, as in a LIKE
            // pattern, stay untouched.
            script += modules.text(row, "definition");
            script += QStringLiteral("\r\nGO\r\n");
            QStringList lines = after.value(id);
            // A newly created trigger is enabled, so the disabled state has to be set again. The
            // lines before it end in a semicolon, which T-SQL requires ahead of DISABLE TRIGGER.
            if (type == QLatin1String("TR") && modules.flag(row, "is_disabled"))
                lines.append(QStringLiteral("DISABLE TRIGGER %1 ON %2.%3;")
                                 .arg(qualified[id], identifier(modules.text(row, "parent_schema")),
                                      identifier(modules.text(row, "parent_name"))));
            if (!lines.isEmpty())
                script += lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nGO\r\n");
            script += QStringLiteral("\r\n");
        }
    }
    closeAll();
    return script;
}

bool writeBackupScript(const QString& path, const QString& script, QString* error) {
    QSaveFile file(path);
    // Without this, QSaveFile may write straight into the target where it cannot create its
    // temporary file, and an interrupted write would leave half a script.
    file.setDirectWriteFallback(false);
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + script.toUtf8();
    // The order matters: commit, which puts the new file in place, is reached only after every
    // byte was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString runFileName(const QString& server, const QString& database, const QDateTime& when,
                    const QString& extension) {
    // A whole run of other characters becomes one underscore: SRV01\SQL gives SRV01_SQL, and
    // produção gives produ_o.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    return QString(server).replace(unsafe, QStringLiteral("_")) + QLatin1Char('_') +
           QString(database).replace(unsafe, QStringLiteral("_")) + QLatin1Char('_') +
           when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) + extension;
}

std::optional<QString> writePreChangeBackup(DataSession& session, const QString& folder,
                                            const QString& server, const QString& database,
                                            QString* failure) {
    // Taken once, so that the script's heading and the file name carry the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<QString> script = buildBackupScript(session, database, now.toString(Qt::ISODate));
    if (!script) {
        if (failure)
            *failure = QStringLiteral(
                "Não foi possível ler os objetos para a cópia de segurança; nada foi alterado.");
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(runFileName(server, database, now, QStringLiteral(".sql")));
    QString error;
    QDir().mkpath(folder); // a failure shows in the writing
    if (!writeBackupScript(path, *script, &error)) {
        if (failure)
            *failure =
                QStringLiteral("Não foi possível gravar a cópia de segurança %1: %2; nada foi alterado.")
                    .arg(QDir::toNativeSeparators(path), error);
        return std::nullopt;
    }
    return path;
}

} // namespace ajustor
