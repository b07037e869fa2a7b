#pragma once
// WaitWindow: a short notice in a small frameless window, for some seconds,
// until a key is pressed, or until a later call closes it; optionally with a
// running clock. At most one is open; it lives under the global name
// "oFormResult".

#include "core/value.h"

#include <QColor>
#include <QString>
#include <optional>

namespace ajustor {

class CWaitWindow;

/// The six arguments, every one optional (a null Value is "missing").
struct WaitWindowArgs {
    Value message;
    Value timeOut;    ///< seconds; missing or not a number: wait for a key; 0: do not wait
    Value highlight;  ///< light red window and pale red box
    Value timer;      ///< show the seconds since the window appeared
    Value backColour; ///< colour number (red + 256 green + 65536 blue)
    Value fontName;   ///< default Tahoma
};

/// The arguments as the window uses them.
struct WaitWindowRequest {
    QString text;                  ///< after FormatText; empty closes the open window
    std::optional<double> seconds; ///< nullopt: wait for a key
    bool leaveOpen = false;        ///< a time-out of 0: return at once, window stays
    bool highlight = false;
    bool timer = false;
    std::optional<QColor> background;
    QString font = QStringLiteral("Tahoma");
};

/// Resolves the arguments (pure).
WaitWindowRequest resolveWaitWindow(const WaitWindowArgs& args);

/// Shows the notice and waits as asked. The wait for a key also ends when
/// the window loses the focus or a later call replaces it; every wait ends
/// when its window is gone. The main window is frozen only while the notice
/// is built and is repainted once it shows. Always true.
bool WaitWindow(const WaitWindowArgs& args);
bool WaitWindow(const QString& message = QString(), const Value& timeOut = Value());

/// The open wait window, or nullptr.
CWaitWindow* openWaitWindow();

} // namespace ajustor
