// The cursor adapter's side of what shows its cursor: the grids it keeps
// detached while it replaces the cursor, the window it offers itself to as
// a main cursor, and the index that orders the cursor for them.
#include "adapterviews.h"

#include "ccursoradapter.h"
#include "cursorindex.h"

namespace ajustor {

void ccursoradapter::offerAsMainCursor() {
    auto* owner = dynamic_cast<MainCursorWindow*>(window.data());
    if (!IsMaster || !owner)
        return;
    for (const QString& alias : owner->MainCursor().split(QLatin1Char(',')))
        if (alias.trimmed().compare(Alias.trimmed(), Qt::CaseInsensitive) == 0)
            return;
    owner->AddMainCursor(this);
}

bool ccursoradapter::AddGrid(QObject* grid) {
    auto* view = dynamic_cast<AdapterGrid*>(grid);
    if (!view)
        return false;
    if (!Grids().contains(grid))
        grids_.append({grid, view});
    return true;
}

void ccursoradapter::RemoveGrid(QObject* grid) {
    grids_.removeIf([grid](const Grid& g) { return g.object == grid || !g.object; });
}

QList<QObject*> ccursoradapter::Grids() const {
    QList<QObject*> out;
    for (const Grid& g : grids_)
        if (g.object)
            out.append(g.object);
    return out;
}

bool ccursoradapter::withGridsDetached(const std::function<bool()>& work) {
    if (gridsDetached_ == 0) {
        grids_.removeIf([](const Grid& g) { return !g.object; });
        for (qsizetype i = 0; i < grids_.size(); ++i) {
            if (grids_[i].view->SaveDataSource())
                continue;
            // The grids already detached show the cursor again.
            for (qsizetype j = 0; j < i; ++j)
                grids_[j].view->RestoreDataSource();
            rollback();
            return false;
        }
    }
    ++gridsDetached_;
    const bool ok = work();
    --gridsDetached_;
    if (gridsDetached_ > 0)
        return ok;
    // Attached again whatever the work did: a grid must not be left on a
    // cursor that the work closed, nor blank while a cursor is open.
    bool attached = true;
    for (const Grid& g : grids_)
        if (g.object)
            attached = g.view->RestoreDataSource() && attached;
    if (!attached && ok)
        rollback();
    return ok && attached;
}

void ccursoradapter::refreshGrids() {
    if (gridsDetached_ > 0)
        return;
    for (const Grid& g : grids_)
        if (g.object)
            g.view->RefreshRows();
}

bool ccursoradapter::SetIndex(const QString& expression) {
    static const QString kTag = QStringLiteral("_TagSort");
    Cursor* c = cursor();
    if (!c)
        return true;
    if (!UserBeforeIndex())
        return false;
    const Cursor* previous = session_->current();
    const QString previousAlias = previous ? previous->alias() : QString();
    session_->select(Alias);
    const int row = c->currentRow();
    bool ok = true;
    if (expression.trimmed().isEmpty()) {
        if (c->orderTag() == kTag)
            c->setOrder({});
    } else {
        ok = indexCursor(*c, expression, kTag, lastError_);
    }
    if (ok)
        renumberColumn(*c, QStringLiteral("ItemColumn"));
    if (row < 0 || !c->goTo(row))
        c->goTop();
    if (!previousAlias.isEmpty())
        session_->select(previousAlias);
    refreshGrids();
    return ok && UserAfterIndex();
}

} // namespace ajustor
