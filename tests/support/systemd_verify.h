#pragma once

#include <QString>

namespace zamo::test {

// What `systemd-analyze verify` says of a unit file: empty when it found nothing to complain of
// (no error and no warning), else its output and exit status. The tool works on the file alone; no
// running service manager is needed. When the tool is missing the text says so, and a test fails:
// scripts/install-deps.sh installs it.
QString systemdVerify(const QString& unitFile);

}  // namespace zamo::test
