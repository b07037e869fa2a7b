#pragma once
// The cursor adapter: one local cursor bound to a server query. It fills the
// cursor, queries it again with an added condition or join, opens it empty
// with the server's columns, refreshes it, keeps child adapters in step, and
// sends the changes made in the cursor back to the server tables.
//
// Saving is all or nothing: the rows of the adapter and of its children go
// in one transaction (the adapter's own, or a savepoint inside the caller's
// client transaction); every row statement must touch exactly one row; on
// any failure everything is rolled back and the cursors keep their changes.

#include "core/cursor.h"
#include "data/resultdescription.h"
#include "data/rowstatements.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

namespace ajustor {

struct ResultColumn;
class SqlConnection;
class DataSession;
class AdapterGrid;
class PreparedStatements;

/// Rows per batch for columns that are sent: 60,000 over a row's estimated
/// size (name, width and decimals of text and numeric columns, a fixed size
/// for the others); 1 when a long text or byte string is among them.
int calculateBatchSize(const QList<Column>& columns, const QStringList& sentColumns);

class ccursoradapter {
public:
    /// name: the adapter's object name, shown in its messages.
    explicit ccursoradapter(QString name);
    virtual ~ccursoradapter();
    ccursoradapter(const ccursoradapter&) = delete;
    ccursoradapter& operator=(const ccursoradapter&) = delete;

    const QString& name() const { return name_; }

    // Settings (upper-cased and put on one line by Init).
    QString SelectCmd;
    QString CursorSchema = QStringLiteral("f1 c(10)");
    QString Alias = QStringLiteral("curresult");
    QString KeyFieldList;
    QString Tables; ///< set by LoadTableList
    QString UpdatableFieldList;
    QString UpdateNameList; ///< "LOCAL TABLE.COLUMN, ..."
    bool NoData = true;
    /// How changes wait in the cursor until AcceptChanges sends them: by
    /// row, each row in a request of its own, or by table, rows in batches.
    /// Either way nothing is sent by moving off a row. A child adapter is
    /// switched to table buffering at creation; any other buffering turns
    /// IsBatchUpdate off then.
    enum class BufferMode { Row, Table };
    BufferMode Buffering = BufferMode::Row;

    // The adapter's own properties.
    QString Filter;
    QString PropertiesJoin; ///< "[table] join text with [table] for its alias"
    QString Group;
    /// At creation the adapter offers itself to its window as a main cursor.
    bool IsMaster = false;
    QString ParentCursor;
    int DataSourceConnection = 1;
    bool ShowNoResultsMessage = true;
    bool DisplayUpdateErrors = true;
    /// Row statements of up to BatchSize rows go in one request (and never
    /// more than 2,000 parameters); without it, one row per request. Only
    /// table buffering keeps it on. Every fill sets BatchSize by
    /// calculateBatchSize.
    bool IsBatchUpdate = true;
    int BatchSize = 100;
    bool Initialized = false;
    QString RequerySelectCmd;
    /// Where current-window marker paths start.
    QPointer<QObject> window;

    /// Creation: normalises the settings, builds the update tables and
    /// fields. Only the first call does anything.
    bool Init();
    /// Fills the cursor: empty (with the server's columns, by a top-level
    /// "1 = 0", or from the schema when nothing is updatable) when NoData
    /// is on, with rows otherwise. One round trip.
    bool Fill();
    /// Fills with rows, with filter (or Filter) and PropertiesJoin added;
    /// then the children follow. Filter and join are emptied afterwards.
    bool Query(const QString& filter = QString());
    /// Runs the last fill's command again and goes back to the row with the
    /// same key values.
    bool Refresh();
    /// Rows found by the values typed into the current row (each column the
    /// user changed); 0 for none (the example stays for correction), -1 on
    /// failure or for a criterion that cannot be applied.
    int QueryByExample(const QString& initialFilter = QString());
    bool OpenNoData();

    bool AcceptChanges(bool bCurrentRecordOnly = false);
    bool CancelChanges(bool bCurrentRecordOnly = false);
    bool Delete(bool bDeleteAll = false);
    bool ClearCursor(bool bAppendNewRecord = false);

    void SetFilter(const QString& filter);
    void ClearFilter() { Filter.clear(); }
    QString SelectFilter(const QString& command) const;
    QString SelectPropertiesJoin(const QString& command) const;

    bool AddChildCursor(ccursoradapter* child);
    /// Registers a grid that shows the cursor (an object implementing
    /// AdapterGrid, not owned; false for any other object). Whatever replaces
    /// the cursor (fill, query, refresh, clearing) detaches the registered
    /// grids first and attaches them to the new cursor afterwards, also when
    /// it fails; changes of rows or order make them read the rows again.
    bool AddGrid(QObject* grid);
    void RemoveGrid(QObject* grid);
    /// The registered grids that still exist, in registration order.
    QList<QObject*> Grids() const;

