// The number rules shared by every window: reading a number out of a text,
// rounding, and writing numbers back as text.
#pragma once

#include <QString>
#include <QVariant>

namespace qv {

// Numeric value of a text: leading blanks skipped, an optional sign, digits
// with at most one decimal point and an optional exponent, stopping at the
// first character that cannot continue the number. No number gives 0.
// "85分" -> 85, "abc" -> 0, " -1.5e2x" -> -150.
double val(const QString &text);
// Numeric value of a stored value: numbers as they are, Null as 0, texts by val().
double valueOf(const QVariant &v);

// True when the whole trimmed text is a number (blanks around it allowed).
bool isNumeric(const QString &text);

// Nearest whole number, a half going to the even number (2.5 -> 2, 3.5 -> 4).
qint64 roundHalfEven(double x);

// The "0.00" format: two decimals, halves away from zero, kept as a number.
// Works on the decimal form of the value, so 2.675 gives 2.68.
double round2(double x);

// A number as a text box shows it: at most 15 significant digits, no
// trailing zeros, no exponent for ordinary sizes (37.5, 72, -0.25).
QString numberText(double x);
// A stored value as the grids show it: a number in numberText's form, Null
// as an empty text, anything else as its text.
QString shownText(const QVariant &v);

// True when the number at the start of the text is too large to hold
// ("1e400"): val() reads such a text as 0.
bool valOverflows(const QString &text);

// True when a value fits a single-precision score column: finite, and no
// larger than the largest float (1e308 does not fit).
bool fitsSingle(double x);

// The student-number search text: the number typed, written as decimal text
// with its leading zeros dropped ("0012" -> "12"). A number of whole digits
// keeps every digit (an 18-digit number stays exact); anything else is read
// by val() ("12.0" -> "12", "12abc" -> "12", "abc" -> "0").
QString studentNumberText(const QString &typed);

// The number after a student number, for the next entry: whole digits count
// on exactly ("123456789012345678" -> "123456789012345679"), anything else by
// its numeric value plus 1.
QString nextStudentNumber(const QString &number);

// The class of a student: the numeric value of 班级 taken to the nearest
// whole number, a half going to the even number ("3", "03", " 3", "3班",
// "2.5" -> 3, 3, 3, 3, 2). No number, or one beyond any class, gives 0.
// Every window selects a class by this rule; the stored text stays as typed.
int classOf(const QString &text);
int classOf(const QVariant &value);
int classOf(double value);

// A value computed in single precision as it is stored: the float's
// shortest decimal form (72.3f is stored as 72.3, not 72.30000305).
double storeSingle(float f);
inline double storeSingle(double d) { return storeSingle(static_cast<float>(d)); }

// The length of a text as a column width counts it: its characters (code
// points), so a character outside the basic plane ("𠀀") counts once.
// Every check of a text against a column width counts by this.
int textWidth(const QString &text);

}  // namespace qv
