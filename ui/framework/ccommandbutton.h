#pragma once
// Command button: busy guard and groups; Enter presses it like Space.

#include "ccontrol.h"

#include <QPushButton>

namespace ajustor {

class ccommandbutton : public QPushButton, public ccontrol {
    Q_OBJECT
public:
    explicit ccommandbutton(QWidget* parent = nullptr, const QString& name = QString(),
                            const QString& caption = QString());

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace ajustor
