/*
 * Builds fixture paths from the source folder compiled in as ZAMO_SOURCE_DIR.
 */
#include "support/fixtures.h"

namespace zamo::test {

QString sourceDir() { return QStringLiteral(ZAMO_SOURCE_DIR); }

QString fixturePath(const QString& relative) { return sourceDir() + QStringLiteral("/tests/fixtures/") + relative; }

}  // namespace zamo::test
