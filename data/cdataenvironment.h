#pragma once
// The data environment: a window's cursor adapters, in the order they were
// added, and their groups. It queries, saves or clears all of them (or one
// group) with one call. Saving is one transaction around every adapter it
// saves: the first failure rolls all of them back and every cursor keeps
// its changes.

#include <QList>
#include <QString>
#include <QStringList>

namespace ajustor {

class ccursoradapter;

class cdataenvironment {
public:
    /// Creation puts the process-wide data settings in force: a text date
    /// with a two-digit year is read in the window that ends
    /// kTwoDigitYearsAhead years after the current year. The other settings
    /// of such an environment hold without being set: dates are written
    /// dd/mm/yyyy by the value type, cursors hide deleted rows, text
    /// comparisons are exact, and there are no local table files to share
    /// or lock.
    cdataenvironment();
    virtual ~cdataenvironment() = default;
    cdataenvironment(const cdataenvironment&) = delete;
    cdataenvironment& operator=(const cdataenvironment&) = delete;

    /// Adds an adapter (not owned) and creates it: its siblings are the
    /// environment's adapters, its group joins GroupList. False when the
    /// adapter's creation fails.
    bool add(ccursoradapter* adapter);
    /// Joins the adapter's group (the whole Group text is one name).
    bool AddObjectGroup(ccursoradapter* adapter);

    /// Every adapter of the group (all for an empty name) runs Query; all
    /// run, and the result is false when any failed.
    bool Query(const QString& strGroupName = QString(), const QString& filter = QString());
    /// Saves the group's adapters, each with its children, in one
    /// transaction (or a savepoint of the caller's). A child is saved by
    /// its parent only.
    bool AcceptChanges(const QString& strGroupName = QString(), bool bCurrentRecordOnly = false);
    /// Every adapter clears its cursor; false when any failed.
    bool ClearCursors(const QString& strGroupName = QString(), bool bAppendNewRecord = false);

    const QList<ccursoradapter*>& members() const { return members_; }
    const QStringList& GroupList() const { return groupList_; }
    /// The adapters of a group in the order they joined it; all for "".
    QList<ccursoradapter*> group(const QString& name) const;

protected:
    virtual bool BeforeQuery(const QString&) { return true; }
    virtual bool AfterQuery(const QString&) { return true; }
    virtual bool BeforeAcceptChanges(const QString&, bool) { return true; }
    virtual bool AfterAcceptChanges(const QString&, bool) { return true; }
    virtual bool BeforeClearCursors(const QString&, bool) { return true; }
    virtual bool AfterClearCursors(const QString&, bool) { return true; }

private:
    QList<ccursoradapter*> members_;
    QStringList groupList_;
    QList<std::pair<QString, ccursoradapter*>> grouped_;
};

} // namespace ajustor
