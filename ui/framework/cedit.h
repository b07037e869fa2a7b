#pragma once
// Multi-line edit box. Its ControlSource ("table.field" of a local table)
// limits the input to the field's width when the field holds text.

#include "ccontrol.h"

#include <QPlainTextEdit>

namespace ajustor {

class cedit : public QPlainTextEdit, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString ControlSource READ ControlSource WRITE setControlSource)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
public:
    explicit cedit(QWidget* parent = nullptr, const QString& name = QString());

    QString ControlSource() const { return controlSource_; }
    void setControlSource(const QString& source);
    /// 0: no limit.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);

    Value value() const override { return Value(toPlainText()); }
    void setValue(const Value& v) override { setPlainText(v.toText()); }

private:
    void enforceMaxLength();

    QString controlSource_;
    int maxLength_ = 0;
};

} // namespace ajustor
