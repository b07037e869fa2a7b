#pragma once
// Makes MsgBox show windows: the program's own cmsgbox while the application
// context exists, the system's standard message box otherwise.

namespace ajustor {

struct MsgBoxRequest;

/// Installs the window presenter behind MsgBox (called once at start-up).
void installMsgBoxPresenter();
/// What the installed presenter does for one request.
int presentMsgBox(const MsgBoxRequest& request);

} // namespace ajustor
