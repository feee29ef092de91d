#pragma once

#include <QString>

#include <vector>

#include "foundation/replace_patterns.h"

namespace zamo {

// The replace patterns of an export profile, read once for the file being written and applied to
// every header name and value as gsApplyReplacePatterns applies them (not stripped to the first
// tag): the empty text stays empty, and without a pattern file or pairs a text comes back as it is.
class ExportValuePatterns {
 public:
  // Reads the pattern file; an empty name is replaced, in the caller's variable, by
  // ReplacePatterns.INI in the program's folder (gbLoadReplacePatterns' rule).
  explicit ExportValuePatterns(QString& patternFile);

  QString apply(const QString& text) const;

 private:
  std::vector<PatternPair> m_pairs;
};

}  // namespace zamo
