#pragma once
// The combo boxes of the login, on the framework's combo box: an editable one
// (the server, whose value is the text shown) and drop-down lists (the
// authentication, whose value is the bound value of the chosen item, and the
// database). They select their text on entry.

#include "ui/framework/ccombobox.h"

namespace ajustor {

class LoginComboBox : public ccombobox {
    Q_OBJECT
    Q_PROPERTY(QString Value READ valueText)
    Q_PROPERTY(QString DisplayValue READ currentText)
public:
    LoginComboBox(QWidget* parent, const QString& name, bool editable);

    ajustor::Value value() const override;
    void setValue(const ajustor::Value& v) override;
    QString valueText() const { return value().toText(); }

    /// Replaces the items and keeps the text shown (an editable box).
    void setItemsKeepingText(const QStringList& items);
    /// Makes the list one selected entry, or empty.
    void setSingleEntry(const QString& entry);
    void clearList();
    void GotFocus() override;

protected:
    ajustor::Value comparableValue() const override;
};

} // namespace ajustor
