#pragma once
// Container: a plain frame that holds controls.

#include <QFrame>

namespace ajustor {

class ccontainer : public QFrame {
    Q_OBJECT
public:
    explicit ccontainer(QWidget* parent = nullptr, const QString& name = QString()) : QFrame(parent) {
        setObjectName(name);
    }
};

} // namespace ajustor
