/*
 * Drops a list of matching rows under a text box while the user types. edited() decides whether
 * the new text calls for a query, runs the box's statement into a cursor and passes the sorted
 * rows to show(), which places the grid. keyPress() moves through the rows and notes whether the
 * last key was Enter; leave() relies on that note to copy the row into the box and its bound
 * cursor. discardList() takes down the grid and undoes the container's growth, while discard()
 * also forgets the typing memory.
 */
#include "autolist.h"

#include "cgridautolistsql.h"
#include "core/cursor.h"
#include "core/published.h"
#include "ctextbox.h"
#include "data/sqlexec.h"
#include "ui/framework/ccontainer.h"
#include "ui/framework/cpageframe.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace ajustor {

namespace {

// The keypad modifier is not tested, so Enter and the arrows of the numeric keypad count as plain.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Gives the caret position after the last character that is not a space: 3 for "abc  ".
int textEnd(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return static_cast<int>(n);
}

// The widget that grows when the list reaches below the box's container: a
// plain container itself, or the page frame of a page.
QWidget* growingContainer(QWidget* container) {
    if (qobject_cast<ccontainer*>(container))
        return container;
    if (qobject_cast<cpage*>(container))
        for (QWidget* w = container->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<cpageframe*>(w))
                return w;
    return nullptr;
}

} // namespace

AutoList::AutoList(ctextbox* box) : QObject(box), box_(box) {}

AutoList::~AutoList() {
    discardList();
}

// The box's own list setting wins over its control source. The callers expect the form
// table.column.
QString AutoList::tableColumn() const {
    return (!box_->AutoListTabelaColuna.isEmpty() ? box_->AutoListTabelaColuna : box_->ControlSource())
        .trimmed();
}

// For "clientes.nome" this looks up "nome"; a result without that field falls back to its first
// column.
int AutoList::listedColumn(const Cursor& cursor) const {
    const int c = cursor.fieldIndex(tableColumn().section('.', 1, 1));
    return c >= 0 ? c : 0;
}

void AutoList::entered() {
    if (!memory_)
        memory_.emplace();
}

void AutoList::gotFocus() {
    // A raised flag spares the open list for one focus gain and is then lowered, so the next gain
    // removes it.
    if (!ExecutingAutoList)
        discardList();
    ExecutingAutoList = false;
}

void AutoList::edited() {
    if (box_->isPasswordMode())
        return; // a password is never sent anywhere
    const QString text = box_->text();
    // A "%" in the text, a blank text or a column name without exactly one dot ends the listing
    // without a query.
    if (text.contains('%') || text.trimmed().isEmpty() || tableColumn().count('.') != 1) {
        discardList();
        ExecutingAutoList = false;
        return;
    }
    if (!memory_)
        memory_.emplace();
    const int caret = box_->cursorPosition();
    const QChar beforeCaret = caret > 0 && caret <= text.size() ? text.at(caret - 1) : QChar();
    // The memory sees each accepted edit, along with the character before the caret, and decides
    // whether a query is worth running.
    if (!memory_->edited(text, beforeCaret)) {
        discardList();
        return;
    }
    // From here the old rows are gone: every way out shows new rows or no list.
    discardList();
    const QString statement = box_->BindParameters(box_->AutoListSQLStatement, false, true);
    if (statement.isEmpty())
        return;
    bool ok = false;
    {
        // varValue is published just for the query; the inner block ends the scope before the rows
        // are used.
        PublishScope scope{{QStringLiteral("varValue"), Value(box_->lastSearchValue())}};
        ok = SQLSelect(statement, cursorName());
    }
    Cursor* cursor = ok ? DataSession::active().find(cursorName()) : nullptr;
    const bool found = cursor && cursor->rowCount() > 0;
    // A failed statement is reported to the memory in the same way as one without rows.
    memory_->queried(found);
    if (!found) {
        DataSession::active().close(cursorName());
        return;
    }
    const int column = listedColumn(*cursor);
    // Sorts by the listed text, trimmed and in lower case, whatever order the statement returned.
    cursor->orderBy(
        [column](const Cursor& c, int row) { return c.valueAt(row, column).toText().trimmed().toLower(); });
    cursor->goTop();
    show(*cursor);
    ExecutingAutoList = false;
}

