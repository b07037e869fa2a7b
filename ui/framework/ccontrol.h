#pragma once
// The control base: the conventions every framework control shares and the
// focus protocol, written once.
//
// Focus protocol (one event filter per control):
//  - When(): asked before the control takes the focus; false refuses it (a
//    Tab moves on to the next control, anything else gives the focus back).
//    While the window's Processando is true the focus is refused and mouse
//    and keyboard input are dropped.
//  - Valid(): asked when the focus leaves by Tab, Enter, a click elsewhere or
//    a focus change made by code. A logical true or the number 1 lets the
//    focus go, false or 0 keeps it, another number n moves it n controls
//    along the tab order (backwards when negative). Switching to another
//    application window does not validate.
//  - GotFocus()/LostFocus() after the focus moved; KeyPress() before a key
//    is handled (true consumes it); Click(), DblClick(), RightClick(),
//    InteractiveChange(), Refresh(), MouseEnter()/MouseLeave().
//  - Commands (image buttons, buttons, hyperlink labels) run their Click
//    through runCommand(): the control that holds the focus commits its
//    pending input first (its leave runs, the focus stays), so a value being
//    typed is never lost to a click that does not move the focus; a refused
//    leave cancels the command.
// Every hook can also be given by a window through `on` without subclassing.
//
// Shared conventions: group registration at start-up, value persistence
// (SaveRetrieveValue "S"/"R", SaveRetrieveValueAuto), change detection with
// OldValue and ProgrammerValid, and enabling by the window's Status.
// Properties read by name (group, PropertyType, SaveRetrieveValueAuto,
// HabilitaDesabilita, HabilitaDesabilitaInvertido) are dynamic properties of
// the widget.

#include "core/value.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace ajustor {

class ControlEventFilter;

class ccontrol {
public:
    /// Behaviour switches of a control class.
    enum Feature {
        BusyGuard = 1,       // refuses focus and input while the window is busy
        Groups = 2,          // registers in the window's groups at start-up
        ChangeDetection = 4, // OldValue, ProgrammerValid, automatic storing
        ModeRule = 8,        // follows the window's Status on refresh
        ClickFromMouse = 16, // a left click (press and release inside) is Click()
        AdvanceOnEnter = 32, // Enter leaves the control like Tab
        Command = 64,        // a click commits the focused control's input first (runCommand)
    };

    /// Hooks a window may set instead of deriving a class.
    struct Handlers {
        std::function<bool()> When;
        std::function<Value()> Valid;
        std::function<bool()> ProgrammerValid;
        std::function<void()> GotFocus, LostFocus, InteractiveChange, Click, DblClick, RightClick, Refresh;
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> KeyPress;
    };
    Handlers on;

    ccontrol(QWidget* self, int features);
    virtual ~ccontrol();
    ccontrol(const ccontrol&) = delete;
    ccontrol& operator=(const ccontrol&) = delete;

    QWidget* widget() const { return self_; }
    /// The window the control lives on (see formOf).
    QWidget* form() const;
    bool isBusy() const;
    bool hasFeature(Feature f) const { return (features_ & f) != 0; }

    /// Start-up: group registration, then the automatic restore, then
    /// OldValue for the controls that take it at start-up. Runs once; a
    /// window runs it for its controls when it is built. False when the
    /// restore failed.
    virtual bool Init();
    bool isInitialized() const { return initialized_; }

    // Protocol hooks. The defaults do what the conventions say.
    virtual bool When();
    virtual Value Valid();
    virtual void GotFocus();
    virtual void LostFocus();
    virtual bool KeyPress(int key, Qt::KeyboardModifiers modifiers);
    virtual void InteractiveChange();
    virtual void Click();
    virtual void DblClick();
    virtual void RightClick();
    virtual void Refresh();
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    /// The window designer's check of a changed value; true by default.
    virtual bool ProgrammerValid();

    /// What a user's click, Enter/Space or access key on a command does:
    /// commitPendingInput() for the window, then Click(). False (and no
    /// Click) when the window is busy or the focused control refused.
    bool runCommand();
    /// Runs the leave of the control that holds the focus in `window` as if
    /// the focus had gone, without moving it; the control then starts a new
    /// visit (resumeVisit). True when there was nothing to commit or the
    /// control let its value go; false when it kept the focus.
    static bool commitPendingInput(QWidget* window);

    /// The control's value (controls without one return null).
    virtual Value value() const { return Value(); }
    virtual void setValue(const Value&) {}

    Value OldValue = Value(false);

    /// "S" stores the value, "R" restores it, anything else does nothing.
    /// False when the store failed.
    virtual bool SaveRetrieveValue(const QString& saveRetrieve);
    /// The keys and the store kind the value is kept under.
    QString windowKey() const;
    QString propertyKey() const;
    Value storeKind() const;
    /// The control-source flag of the last restore.
    bool restoredFromControlSource() const { return controlSource_; }

    // Dynamic properties with their defaults.
    bool SaveRetrieveValueAuto() const;
    bool HabilitaDesabilita() const;
    bool HabilitaDesabilitaInvertido() const;

    /// The control whose focus scope holds a widget, or nullptr.
    static ccontrol* owning(const QWidget* w);

protected:
    /// Extra widgets whose events count as this control's (a viewport, the
    /// parts of a compound control).
    void watch(QWidget* w);
    /// The result of validating a changed value (change detection).
    Value validateChange();
    /// Value to compare and store; text is trimmed by controls that say so.
    virtual Value comparableValue() const { return value(); }
    /// Applies the window's mode to the enabled state.
    void applyModeRule();
    /// After a commit that kept the focus: what entering takes anew
    /// (OldValue for change detection).
    virtual void resumeVisit();

private:
    friend class ControlEventFilter;
    QWidget* self_;
    int features_;
    bool initialized_ = false;
    bool controlSource_ = false;
    std::unique_ptr<ControlEventFilter> filter_;
};

/// Moves the focus `steps` focusable widgets along the tab order of the
/// window, from `from`; true when it moved.
bool moveFocusBy(QWidget* from, int steps);

} // namespace ajustor
