#pragma once
// cwindowsnew: opens, updates and closes the one progress window. The
// application context holds one as `windowsnew`; it keeps no state of its
// own: the window lives under the global name "ProgressDialog".

#include <QString>
#include <optional>

class QWidget;

namespace ajustor {

class cprogressdialognew;

class cwindowsnew {
public:
    /// Closes the window when both texts are empty; otherwise creates it
    /// when needed, fills it, advances its bar one step and paints it at
    /// once (the caller usually blocks the thread next). Always true.
    bool showprogress(const QString& text = {}, int maximum = 0,
                      const std::optional<QString>& title = std::nullopt,
                      const QString& additionalMessage = {}, bool noLog = false) const;

    /// The open progress window, or nullptr.
    static cprogressdialognew* ProgressDialog();
};

} // namespace ajustor
