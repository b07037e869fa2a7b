/*
 * Coordinates a set of cursor adapters: it registers and groups them, then queries, saves or
 * clears a whole group in one call. Queries and clears go to the topmost adapters of the group,
 * which handle their own children, and continue past a failure. Saving instead puts all root
 * adapters into one transaction, so that either every change is stored or none is. An empty group
 * name stands for all members.
 */
#include "cdataenvironment.h"

#include "ccursoradapter.h"
#include "core/datesettings.h"

namespace ajustor {

cdataenvironment::cdataenvironment() {
    setTwoDigitYearsAhead(kTwoDigitYearsAhead);
}

bool cdataenvironment::add(ccursoradapter* adapter) {
    if (!adapter || members_.contains(adapter))
        return false;
    members_.append(adapter);
    // Siblings are handed out before Init so that the new adapter can already find its parents by
    // name. Every member gets the longer list, because each keeps its own.
    for (ccursoradapter* m : members_)
        m->setSiblings(members_);
    // An adapter whose Init fails remains a member but joins no group.
    if (!adapter->Init())
        return false;
    return AddObjectGroup(adapter);
}

bool cdataenvironment::AddObjectGroup(ccursoradapter* adapter) {
    if (!adapter || adapter->Group.isEmpty())
        return true;
    const QString name = adapter->Group;
    // Group names ignore letter case and keep their first spelling: "Sales" followed by "SALES"
    // gives one entry in the list.
    if (!groupList_.contains(name, Qt::CaseInsensitive))
        groupList_.append(name);
    for (const auto& [g, a] : grouped_)
        if (a == adapter && g.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    grouped_.append({name, adapter});
    return true;
}

// An unknown name gives an empty list, so the operations below then run only their own hooks.
QList<ccursoradapter*> cdataenvironment::group(const QString& name) const {
    if (name.isEmpty())
        return members_;
    QList<ccursoradapter*> out;
    for (const auto& [g, a] : grouped_)
        if (g.compare(name, Qt::CaseInsensitive) == 0)
            out.append(a);
    return out;
}

namespace {

// The adapters of a list whose parent is not in it: a parent queries and
// clears its children itself.
QList<ccursoradapter*> withoutChildrenOfOthers(const QList<ccursoradapter*>& list) {
    QList<ccursoradapter*> out;
    for (ccursoradapter* a : list) {
        bool parentThere = false;
        // Only direct children are compared, which is enough for a full chain: with A, its child B
        // and B's child C listed, A removes B and B removes C. With just A and C listed, both
        // stay.
        for (ccursoradapter* p : list)
            parentThere = parentThere || p->ChildCursors().contains(a);
        if (!parentThere)
            out.append(a);
    }
    return out;
}

} // namespace

bool cdataenvironment::Query(const QString& strGroupName, const QString& filter) {
    if (!BeforeQuery(strGroupName))
        return false;
    bool all = true;
    for (ccursoradapter* a : withoutChildrenOfOthers(group(strGroupName)))
        all = a->Query(filter) && all;
    return AfterQuery(strGroupName) && all;
}

bool cdataenvironment::AcceptChanges(const QString& strGroupName, bool bCurrentRecordOnly) {
    if (!BeforeAcceptChanges(strGroupName, bCurrentRecordOnly))
        return false;
    // Children go with their parent, never alone nor twice.
    QList<ccursoradapter*> roots;
    // Unlike in Query, a child is left out even when its parent is outside the group.
    for (ccursoradapter* a : group(strGroupName))
        if (a->parents().isEmpty() && !roots.contains(a))
            roots.append(a);
    if (roots.isEmpty())
        return AfterAcceptChanges(strGroupName, bCurrentRecordOnly);
    ccursoradapter* first = roots.first();
    // Every root is asked before the transaction starts, so a refusal by the last one still leaves
    // the server untouched.
    for (ccursoradapter* a : roots)
        if (!a->UserBeforeAcceptChanges() || !a->BeforeAcceptChanges())
            return false;
    // The first root lends its transaction to all. The shared undo list covers every tree, so a
    // failure in the third also puts back values written into the cursors of the first two.
    const bool ok = first->inTransaction([&](std::vector<ccursoradapter::Undo>& undo) {
        for (ccursoradapter* a : roots)
            if (!a->saveTree(bCurrentRecordOnly, undo))
                return false;
        return true;
    });
    if (!ok)
        return false;
    // Changes are marked as accepted only once all trees are saved; doing it earlier would lose
    // pending changes if a later root failed.
    for (ccursoradapter* a : roots)
        a->acceptTree(bCurrentRecordOnly);
    // The data is already saved here, so a false from these hooks reports a refusal but takes
    // nothing back.
    for (ccursoradapter* a : roots)
        if (!a->AfterAcceptChanges() || !a->UserAfterAcceptChanges())
            return false;
    return AfterAcceptChanges(strGroupName, bCurrentRecordOnly);
}

bool cdataenvironment::ClearCursors(const QString& strGroupName, bool bAppendNewRecord) {
    if (!BeforeClearCursors(strGroupName, bAppendNewRecord))
        return false;
    bool all = true;
    for (ccursoradapter* a : withoutChildrenOfOthers(group(strGroupName)))
        all = a->ClearCursor(bAppendNewRecord) && all;
    return AfterClearCursors(strGroupName, bAppendNewRecord) && all;
}

} // namespace ajustor
