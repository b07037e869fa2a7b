#pragma once
// Check box: a logical value with persistence and change detection.

#include "ccontrol.h"

#include <QCheckBox>

namespace ajustor {

class ccheckbox : public QCheckBox, public ccontrol {
    Q_OBJECT
public:
    explicit ccheckbox(QWidget* parent = nullptr, const QString& name = QString(),
                       const QString& caption = QString());
    Value value() const override { return Value(isChecked()); }
    void setValue(const Value& v) override { setChecked(v.toBool()); }
    bool Init() override;
};

} // namespace ajustor
