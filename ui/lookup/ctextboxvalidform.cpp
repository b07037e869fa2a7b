/*
 * Runs a text box's list window from start to finish: ValidFormOpener::open creates it, setUp
 * fills the grid from the open cursor and places the window, and showmodal holds the caller until
 * Ok, Cancela or a close has set ModalReturn. The cursor looked up by name is shared with the rest
 * of the program, so the chosen row travels back as the cursor's position and only a bool is
 * returned. An event filter on the children handles keys, row clicks and dragging before the
 * controls do.
 */
#include "ctextboxvalidform.h"

#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "ctextbox.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/cgrid.h"
#include "ui/framework/clabel.h"
#include "validformlayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSizeGrip>

namespace ajustor {

namespace {
constexpr int kMargin = 6;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 10;
constexpr int kMoveHeight = 8;
} // namespace

// A null box is accepted: the window then has no parent, TextBoxParent gives null and place()
// leaves the position alone.
ctextboxvalidform::ctextboxvalidform(ctextbox* box, const QString& cursorName)
    : cform(QStringLiteral("FormValid"), box ? box->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      box_(box), cursorName_(cursorName.trimmed()) {
    setWindowTitle(QString::fromUtf8("Validação"));
    // open() keeps the window on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    RePosOnInit = false; // it always opens beside its box
    move_ = new clabel(this, QStringLiteral("lblMove"));
    move_->setCursor(Qt::SizeAllCursor);
    grid_ = new cgrid(this, QStringLiteral("grdGridValid"));
    grid_->bOrdena = true;
    grid_->NomeLabelContador = QStringLiteral("lblContador");
    counter_ =
        new clabel(this, QStringLiteral("lblContador"), QStringLiteral("Registro <registro> de <total>."));
    ok_ = new ccommandbutton(this, QStringLiteral("cmdOk"), QStringLiteral("Ok"));
    cancel_ = new ccommandbutton(this, QStringLiteral("cmdCancela"), QStringLiteral("Cancela"));
    ok_->on.Click = [this] { Ok(); };
    cancel_->on.Click = [this] { Cancela(); };
    grid_->on.DblClick = [this] { Ok(); };
    grid_->on.RightClick = [this] { Ok(); };
    setTabOrder(grid_, ok_);
    setTabOrder(ok_, cancel_);
    // Created before the filter loop below, which reaches only the children that exist at that
    // moment; onResize finds it again by type, as no member holds it.
    new QSizeGrip(this);
    resize(460, 280);
    onResize(); // the grid's designed width decides whether its last column stretches
    // The window sees every key (and the handle's and the rows' clicks)
    // before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// box_ is a QPointer, so this turns null by itself once the box is destroyed.
QObject* ctextboxvalidform::TextBoxParent() const {
    return box_.data();
}

// The order counts: source and columns go in before build(), the sort runs before the current row
// is shown, and place() comes after initialize() because it reads the window's size. Each early
// false makes open() return nullopt without showing the window.
bool ctextboxvalidform::setUp() {
    Cursor* cursor = DataSession::active().find(cursorName_);
    if (!cursor) {
        MsgBox(QStringLiteral("O cursor \"") + cursorName_ + QString::fromUtf8("\" não está em uso."), 16,
               QString::fromUtf8("Atenção"));
        return false;
    }
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    grid_->setFont(font);
    grid_->cursorModel()->nullText = ctextbox::nullText();
    grid_->setRecordSource(cursor->alias());
    int total = 0;
    for (const ValidColumn& c : validFormColumns(*cursor, QFontMetrics(font), QFontMetrics(font))) {
        cColumn& column = grid_->addColumn(c.field, c.caption, c.width);
        column.Name = c.name;
        total += c.width + 1;
    }
    // The ".Índice" sort key and the row numbers need the Ordem column.
    const int ordem = cursor->fieldIndex(QStringLiteral("Ordem"));
    // A missing column gives -1, which must be ruled out before it is used as an index into
    // columns().
    if (ordem >= 0 && QStringLiteral("INYFB").contains(cursor->columns()[ordem].type))
        grid_->ColunaRegistro = cursor->alias() + QStringLiteral(".Ordem");
    // With the designed window width of 460 the grid is 448 wide. Columns of 100, 150 and 120 add
    // up to 373, so column 3, the last, is named for stretching and the horizontal bar is dropped;
    // a total of 448 or more keeps the bar.
    const bool stretch = total < grid_->width();
    if (stretch) {
        grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid_->ColunasResize = QString::number(grid_->columns().size());
    }
    if (!build())
        return false;
    if (!grid_->ordena())
        return false;
    // A cursor that stands on a row keeps it, so the list opens there; only one past its end goes
    // back to the top.
    if (cursor->eof())
        cursor->goTop();
    if (stretch)
        grid_->resizeColumns();
    grid_->showCurrentRow();
    grid_->AfterRow = true;
    grid_->rowChange();
    initialize();
    place();
    grid_->setFocus();
    return true;
}

void ctextboxvalidform::place() {
    QWidget* main = Ajustor() ? Ajustor()->mainWidget() : nullptr;
    if (!box_)
        return;
    // mapTo() needs an ancestor of the box, so a main widget that does not contain it is replaced
    // by the box's own window.
    if (!main || !main->isAncestorOf(box_))
        main = box_->window();
    // Box, window size and area are compared in the coordinates of main; only the result is turned
    // into screen coordinates for move().
    const QRect boxRect(box_->mapTo(main, QPoint(0, 0)), box_->size());
    const QPoint at = validFormPosition(boxRect, size(), main->rect());
    move(main->mapToGlobal(at));
}

void ctextboxvalidform::onResize() {
    const int w = width();
    const int h = height();
    move_->setGeometry(0, 0, w, kMoveHeight);
    // At 460 by 280 the grid is 448 by 218 and ends at y 225, the counter runs from 228 to 243,
    // and the buttons start at y 250, with x 145 and 235.
    grid_->setGeometry(kMargin, kMoveHeight, w - 2 * kMargin, h - kMoveHeight - kButtonHeight - 30);
    counter_->setGeometry(kMargin, grid_->geometry().bottom() + 3, w - 2 * kMargin, 16);
    const int left = (w - (2 * kButtonWidth + kButtonGap)) / 2;
    const int top = h - kButtonHeight - kMargin;
    ok_->setGeometry(left, top, kButtonWidth, kButtonHeight);
    cancel_->setGeometry(left + kButtonWidth + kButtonGap, top, kButtonWidth, kButtonHeight);
    if (auto* grip = findChild<QSizeGrip*>())
        grip->setGeometry(w - 16, h - 16, 16, 16);
}

void ctextboxvalidform::resizeEvent(QResizeEvent* event) {
    // The size Qt delivers when the window is first shown is the one just
    // restored: nothing to store (it would cost three writes per opening).
    if (!event->oldSize().isValid()) {
        // This goes past cform's handler straight to QWidget's, so the children have to be laid
        // out here by hand.
        QWidget::resizeEvent(event);
        onResize();
        return;
    }
    cform::resizeEvent(event);
}

void ctextboxvalidform::Ok() {
    // Set before hide(), so the answer is in place when the window disappears. The row needs no
    // copy, as the cursor already stands on it.
    ModalReturn = true;
    hide();
}

void ctextboxvalidform::Cancela() {
    ModalReturn = false;
    hide();
}

void ctextboxvalidform::closeEvent(QCloseEvent* event) {
    // A close from outside the two buttons counts as a cancel.
    ModalReturn = false;
    cform::closeEvent(event);
}

bool ctextboxvalidform::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Shift, Ctrl or Alt go on to the control. The keypad modifier is not in
        // the mask, so Enter on the numeric pad still confirms.
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (key->key() == Qt::Key_Escape) {
            Cancela();
            return true;
        }
        // Enter on a focused button presses that button; anywhere else it
        // confirms the current row.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            Ok();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == move_ && mouse->button() == Qt::LeftButton) {
            MouseX = static_cast<int>(mouse->globalPosition().x());
            MouseY = static_cast<int>(mouse->globalPosition().y());
        } else if (watched == grid_->viewport() && mouse->button() == Qt::RightButton) {
            // The row under the pointer becomes current before it is confirmed.
            const QModelIndex at = grid_->indexAt(mouse->position().toPoint());
            if (at.isValid())
                grid_->setCurrentIndex(at);
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == move_ && (mouse->buttons() & Qt::LeftButton) &&
            !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
            const QPoint now = mouse->globalPosition().toPoint();
            // Moves by the step since the last event: from 500 to 512 shifts the window 12 pixels
            // right. Screen coordinates are needed because local ones would shift with the window.
            move(pos() + now - QPoint(MouseX, MouseY));
            MouseX = now.x();
            MouseY = now.y();
        }
        return false;
    }
    default:
        return false;
    }
}

std::optional<bool> ValidFormOpener::open(QWidget*, ctextbox* box, const QString& cursorName) {
    ctextboxvalidform window(box, cursorName);
    if (!window.setUp())
        return std::nullopt;
    // Reached only after a successful setUp(), so false here means cancelled and never a failed
    // opening.
    const bool confirmed = window.showmodal().toBool();
    // The box's window takes the keyboard back before its leave goes on.
    if (box && box->window()) {
        box->window()->activateWindow();
        QApplication::setActiveWindow(box->window());
    }
    return confirmed;
}

} // namespace ajustor
