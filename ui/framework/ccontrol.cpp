/*
 * Gives framework controls their shared behaviour: hooks that fall back to handlers in `on`,
 * change detection against OldValue, and storing and restoring values under keys built from object
 * paths. A registry links each widget to its ccontrol, so code holding a bare QWidget can reach
 * the control around it. Init() has to follow construction, since it reads dynamic properties and
 * calls setValue() on the finished control.
 */
#include "ccontrol.h"

#include "focusprotocol.h"
#include "objectpath.h"
#include "properties/propertystore.h"

#include <QHash>

namespace ajustor {

namespace {

QHash<const QWidget*, ccontrol*>& registry() {
    static QHash<const QWidget*, ccontrol*> r;
    return r;
}

} // namespace

// Calls into the widget at once, so a derived class has to list its Qt base before ccontrol; the
// reverse destruction order then keeps the Qt base alive through ~ccontrol().
ccontrol::ccontrol(QWidget* self, int features)
    : self_(self), features_(features), filter_(std::make_unique<ControlEventFilter>(this)) {
    registry().insert(self_, this);
    self_->installEventFilter(filter_.get());
}

ccontrol::~ccontrol() {
    registry().remove(self_);
}

void ccontrol::watch(QWidget* w) {
    if (w && w != self_)
        w->installEventFilter(filter_.get());
}

// The search starts at the widget itself and the nearest control wins, so an edit box's viewport
// leads to the edit box.
ccontrol* ccontrol::owning(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (ccontrol* c = registry().value(w))
            return c;
    return nullptr;
}

QWidget* ccontrol::form() const {
    return formOf(self_);
}

bool ccontrol::isBusy() const {
    return isFormBusy(self_);
}

bool ccontrol::Init() {
    if (initialized_)
        return true;
    // Set before the work, so a nested call returns at once and a failed restore is not tried
    // again.
    initialized_ = true;
    if (hasFeature(Groups)) {
        if (QWidget* f = form();
            f && f != self_ && f->metaObject()->indexOfMethod("AddObjectGroup(QObject*)") >= 0) {
            bool registered = false;
            QMetaObject::invokeMethod(f, "AddObjectGroup", Q_RETURN_ARG(bool, registered),
                                      Q_ARG(QObject*, self_));
        }
    }
    bool ok = true;
    if (hasFeature(ChangeDetection) && SaveRetrieveValueAuto())
        ok = SaveRetrieveValue(QStringLiteral("R"));
    return ok;
}

bool ccontrol::When() {
    return on.When ? on.When() : true;
}

Value ccontrol::Valid() {
    // A Valid handler replaces the change check: neither the automatic store nor ProgrammerValid()
    // runs.
    if (on.Valid)
        return on.Valid();
    if (hasFeature(ChangeDetection))
        return validateChange();
    return Value(true);
}

Value ccontrol::validateChange() {
    const Value current = comparableValue();
    if (current == OldValue)
        return Value(true);
    if (SaveRetrieveValueAuto())
        SaveRetrieveValue(QStringLiteral("S"));
    return Value(ProgrammerValid());
}

bool ccontrol::ProgrammerValid() {
    return on.ProgrammerValid ? on.ProgrammerValid() : true;
}

// Without a fresh OldValue the committed value would count as changed again on the next leave.
void ccontrol::resumeVisit() {
    if (hasFeature(ChangeDetection))
        OldValue = comparableValue();
}

bool ccontrol::runCommand() {
    // Checked before the commit, so a blocked command leaves pending input alone.
    if ((hasFeature(BusyGuard) && isBusy()) || !self_->isEnabled())
        return false;
    if (!commitPendingInput(self_))
        return false;
    Click();
    return true;
}

void ccontrol::GotFocus() {
    if (on.GotFocus)
        on.GotFocus();
}

void ccontrol::LostFocus() {
    if (on.LostFocus)
        on.LostFocus();
}

bool ccontrol::KeyPress(int key, Qt::KeyboardModifiers modifiers) {
    return on.KeyPress ? on.KeyPress(key, modifiers) : false;
}

void ccontrol::InteractiveChange() {
    if (on.InteractiveChange)
        on.InteractiveChange();
}

void ccontrol::Click() {
    if (on.Click)
        on.Click();
}

void ccontrol::DblClick() {
    if (on.DblClick)
        on.DblClick();
}

void ccontrol::RightClick() {
    if (on.RightClick)
        on.RightClick();
}

void ccontrol::Refresh() {
    // The mode rule goes first, so a Refresh handler can still change the enabled state it set.
    if (hasFeature(ModeRule))
        applyModeRule();
    if (on.Refresh)
        on.Refresh();
}

void ccontrol::applyModeRule() {
    const QWidget* f = form();
    if (!f || f == self_)
        return;
    const QVariant status = f->property("Status");
    if (!status.isValid() || !HabilitaDesabilita())
        return;
    // Status "P " trims to P, so notP is false and the control is disabled, or enabled when the
    // rule is inverted.
    const bool notP = status.toString().trimmed() != QLatin1String("P");
    self_->setEnabled(HabilitaDesabilitaInvertido() ? !notP : notP);
}

namespace {
// Only a real bool counts: a missing property, or one set to the number 1, gives the fallback.
bool flagProperty(const QWidget* w, const char* name, bool fallback) {
    const QVariant v = w->property(name);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}
} // namespace

bool ccontrol::SaveRetrieveValueAuto() const {
    return flagProperty(self_, "SaveRetrieveValueAuto", false);
}

bool ccontrol::HabilitaDesabilita() const {
    return flagProperty(self_, "HabilitaDesabilita", true);
}

bool ccontrol::HabilitaDesabilitaInvertido() const {
    return flagProperty(self_, "HabilitaDesabilitaInvertido", false);
}

QString ccontrol::windowKey() const {
    return fullObjectPath(form()).trimmed().toLower();
}

QString ccontrol::propertyKey() const {
    return fullObjectPath(self_).trimmed().toLower();
}

Value ccontrol::storeKind() const {
    const QVariant own = self_->property("PropertyType");
    const Value mine = own.isValid() ? variantToValue(own) : Value(0);
    const QWidget* f = form();
    const Value windows = f ? variantToValue(f->property("PropertyType")) : Value();
    // An own PropertyType of 0, or none, defers to the window: own 0 with window 2 gives 2, own 3
    // stays 3.
    if (mine.isNumeric() && windows.isNumeric() && mine.toDouble() == 0)
        return windows;
    if (mine.isNumeric())
        return mine;
    return Value();
}

bool ccontrol::SaveRetrieveValue(const QString& saveRetrieve) {
    if (saveRetrieve == QLatin1String("S"))
        return SaveProperty(windowKey(), propertyKey(), comparableValue(), storeKind());
    if (saveRetrieve == QLatin1String("R")) {
        Value v = comparableValue();
        bool fromSource = controlSource_;
        // On failure neither the control's value nor controlSource_ has been touched.
        if (!RetrieveProperty(windowKey(), propertyKey(), v, storeKind(), &fromSource))
            return false;
        controlSource_ = fromSource;
        setValue(v);
        return true;
    }
    return true;
}

} // namespace ajustor
