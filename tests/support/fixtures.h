#pragma once

#include <QString>

namespace zamo::test {

// The repository's root folder (where tests/fixtures/ lives).
QString sourceDir();

// A path below tests/fixtures/, e.g. fixturePath("config/full.ini").
QString fixturePath(const QString& relative);

}  // namespace zamo::test
