/*
 * Drop-down list that exchanges its value with ccontrol's persistence and change handling. A
 * user's choice arrives through activated, updates an optional record counter label and then runs
 * the shared change handling. Refresh() ties the enabled state to the form's Status, and
 * showdropdown() opens the list by imitating a mouse click.
 */
#include "ccombobox.h"

#include "cform.h"
#include "core/cursor.h"
#include "objectpath.h"
#include "properties/propertystore.h"
#include "recordcounter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace ajustor {

ccombobox::ccombobox(QWidget* parent, const QString& name)
    : QComboBox(parent), ccontrol(this, BusyGuard | Groups | ChangeDetection | AdvanceOnEnter) {
    setObjectName(name);
    setProperty("group", QString());
    setEditable(false);
    // activated comes from user choices only; setCurrentIndex() in setValue() does not emit it, so
    // the counter label is not updated there.
    connect(this, &QComboBox::activated, this, [this] { InteractiveChange(); });
}

void ccombobox::setValue(const Value& v) {
    const QString text = v.isText() ? v.toText().trimmed() : v.toText();
    const int i = findText(text);
    // Text that equals no item, letter case included, leaves the current selection as it was.
    if (i >= 0)
        setCurrentIndex(i);
}

bool ccombobox::SaveRetrieveValue(const QString& saveRetrieve) {
    if (saveRetrieve == QLatin1String("S")) {
        const Value v = value();
        // Padding is trimmed before saving, matching the trimmed lookup in setValue().
        return SaveProperty(windowKey(), propertyKey(), v.isText() ? Value(v.toText().trimmed()) : v,
                            storeKind());
    }
    return ccontrol::SaveRetrieveValue(saveRetrieve);
}

void ccombobox::Refresh() {
    if (const QWidget* f = form(); f && f != this) {
        const QVariant status = f->property("Status");
        // A form without a Status property leaves the enabled state alone; "P", padded or not,
        // disables the box.
        if (status.isValid())
            setEnabled(status.toString().trimmed() != QLatin1String("P"));
    }
    if (on.Refresh)
        on.Refresh();
}

void ccombobox::InteractiveChange() {
    updateRecordCounter();
    ccontrol::InteractiveChange();
}

void ccombobox::showdropdown() {
    // The point a user clicks on the arrow: 7 pixels in from the right edge,
    // 5 down from the top.
    const QPointF local(width() - 7, 5);
    const QPointF global = mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

void ccombobox::updateRecordCounter() {
    if (NomeLabelContador.trimmed().isEmpty() || !parentWidget())
        return;
    // Only a label that is a sibling of this box is found, not one nested deeper.
    auto* label = parentWidget()->findChild<QLabel*>(NomeLabelContador.trimmed(), Qt::FindDirectChildrenOnly);
    QString table, column;
    if (!label || !splitTableColumn(ColunaRegistro, table, column))
        return;
    const Cursor* cursor = findTableFor(this, table);
    // The label is emptied when no cursor is found for the table, so no stale count remains.
    label->setText(cursor ? recordCounterText(*cursor, column, TituloContador, DivisaoContador) : QString());
}

} // namespace ajustor
