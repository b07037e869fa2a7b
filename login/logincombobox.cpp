/*
 * Gives the login's combo boxes one notion of value: the text for an editable box, the bound data
 * for a list, or the item text where no data is bound. The methods that refill a list block
 * signals, so handlers do not react to the intermediate states.
 */
#include "logincombobox.h"

#include <QLineEdit>

namespace ajustor {

LoginComboBox::LoginComboBox(QWidget* parent, const QString& name, bool editable) : ccombobox(parent, name) {
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = lineEdit())
        watch(edit);
}

Value LoginComboBox::value() const {
    if (isEditable())
        return Value(currentText());
    const QVariant bound = currentData();
    return Value(bound.isValid() ? bound.toString() : currentText());
}

void LoginComboBox::setValue(const Value& v) {
    const QString text = v.isNull() ? QString() : v.toText();
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // Bound data is tried before the visible text; when neither matches, the index is -1 and
    // nothing is selected.
    int index = findData(text);
    if (index < 0)
        index = findText(text);
    setCurrentIndex(index);
}

Value LoginComboBox::comparableValue() const {
    return value();
}

void LoginComboBox::setItemsKeepingText(const QStringList& items) {
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    // Adding items selects the first one and overwrites the text, so the selection is dropped
    // before the text is restored.
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

void LoginComboBox::setSingleEntry(const QString& entry) {
    const QSignalBlocker block(this);
    clear();
    if (!entry.isEmpty()) {
        addItem(entry);
        setCurrentIndex(0);
    }
}

void LoginComboBox::clearList() {
    const QSignalBlocker block(this);
    clear();
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
}

void LoginComboBox::GotFocus() {
    if (QLineEdit* edit = lineEdit())
        edit->selectAll();
    ccombobox::GotFocus();
}

} // namespace ajustor
