/*
 * Reads search and replacement pairs from a file and applies them to text. gsApplyReplacePatterns
 * reloads the shared table through gbLoadReplacePatterns, then hands its pairs to
 * applyPatternPairs, which resolves each replacement only when its search text occurs. The two
 * lists and gnPatternCount describe one table and must change together; index i in both lists is
 * one pair.
 */
#include "foundation/replace_patterns.h"

#include <QFile>

#include "foundation/convert_helper.h"
#include "foundation/file_utils.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/text_utils.h"
#include "platform/text/paths.h"
#include "platform/text/win1252.h"

namespace zamo {

QStringList gaPatternSearch;
QStringList gaPatternReplace;
std::int16_t gnPatternCount = 0;

namespace {

constexpr int kMaxPairs = 32767;
const QString kCrLf = QStringLiteral("\r\n");

bool isVbCrLf(const QString& text) { return text.compare(QLatin1String("VBCRLF"), Qt::CaseInsensitive) == 0; }

}  // namespace

std::vector<PatternPair> readPatternFile(const QString& path, bool vbcrlfForms) {
  std::vector<PatternPair> pairs;
  QFile file(text::normalizePath(path));
  if (!file.open(QIODevice::ReadOnly)) return pairs;
  while (!file.atEnd() && pairs.size() < static_cast<std::size_t>(kMaxPairs)) {
    QByteArray raw = file.readLine();
    if (raw.endsWith('\n')) raw.chop(1);
    if (raw.endsWith('\r')) raw.chop(1);
    const QString line = text::fromWin1252(raw);
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) break;
    // Only the first "=" splits: "a=b=c" searches for "a" and puts in "b=c".
    PatternPair pair{line.left(eq), line.mid(eq + 1)};
    if (vbcrlfForms && isVbCrLf(pair.search)) pair.search = kCrLf;
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::optional<QString> resolvePatternReplacement(const QString& replacement, bool vbcrlfForms) {
  if (replacement.startsWith(u'#')) {
    // "#228" and "#1228" both give "228". Fewer than three characters behind the "#" leave no
    // digits, so the conversion fails and the character 0 results.
    const QString digits = replacement.size() >= 4 ? replacement.right(3) : QString();
    bool ok = false;
    const int code = digits.toInt(&ok);
    if (!ok) return QString(QChar(u'\0'));
    if (code < 0 || code > 255) return std::nullopt;
    return QString(QChar(text::win1252Char(static_cast<unsigned char>(code))));
  }
  if (vbcrlfForms && isVbCrLf(replacement)) return kCrLf;
  return replacement;
}

QString applyPatternPairs(const QString& text, const std::vector<PatternPair>& pairs, bool vbcrlfForms) {
  QString out = text;
  // Each pair works on the output of the pairs before it, so the file order can change the result.
  for (const PatternPair& pair : pairs) {
    DoEvents();
    if (pair.search.isEmpty() || !out.contains(pair.search)) continue;
    const auto replacement = resolvePatternReplacement(pair.replacement, vbcrlfForms);
    if (!replacement) continue;
    out = gsReplaceAll(out, pair.search, *replacement);
  }
  return out;
}

bool gbLoadReplacePatterns(QString& patternFile) {
  if (oConvertHelper.isEmpty(patternFile)) patternFile = programFolder() + QStringLiteral("/ReplacePatterns.INI");
  // Emptied before the file test, so a missing file does not leave the pairs of an earlier one in
  // force.
  resetReplacePatterns();
  if (!gbFileExists(patternFile)) return false;
  for (PatternPair& pair : readPatternFile(patternFile, true)) {
    gaPatternSearch.append(std::move(pair.search));
    gaPatternReplace.append(std::move(pair.replacement));
  }
  // The limit kMaxPairs is the largest 16-bit signed value, so this cast cannot overflow.
  gnPatternCount = static_cast<std::int16_t>(gaPatternSearch.size());
  return true;
}

QString gsApplyReplacePatterns(const QString& text, bool stripToFirstTag, QString& patternFile) {
  // Returns before the load: for empty text the table and the caller's patternFile stay as they
  // were.
  if (oConvertHelper.isEmpty(text)) return QString();
  gbLoadReplacePatterns(patternFile);
  if (gnPatternCount == 0) return text;
  QString out = text;
  // Reached only when there are pairs; without them the text keeps what stands before its first
  // "<".
  if (stripToFirstTag) {
    const qsizetype lt = out.indexOf(u'<');
    out = lt < 0 ? QString() : out.mid(lt);
  }
  // Works on a copy because applyPatternPairs lets events run between pairs, and a handler that
  // reloads the table would otherwise change the lists during the loop.
  std::vector<PatternPair> pairs;
  pairs.reserve(gnPatternCount);
  for (int i = 0; i < gnPatternCount; ++i) pairs.push_back({gaPatternSearch[i], gaPatternReplace[i]});
  return applyPatternPairs(out, pairs, true);
}

void resetReplacePatterns() {
  gaPatternSearch.clear();
  gaPatternReplace.clear();
  gnPatternCount = 0;
}

}  // namespace zamo
