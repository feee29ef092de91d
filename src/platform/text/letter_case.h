#pragma once

#include <QString>

namespace zamo::text {

// Letter case changed one character at a time, as the database's LOWER and UPPER do: every
// character becomes exactly one character (its simple case mapping over all of Unicode), so the
// text keeps its length and a pattern built from it lines up with the column it is compared to.
// QString::toLower and toUpper apply the full mappings instead, which turn "İ" into "i" and a
// combining dot, and "ß" into "SS"; here "İ" and "ß" stay as they are. A character outside the
// basic plane is mapped as a whole (never split into its surrogate halves).
QString lowerEachCharacter(const QString& text);
QString upperEachCharacter(const QString& text);

}  // namespace zamo::text
