#pragma once
// List box with the busy guard.

#include "ccontrol.h"

#include <QListWidget>

namespace ajustor {

class clistbox : public QListWidget, public ccontrol {
    Q_OBJECT
public:
    explicit clistbox(QWidget* parent = nullptr, const QString& name = QString());
    /// The text of the current item (empty when none).
    Value value() const override;
};

} // namespace ajustor
