/*
 * Shows the rows of its cursor model as a bare list and turns a left press on a row into the
 * current row plus the rowClicked signal. Look and behaviour are fixed once in the constructor;
 * afterwards the owner moves the current row through setCurrentRow() and the mouse events keep the
 * MouseOver state.
 */
#include "cgridautolistsql.h"

#include "ctextbox.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ajustor {

cgridautolistsql::cgridautolistsql(ctextbox* box, QWidget* container)
    : QTableView(container), box_(box), model_(new CursorTableModel(this)) {
    setObjectName(QStringLiteral("grdAutoListSQL"));
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(16); // first: the default may not go below it
    verticalHeader()->setDefaultSectionSize(16);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame); // every pixel of its height for the rows
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    // Without a box the list keeps its default font and colours.
    if (box) {
        setFont(box->font());
        QPalette p = palette();
        p.setColor(QPalette::Text, box->palette().color(QPalette::Text));
        setPalette(p);
    }
}

void cgridautolistsql::setCurrentRow(int row) {
    // A negative row means no row: highlight and current index both go, so currentRow() gives -1
    // again.
    if (row < 0) {
        selectionModel()->clear();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex at = model_->index(row, 0);
    setCurrentIndex(at);
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

void cgridautolistsql::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid()) {
        // The row is made current before the signal, so a receiver already finds it in
        // currentRow().
        setCurrentRow(at.row());
        emit rowClicked(at.row());
    }
    // Accepted even outside a row, so that the press does not pass on to the container.
    event->accept();
}

void cgridautolistsql::enterEvent(QEnterEvent* event) {
    mouseOver_ = true;
    QTableView::enterEvent(event);
}

void cgridautolistsql::leaveEvent(QEvent* event) {
    mouseOver_ = false;
    QTableView::leaveEvent(event);
}

} // namespace ajustor
