#pragma once
// The auto-completion list under a text box: one read-only column of the
// rows found for the typed text, no header, no grid lines, no scroll bars,
// the whole current row highlighted. It never takes the focus: the box keeps
// it while the user browses the list with the arrow keys, so the box's leave
// protocol stays whole. A left click on a row takes that row.

#include "ui/framework/cursortablemodel.h"

#include <QPointer>
#include <QTableView>

namespace ajustor {

class ctextbox;

class cgridautolistsql : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool MouseOver READ MouseOver)
public:
    cgridautolistsql(ctextbox* box, QWidget* container);

    /// The box the list belongs to.
    ctextbox* TextBox() const { return box_; }
    bool MouseOver() const { return mouseOver_; }
    CursorTableModel* cursorModel() const { return model_; }

    /// The current row (-1 when the user has not moved into the list).
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentRow(int row);

signals:
    /// A left click on a row.
    void rowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<ctextbox> box_;
    CursorTableModel* model_;
    bool mouseOver_ = false;
};

} // namespace ajustor
