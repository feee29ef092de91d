#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zamo {

// Pattern files: plain Windows-1252 text, one pair per line, the search text before the first "="
// and the replacement behind it, nothing trimmed. Reading stops at the end of the file or at the
// first line without "=" (an empty line or a section header included). A replacement beginning
// with "#" stands for the one character whose code is the value of its last three characters
// ("#228" is "ä", "#9" the character 0). In replace pattern files (not in file-name pattern
// files) "VBCRLF" in any letter case stands for CR LF as search text and as replacement.

struct PatternPair {
  QString search;       // "VBCRLF" already turned into CR LF where the file kind knows that form
  QString replacement;  // as read; resolvePatternReplacement gives the text to put in
};

// The pairs of a pattern file (at most 32767), in file order; none for a missing or unreadable
// file. The path may use "/" or "\" as separator.
std::vector<PatternPair> readPatternFile(const QString& path, bool vbcrlfForms);

// The text a replacement stands for. Empty optional for a "#" form whose code no character of the
// code page has (above 255): such a pair is skipped.
std::optional<QString> resolvePatternReplacement(const QString& replacement, bool vbcrlfForms);

// Applies the pairs in order, each until its search text no longer occurs. Pairs that could not
// end are tamed: an empty search text is skipped, a replacement that contains its own search text
// is applied in one pass. Lets pending window messages run between pairs.
QString applyPatternPairs(const QString& text, const std::vector<PatternPair>& pairs, bool vbcrlfForms);

// The pattern table of the replace pattern file loaded last.
extern QStringList gaPatternSearch;
extern QStringList gaPatternReplace;
extern std::int16_t gnPatternCount;

// Loads the replace pattern table from the file. An empty name is replaced, in the caller's
// variable, by ReplacePatterns.INI in the program's folder. False when the file does not exist
// (the table is then empty), true when it was read, also without pairs. The file is read anew on
// every call, so that every change, however quick, applies at once; a caller that applies the
// patterns to many values and needs it faster loads the table once per run.
bool gbLoadReplacePatterns(QString& patternFile);

// The text with the replace patterns of the file applied. The empty text gives the empty text;
// without pairs (no file, or a file without pairs) the text comes back unchanged. With
// stripToFirstTag the characters before the first "<" are dropped first (a text without "<"
// becomes empty). Never raises.
QString gsApplyReplacePatterns(const QString& text, bool stripToFirstTag, QString& patternFile);

// Empties the loaded table (tests).
void resetReplacePatterns();

}  // namespace zamo
