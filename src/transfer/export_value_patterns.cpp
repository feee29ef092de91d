/*
 * Loads the pattern pairs once at construction; apply then only reads them.
 */
#include "transfer/export_value_patterns.h"

#include "foundation/file_utils.h"
#include "foundation/program_info.h"

namespace zamo {

ExportValuePatterns::ExportValuePatterns(QString& patternFile) {
  // Assigned before the existence check, so the caller's variable holds this path even when no
  // such file exists.
  if (patternFile.isEmpty()) patternFile = programFolder() + QStringLiteral("/ReplacePatterns.INI");
  if (gbFileExists(patternFile)) m_pairs = readPatternFile(patternFile, true);
}

QString ExportValuePatterns::apply(const QString& text) const {
  if (text.isEmpty() || m_pairs.empty()) return text;
  return applyPatternPairs(text, m_pairs, true);
}

}  // namespace zamo
