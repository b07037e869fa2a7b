#pragma once
// The text box's side of the auto-completion list: at each edit it decides
// (with the visit's memory) whether to query, runs the list query into
// curAutoList, and shows, moves through and takes from the list.
//
// The focus stays in the box throughout: Down moves into the list and
// through it, Up on its first row goes back to the text, Enter or a click
// takes the current row and leaves the box the ordinary way (the taken value
// is validated and goes through ProgrammerValid). Leaving the box any other
// way validates the typed text.

#include "autolistmemory.h"
#include "cgridautolistsql.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QLabel;

namespace ajustor {

class Cursor;
class ctextbox;

class AutoList : public QObject {
    Q_OBJECT
public:
    explicit AutoList(ctextbox* box);
    ~AutoList() override;

    /// The box was entered: the visit's memory starts.
    void entered();
    /// The box took the focus.
    void gotFocus();
    /// The user edited the text.
    void edited();
    /// A key reached the box; true when the list used it.
    bool keyPress(int key, Qt::KeyboardModifiers modifiers);
    /// The leave step: after Enter on a shown list the current row (the first
    /// when none) becomes the box's value; the list and the memory go.
    void leave();
    /// Removes the list and forgets the visit.
    void discard();

    bool isShown() const { return grid_ != nullptr; }
    cgridautolistsql* grid() const { return grid_; }
    /// Height of the container before the list enlarged it (0: not enlarged).
    int OldHeight = 0;
    /// True while the user is moving through the list.
    bool ExecutingAutoList = false;

    static QString cursorName() { return QStringLiteral("curAutoList"); }

private:
    void discardList();
    void show(Cursor& cursor);
    void rowClicked(int row);
    QString tableColumn() const;
    int listedColumn(const Cursor& cursor) const;

    ctextbox* box_;
    std::optional<AutoListMemory> memory_;
    QPointer<cgridautolistsql> grid_;
    QPointer<QLabel> noClick_;
    QPointer<QWidget> grown_;
    bool enterPressed_ = false;
};

} // namespace ajustor
