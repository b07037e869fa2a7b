#pragma once
// Opening windows by name: ExecuteForm / ExecuteFormModal.

#include "value.h"

#include <QObject>
#include <functional>

namespace ajustor {

/// What a window opened by name offers.
class ExecutableForm {
public:
    virtual ~ExecutableForm();
    virtual QObject* formObject() = 0;
    virtual void showForm() = 0;
    /// Shows the window modally and returns the value it gives back.
    virtual Value showFormModal() = 0;
};

using FormFactory = std::function<ExecutableForm*(const ValueList& args)>;
/// Registers the window class for a window name (any letter case).
void registerForm(const QString& name, FormFactory factory);

/// The window's file: SystemDir + "Forms/" + name + ".frm".
QString formFilePath(const QString& name);
/// False (after "O arquivo ... não existe.") when the window's file is missing
/// or no window class is registered for it.
bool ExecuteForm(const QString& name, const ValueList& args = {});
Value ExecuteFormModal(const QString& name, const ValueList& args = {});

} // namespace ajustor
