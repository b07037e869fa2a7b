#pragma once
// Label: registers in groups and follows the window's mode.

#include "ccontrol.h"

#include <QLabel>

namespace ajustor {

class clabel : public QLabel, public ccontrol {
    Q_OBJECT
public:
    explicit clabel(QWidget* parent = nullptr, const QString& name = QString(),
                    const QString& caption = QString());
};

} // namespace ajustor