void AutoList::show(Cursor& cursor) {
    QWidget* container = box_->parentWidget();
    if (!container)
        return;
    grid_ = new cgridautolistsql(box_, container);
    connect(grid_, &cgridautolistsql::rowClicked, this, &AutoList::rowClicked);
    CursorTableModel::ShownColumn column;
    column.field = listedColumn(cursor);
    column.font = box_->font();
    grid_->cursorModel()->setCursor(&cursor, {column});
    const int height = autoListHeight(cursor.rowCount(), box_->AutoListMaxRecords);
    const QRect box = box_->geometry();
    // Starts one pixel higher than the box's end so that the two borders overlap.
    grid_->setGeometry(box.x(), box.y() + box.height() - 1, box.width(), height);

    // A strip over the list's lower edge takes the clicks there, where a row
    // is only partly visible.
    noClick_ = new QLabel(container);
    noClick_->setObjectName(QStringLiteral("lblNoClick"));
    noClick_->setAttribute(Qt::WA_NoSystemBackground);
    noClick_->setGeometry(grid_->x(), grid_->geometry().bottom() - 3, grid_->width(), 5);

    if (QWidget* grow = growingContainer(container)) {
        // A box at y 100 with height 22 puts the list at 121; 80 high, its bottom is 200, and a
        // container 160 high lacks 200 + 1 - 160 = 41 pixels. For a page the lack is measured on
        // the page, but the page frame grows by it.
        const int below = grid_->geometry().bottom() + 1 - container->height();
        if (below > 0 && !grown_) {
            grown_ = grow;
            OldHeight = grow->height();
            grow->resize(grow->width(), grow->height() + below);
        }
    }
    grid_->show();
    grid_->raise();
    noClick_->show();
    noClick_->raise();
}

void AutoList::discardList() {
    // Deleted later: a click on the list may be what removes it.
    if (grid_) {
        // The model lets go of the cursor before the cursor is closed below, so the grid waiting
        // for deletion does not point to closed data.
        grid_->cursorModel()->setCursor(nullptr, {});
        grid_->hide();
        grid_->deleteLater();
        grid_.clear();
        DataSession::active().close(cursorName());
    }
    if (noClick_) {
        noClick_->hide();
        noClick_->deleteLater();
        noClick_.clear();
    }
    // Restores the height saved before the growth. Clearing both fields afterwards lets the next
    // list save a fresh one.
    if (grown_ && OldHeight > 0)
        grown_->resize(grown_->width(), OldHeight);
    grown_.clear();
    OldHeight = 0;
}

void AutoList::discard() {
    discardList();
    memory_.reset();
    ExecutingAutoList = false;
    enterPressed_ = false;
}

bool AutoList::keyPress(int key, Qt::KeyboardModifiers modifiers) {
    const bool plain = plainKey(modifiers);
    // Set on each key, even without a list, so an Enter followed by another key no longer counts
    // when the box is left.
    enterPressed_ = plain && (key == Qt::Key_Return || key == Qt::Key_Enter);
    if (!grid_ || !plain)
        return false;
    const int row = grid_->currentRow();
    switch (key) {
    case Qt::Key_Down:
        // With no row chosen the current row is -1, so the first Down selects row 0. On the last
        // row the key is consumed without moving.
        if (row + 1 < grid_->model()->rowCount())
            grid_->setCurrentRow(row + 1);
        ExecutingAutoList = true;
        return true;
    case Qt::Key_Up:
        if (row > 0) {
            grid_->setCurrentRow(row - 1);
            return true;
        }
        // Back to the text, the caret after it.
        grid_->setCurrentRow(-1);
        box_->deselect();
        box_->setCursorPosition(textEnd(box_->text()));
        ExecutingAutoList = false;
        return true;
    case Qt::Key_Escape:
        discardList();
        ExecutingAutoList = false;
        return true;
    // Enter also ends here: it is noted above but left to the box, whose normal handling leads to
    // leave().
    default:
        return false;
    }
}

void AutoList::rowClicked(int row) {
    grid_->setCurrentRow(row);
    // The taken value counts as changed, and leaves the box as Enter does.
    box_->OldValue = Value(QString());
    // sendEvent returns only after the key has been handled, so the event may live on the stack.
    // The list may be gone by then, which is why nothing touches the grid afterwards.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box_, &enter);
}

void AutoList::leave() {
    // Leaving by Tab or the mouse takes no row; the typed text stays.
    if (grid_ && enterPressed_) {
        Cursor* cursor = grid_->cursorModel()->cursor();
        // Enter without a chosen row takes the first one. The shown row is translated to the
        // cursor's own numbering because the rows were sorted.
        const int row = grid_->cursorModel()->physicalRow(std::max(0, grid_->currentRow()));
        if (cursor && row >= 0) {
            const Value taken = cursor->valueAt(row, listedColumn(*cursor));
            const QString tc = tableColumn();
            // The bound table's field is written only if that cursor is open, has the field and is
            // not the list's own cursor.
            if (Cursor* bound = DataSession::active().find(tc.section('.', 0, 0));
                bound && bound != cursor && bound->hasField(tc.section('.', 1, 1)))
                bound->setField(tc.section('.', 1, 1), taken);
            box_->setValue(taken);
        }
    }
    // Comes last because it closes the cursor the value was read from.
    discard();
}

} // namespace ajustor
