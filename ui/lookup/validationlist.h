#pragma once
// How the lookup text box opens its validation list window: a modal window
// over the form that shows the rows of a cursor and lets the user confirm
// one (the cursor's current row is then the chosen one). The window itself
// is installed by its own library; without one the list cannot open.

#include <QString>
#include <optional>

class QWidget;

namespace ajustor {

class ctextbox;

class ValidationListOpener {
public:
    virtual ~ValidationListOpener();
    /// True when the user confirmed a row, false when cancelled, nullopt
    /// when the window could not open.
    virtual std::optional<bool> open(QWidget* form, ctextbox* box, const QString& cursorName) = 0;
};

/// The installed opener, or nullptr; the caller keeps ownership.
ValidationListOpener* validationListOpener();
void setValidationListOpener(ValidationListOpener* opener);

} // namespace ajustor