    /// Orders the cursor by an index expression (see indexCursor) under the
    /// tag "_TagSort"; an empty expression removes that order. A numeric
    /// column ItemColumn is numbered 1, 2, 3 ... in the new order; the
    /// current row stays current. True with no cursor open; false for an
    /// expression that cannot order the cursor (the order stays as it was).
    bool SetIndex(const QString& expression);
    const QList<ccursoradapter*>& ChildCursors() const { return children_; }
    /// The parent adapters named by ParentCursor are found through this.
    void setSiblings(QList<ccursoradapter*> siblings) { siblings_ = std::move(siblings); }

    Cursor* cursor() const;
    int GetRecordCount() const;
    /// The text of the last failure (also when no message was shown).
    const QString& lastError() const { return lastError_; }
    /// Number of statements sent to the server by the last operation.
    int roundTrips() const { return roundTrips_; }

protected:
    // Hooks: true unless overridden; false stops the operation.
    virtual bool UserInit() { return true; }
    virtual bool UserBeforeQuery() { return true; }
    virtual bool BeforeQuery() { return true; }
    virtual bool AfterQuery() { return true; }
    virtual bool UserAfterQuery() { return true; }
    virtual bool AfterCursorOpen() { return true; }
    virtual bool UserAfterCursorFill() { return true; }
    virtual bool UserAfterOpenNoData() { return true; }
    virtual bool UserBeforeIndex() { return true; }
    virtual bool UserAfterIndex() { return true; }
    virtual bool UserBeforeAcceptChanges() { return true; }
    virtual bool BeforeAcceptChanges() { return true; }
    virtual bool AfterAcceptChanges() { return true; }
    virtual bool UserAfterAcceptChanges() { return true; }
    virtual bool UserBeforeCancelChanges() { return true; }
    virtual bool UserAfterCancelChanges() { return true; }
    virtual bool UserBeforeDelete() { return true; }
    virtual bool UserAfterDelete() { return true; }
    virtual bool UserBeforeClearCursor() { return true; }
    virtual bool BeforeClearCursor() { return true; }
    virtual bool AfterClearCursor() { return true; }
    virtual bool UserAfterClearCursor() { return true; }

private:
    friend class cdataenvironment;
    struct Undo {
        Cursor* cursor;
        int row;
        int column;
        Value value;
    };
    /// shape: the statement whose columns the fill gets (the command without
    /// its filter, which changes no column); the command itself when empty.
    bool fill(const QString& command, bool rows, const QString& shape = QString());
    bool queryCursor(const QString& filter);
    bool refreshCursor();
    bool clearCursor(bool bAppendNewRecord);
    /// Runs work with the grids detached (the outermost call detaches and
    /// attaches them again); a refusal to detach runs nothing.
    bool withGridsDetached(const std::function<bool()>& work);
    void refreshGrids();
    void offerAsMainCursor();
    bool runFill(const QString& text);
    bool TestConnection();
    SqlConnection* connection() const;
    void rollback();
    bool refreshChildren();
    void adjustDateTimeFields(bool currentOnly);
    bool replaceParentFields(std::vector<Undo>& undo);
    std::vector<int> rowsToSave(bool currentOnly) const;
    bool saveRows(const std::vector<int>& rows, std::vector<Undo>& undo);
    /// Marks the table's identity column, asking the server once when the
    /// fill's answer did not flag one. True: nothing here fails a save.
    bool learnIdentity(const QString& table);
    /// Completes the update fields from the server's description of the
    /// fill's statement: asked once per statement for the adapter's life
    /// (not inside a transaction), the driver's flags kept where there is
    /// none.
    void describeFields(const QList<ResultColumn>& result);
    /// Runs work in the adapter's own transaction, or in a savepoint of the
    /// caller's; on failure rolls back and puts back what work wrote.
    bool inTransaction(const std::function<bool(std::vector<Undo>&)>& work);
    bool sendBatch(const QList<RowStatement>& statements, const QList<int>& rows, std::vector<Undo>& undo,
                   PreparedStatements& prepared);
    bool saveTree(bool currentOnly, std::vector<Undo>& undo);
    void acceptTree(bool currentOnly);
    void failSave(const QString& detail);
    QList<ccursoradapter*> parents() const;

    QString name_;
    DataSession* session_;
    int exampleRow_ = -1; ///< the example row a search without result left
    QList<ccursoradapter*> children_;
    QList<ccursoradapter*> siblings_;
    struct Grid {
        QPointer<QObject> object;
        AdapterGrid* view;
    };
    QList<Grid> grids_;
    int gridsDetached_ = 0;
    QList<UpdateField> fields_;
    QStringList identityKnown_;
    QString shape_; ///< the last fill's shape
    QHash<QString, std::optional<ResultDescription>> descriptions_;
    QString lastError_;
    int roundTrips_ = 0;
    int savepoints_ = 0;
};

} // namespace ajustor
