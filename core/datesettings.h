#pragma once
// How text dates are read process-wide: day/month/year, and a two-digit
// year placed in a window of a hundred years that moves with the current
// year (a fixed century would turn a year typed as "25" into 1925 today).
// The data environment puts the program's window in force when it is
// created.

#include <QDate>
#include <QString>

namespace ajustor {

/// Years after the current one that the two-digit window reaches.
inline constexpr int kTwoDigitYearsAhead = 20;

/// A two-digit year (0..99) as the year with those last two digits among
/// the hundred years that end `yearsAhead` years after `currentYear`.
int fullYear(int twoDigitYear, int currentYear, int yearsAhead);

/// The window in force, in years after the current one.
int twoDigitYearsAhead();
void setTwoDigitYearsAhead(int years);

/// The year the window moves with: the clock's, or the one a test fixed
/// (0 goes back to the clock).
int currentYear();
void setFixedCurrentYear(int year);

/// "dd/mm/yyyy", or "dd/mm/yy" read through the window; an invalid date for
/// any other text.
QDate dateFromText(const QString& text);

} // namespace ajustor
