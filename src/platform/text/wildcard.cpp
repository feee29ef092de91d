/*
 * Matches a name against a mask in up to two passes: first with the whole mask, then, if the mask
 * ends in ".*" and the name has no dot, with that ending cut off.
 */
#include "platform/text/wildcard.h"

namespace zamo::text {
namespace {

// Iterative glob with single backtracking point: linear in practice, no recursion on long masks.
bool globMatch(const QString& mask, const QString& name) {
  qsizetype m = 0, n = 0, starM = -1, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM >= 0) {
      // The last star takes one more character and the mask behind it starts again: "*ab" on "aab"
      // fails at the second "a", then matches from there.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

bool wildcardMatch(const QString& mask, const QString& name) {
  if (mask.isEmpty()) return false;
  if (globMatch(mask, name)) return true;
  if (mask.endsWith(QLatin1String(".*"))) {
    const QString stem = mask.left(mask.size() - 2);
    return !name.contains(u'.') && !stem.isEmpty() && globMatch(stem, name);
  }
  return false;
}

}  // namespace zamo::text
