#pragma once
// MsgBox: the one way to show a message or ask a question. This part prepares
// the text (defaults, %v marks, FormatText); a presenter registered by the
// message-box library shows it. Without a presenter the message goes to
// standard error and the result is the first button's code.

#include "value.h"

#include <functional>
#include <optional>
#include <variant>

namespace ajustor {

/// Result codes, as the Windows message box returns them.
enum MsgResult { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

/// What the presenter receives: the prepared message and the window arguments.
struct MsgBoxRequest {
    QString message;               // after %v filling and FormatText
    int dialogType = 0;            // 0 when the caller's value was not a number
    QString title;                 // "Atenção" by default
    std::optional<QString> font;   // missing: the message area's designed font
    std::optional<double> size;    // missing: the designed size
    bool bold = true;
    int eventId = 0;
};

/// Values for the %v marks: one value fills every mark, a list fills them in turn.
using MsgBoxParameters = std::variant<Value, ValueList>;

/// Arguments of MsgBox. A missing argument is std::nullopt (or a null Value).
/// Setting `parameters` stands for "seven or more arguments were passed";
/// setting `bold` or anything after it stands for "six or more".
struct MsgBoxArgs {
    Value message;
    Value dialogType;
    Value title;
    Value font;
    Value size;
    std::optional<Value> bold;
    std::optional<MsgBoxParameters> parameters;
    Value eventId;
    /// The message is shown as it is: no %v filling, no FormatText. For a
    /// text put together from outside values (a path, a system's reason),
    /// where a backslash must not be read as an escape.
    bool finalText = false;
};

/// Prepares the request exactly as the program's rules say (pure; no window).
MsgBoxRequest prepareMsgBox(const MsgBoxArgs& args);

/// Fills the %v marks (any letter case) of a message.
QString fillPercentV(const QString& message, const MsgBoxParameters& params);

int MsgBox(const MsgBoxArgs& args);
/// The common shapes.
int MsgBox(const QString& message, int dialogType = 0, const QString& title = QString());
int MsgBox(const QString& message, int dialogType, const QString& title, const Value& font, const Value& size,
           bool bold, const MsgBoxParameters& parameters, int eventId = 0);

using MsgBoxPresenter = std::function<int(const MsgBoxRequest&)>;
/// Installs the presenter (the message-box library does at start-up; tests
/// install a recorder). Returns the previous one.
MsgBoxPresenter setMsgBoxPresenter(MsgBoxPresenter presenter);

} // namespace ajustor
