#pragma once
// Option button (member of copitongroup) and the option group, whose value is
// the number of the chosen option (0: none).

#include "ccontrol.h"

#include <QButtonGroup>
#include <QFrame>
#include <QRadioButton>

namespace ajustor {

class coptionbutton : public QRadioButton, public ccontrol {
    Q_OBJECT
public:
    explicit coptionbutton(QWidget* parent = nullptr, const QString& name = QString(),
                           const QString& caption = QStringLiteral("Option"));
};

class copitongroup : public QFrame, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(int ButtonCount READ ButtonCount)
public:
    explicit copitongroup(QWidget* parent = nullptr, const QString& name = QString());

    /// Adds an option at the end (named OptionN unless named).
    coptionbutton* addOption(const QString& caption = QStringLiteral("Option"),
                             const QString& name = QString());
    int ButtonCount() const { return static_cast<int>(options_.size()); }
    coptionbutton* option(int number) const;

    Value value() const override;
    void setValue(const Value& v) override;
    bool Init() override;
    void Refresh() override;

private:
    QButtonGroup buttons_;
    QList<coptionbutton*> options_;
};

} // namespace ajustor
