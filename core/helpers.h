#pragma once
// Free helper functions shared by every subsystem.

#include "value.h"

#include <QObject>

namespace ajustor {

/// An error record as the error report shows it.
struct ErrorRecord {
    int number = 0;
    int lineNo = 0;
    QString message;
    QString procedure;
    QString details;
    int stackLevel = 0;
    QString lineContents;
};

/// Shows the error report through MsgBox (type 16; title "Atenção" when empty).
void ErrorDetails(const ErrorRecord& error, const QString& message = QString(), const QString& title = QString());
/// The text that ErrorDetails shows (before FormatText).
QString errorDetailsText(const ErrorRecord& error, const QString& message);

QString Translate(const QString& text, int sourceLanguage = 0, int destinationLanguage = 0);
QString IntToRGB(qint64 colour);
quint64 NumberFromPointer(const QByteArray& bytes);
/// Copies size bytes (256 when 0) from address, keeps what stands before the
/// first pair of NUL bytes, removes the other NULs, trims blanks.
QString GetStringFromMemory(const void* address, int size = 256);
/// Adds the offsets of a control and its containers (up to the window) to left and top.
void GetObjectLocationOnForm(const QObject* control, int& left, int& top);
QString SecToStr(double seconds);
QString Tempo(double seconds, const QString& format = QString());
bool IsNumeric(const QString& text);
bool IsValidCPF(const QString& text);
bool IsValidCNPJ(const QString& text);

/// Joins a folder and a trailing separator ("/" here).
QString withTrailingSeparator(const QString& folder);

} // namespace ajustor
