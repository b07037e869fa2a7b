#pragma once
// The validation list window: a small modal window without a title bar,
// beside the text box, that lists the rows of the box's validation cursor in
// a sortable grid and lets the user confirm one ("Ok", Enter, double or
// right click on a row) or cancel ("Cancela", Esc). After a confirmation the
// cursor's current row is the chosen one.

#include "ui/framework/cform.h"
#include "validationlist.h"

#include <QPointer>

namespace ajustor {

class cgrid;
class clabel;
class ccommandbutton;
class ctextbox;

class ctextboxvalidform : public cform {
    Q_OBJECT
    Q_PROPERTY(QObject* TextBoxParent READ TextBoxParent)
public:
    /// The window over the box's cursor; call setUp() before showing it.
    ctextboxvalidform(ctextbox* box, const QString& cursorName);

    QObject* TextBoxParent() const;
    /// Builds the grid from the cursor, restores the size and sort kept for
    /// this box and places the window beside it. False (after the message)
    /// when the cursor is not open or the property store failed.
    bool setUp();

    cgrid* grid() const { return grid_; }
    int MouseX = 0;
    int MouseY = 0;

public slots:
    void Ok();
    void Cancela();

protected:
    void onResize() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void place();

    QPointer<ctextbox> box_;
    QString cursorName_;
    cgrid* grid_;
    clabel* counter_;
    ccommandbutton* ok_;
    ccommandbutton* cancel_;
    clabel* move_;
};

/// Opens the window modally over the box's form: the text box's list window.
class ValidFormOpener : public ValidationListOpener {
public:
    std::optional<bool> open(QWidget* form, ctextbox* box, const QString& cursorName) override;
};

} // namespace ajustor
