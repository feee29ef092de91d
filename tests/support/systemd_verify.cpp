/*
 * Runs systemd-analyze on a unit file and reduces its answer to a value a test can compare: a text
 * that is empty on success, or the exposure level as a number.
 */
#include "support/systemd_verify.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace zamo::test {

QString systemdVerify(const QString& unitFile) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (tool.isEmpty()) return QStringLiteral("systemd-analyze not found (Debian package systemd)");
  QProcess verify;
  // Warnings on standard error must land in the same text, since the check below treats any output
  // as a complaint.
  verify.setProcessChannelMode(QProcess::MergedChannels);
  verify.start(tool, {QStringLiteral("verify"), unitFile});
  if (!verify.waitForFinished(60000)) return QStringLiteral("systemd-analyze verify did not end");
  const QString output = QString::fromUtf8(verify.readAll()).trimmed();
  // Exit status 0 is not enough: a warning printed along with it still makes the result non-empty.
  if (verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0 && output.isEmpty()) return QString();
  return QStringLiteral("exit status %1: %2").arg(verify.exitCode()).arg(output);
}

double systemdExposure(const QString& unitFile, QString* output) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (tool.isEmpty()) {
    if (output) *output = QStringLiteral("systemd-analyze not found (Debian package systemd)");
    return -1;
  }
  QProcess security;
  security.setProcessChannelMode(QProcess::MergedChannels);
  security.start(tool, {QStringLiteral("security"), QStringLiteral("--offline=yes"), QStringLiteral("--no-pager"), unitFile});
  security.waitForFinished(60000);
  const QString text = QString::fromUtf8(security.readAll());
  if (output) *output = text;
  // "→ Overall exposure level for NAME.service: 1.3 OK"
  static const QRegularExpression level(QStringLiteral("Overall exposure level for [^\\n]*: (\\d+\\.\\d)"));
  const QRegularExpressionMatch match = level.match(text);
  // A line ending in ": 1.3 OK" gives 1.3. Without such a line the result is -1, which lies
  // outside the scale of 0.0 to 10.0.
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace zamo::test
