#pragma once

#include <QString>

namespace zamo::text {

// File-mask matching as Windows does it for file listings: "*" matches any run of characters,
// "?" exactly one, letter case is ignored, and a mask ending in ".*" also matches names without
// that extension, so "*.*" matches every name, also names without a dot. An empty mask matches
// nothing.
bool wildcardMatch(const QString& mask, const QString& name);

}  // namespace zamo::text
