#pragma once

#include <QString>

namespace zamo::test {

// What `systemd-analyze verify` says of a unit file: empty when it found nothing to complain of
// (no error and no warning), else its output and exit status. The tool works on the file alone; no
// running service manager is needed. When the tool is missing the text says so, and a test fails:
// scripts/install-deps.sh installs it.
QString systemdVerify(const QString& unitFile);

// The overall exposure level that `systemd-analyze security --offline=yes` gives a service unit
// file, from 0.0 (confined) to 10.0 (unconfined); -1 when the tool is missing or names no level,
// with its output in `output` when given.
double systemdExposure(const QString& unitFile, QString* output = nullptr);

}  // namespace zamo::test
