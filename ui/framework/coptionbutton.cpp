/*
 * Ties a set of radio buttons to one numeric value, the 1-based position of the checked button.
 * options_ and buttons_ are filled together in addOption, so a button's group id equals its place
 * in options_ and value() can return that id directly. setValue goes the other way, from a number
 * to a button.
 */
#include "coptionbutton.h"

#include "ccontrol.h"

#include <QVBoxLayout>

namespace ajustor {

coptionbutton::coptionbutton(QWidget* parent, const QString& name, const QString& caption)
    : QRadioButton(caption, parent), ccontrol(this, BusyGuard) {
    setObjectName(name);
    setProperty("group", false); // takes part in no control group
}

copitongroup::copitongroup(QWidget* parent, const QString& name)
    : QFrame(parent), ccontrol(this, BusyGuard | Groups | ChangeDetection | AdvanceOnEnter) {
    setObjectName(name);
    setProperty("group", false);
    new QVBoxLayout(this);
    // buttonClicked is not emitted by setChecked, so assigning a value in setValue does not run
    // InteractiveChange.
    connect(&buttons_, &QButtonGroup::buttonClicked, this, [this] { InteractiveChange(); });
}

coptionbutton* copitongroup::addOption(const QString& caption, const QString& name) {
    auto* b = new coptionbutton(
        this, name.isEmpty() ? QStringLiteral("Option%1").arg(options_.size() + 1) : name, caption);
    options_.append(b);
    // The size is taken after the append, so the first button gets id 1 and 0 stays free to mean
    // no choice.
    buttons_.addButton(b, static_cast<int>(options_.size()));
    layout()->addWidget(b);
    watch(b);
    return b;
}

coptionbutton* copitongroup::option(int number) const {
    return number >= 1 && number <= options_.size() ? options_[number - 1] : nullptr;
}

Value copitongroup::value() const {
    const int id = buttons_.checkedId();
    return Value(id < 0 ? 0 : id);
}

void copitongroup::setValue(const Value& v) {
    // Anything not numeric counts as 0, which matches no option and so clears the choice below.
    const qint64 n = v.isNumeric() ? v.toInt() : 0;
    if (coptionbutton* b = option(static_cast<int>(n))) {
        b->setChecked(true);
        return;
    }
    // No option chosen: an exclusive group cannot uncheck its last button.
    buttons_.setExclusive(false);
    for (coptionbutton* b : options_)
        b->setChecked(false);
    buttons_.setExclusive(true);
}

bool copitongroup::Init() {
    if (isInitialized())
        return true;
    const bool ok = ccontrol::Init();
    // The starting choice becomes the reference value for change detection.
    OldValue = value();
    return ok;
}

void copitongroup::Refresh() {
    if (const QWidget* f = form(); f && f != this) {
        const QVariant status = f->property("Status");
        if (status.isValid())
            setEnabled(status.toString().trimmed() != QLatin1String("P"));
    }
    // Runs after the group's own state is settled, because each button copies it.
    for (coptionbutton* b : options_)
        b->setEnabled(isEnabled());
    if (on.Refresh)
        on.Refresh();
}

} // namespace ajustor
