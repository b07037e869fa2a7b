#pragma once
// What a dialog-type value asks of the message box: the button set, the icon
// and the default button. The sign of the value (keyboard lock) is not decoded
// here; every function looks at the absolute value.

#include <QList>
#include <QString>

namespace ajustor {

/// The absolute value of a dialog type (safe for the most negative int).
inline long long dialogMagnitude(int dialogType) {
    return dialogType < 0 ? -static_cast<long long>(dialogType) : dialogType;
}

struct MsgBoxButton {
    QString caption; // with the access-key mark on the first letter
    int result = 0;  // the code MsgBox returns for it
};

/// The one to three buttons of the set chosen by (value AND 7).
QList<MsgBoxButton> msgBoxButtons(int dialogType);

/// The icon's file name inside the icon folder ("IconInformation.png" ...),
/// or empty when the value asks for no icon.
QString msgBoxIconFile(int dialogType);

/// Index (0, 1 or 2) of the default button: 512 asks for the third, 256 for
/// the second, otherwise the first. The index may name a hidden button.
int msgBoxDefaultButton(int dialogType);

/// A caption without its access-key marks ("&Sim" -> "Sim").
QString withoutAccessKey(const QString& caption);

/// Removes spaces (only spaces) from both ends, as the window's text rules do.
QString trimSpaces(const QString& text);

} // namespace ajustor
