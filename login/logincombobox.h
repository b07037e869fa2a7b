#pragma once
// The combo boxes of the login: an editable one (the server, whose value is
// the text shown) and drop-down lists (the authentication, whose value is the
// bound value of the chosen item, and the database). They take part in the
// control protocol (busy guard, groups, change detection with OldValue and
// ProgrammerValid) and select their text on entry.

#include "ui/framework/ccontrol.h"

#include <QComboBox>

namespace ajustor {

class LoginComboBox : public QComboBox, public ccontrol {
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
    /// Opens the list as if the user clicked its arrow.
    void showdropdown() { showPopup(); }

    void GotFocus() override;

protected:
    ajustor::Value comparableValue() const override;
};

} // namespace ajustor
