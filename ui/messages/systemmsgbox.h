#pragma once
// The system's standard message box, used while the application context does
// not exist. Same button sets, default button and result codes as cmsgbox.

#include <QString>

class QMessageBox;

namespace ajustor {

struct MsgBoxRequest;

/// Builds the box (not shown). Each button carries its result code in the
/// dynamic property "result".
QMessageBox* createSystemMessageBox(const MsgBoxRequest& request);
/// Shows it modally; the result code of the button chosen (2 for Cancel when
/// the box is dismissed with Escape and has a Cancel button).
int showSystemMessageBox(const MsgBoxRequest& request);

} // namespace ajustor
