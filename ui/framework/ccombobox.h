#pragma once
// Combo box: a drop-down list (pick only) with persistence and change
// detection, showdropdown(), and a record counter shown in a label beside it.

#include "ccontrol.h"

#include <QComboBox>

namespace ajustor {

class Cursor;

class ccombobox : public QComboBox, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString NomeLabelContador MEMBER NomeLabelContador)
    Q_PROPERTY(QString ColunaRegistro MEMBER ColunaRegistro)
    Q_PROPERTY(QString TituloContador MEMBER TituloContador)
    Q_PROPERTY(QString DivisaoContador MEMBER DivisaoContador)
public:
    explicit ccombobox(QWidget* parent = nullptr, const QString& name = QString());

    /// Name of a label in the same container that shows the counter.
    QString NomeLabelContador;
    /// "table.column" of the local table the counter reads.
    QString ColunaRegistro;
    QString TituloContador;
    QString DivisaoContador;

    /// The displayed text.
    Value value() const override { return Value(currentText()); }
    /// Picks the item whose text is the value, trimmed.
    void setValue(const Value& v) override;
    bool SaveRetrieveValue(const QString& saveRetrieve) override;
    void Refresh() override;
    void InteractiveChange() override;

    /// Opens the list as a click on its arrow does.
    Q_INVOKABLE void showdropdown();
    /// Recomputes the counter label's caption.
    void updateRecordCounter();
};

} // namespace ajustor
