#include "support/systemd_verify.h"

#include <QProcess>
#include <QStandardPaths>

namespace zamo::test {

QString systemdVerify(const QString& unitFile) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (tool.isEmpty()) return QStringLiteral("systemd-analyze not found (Debian package systemd)");
  QProcess verify;
  verify.setProcessChannelMode(QProcess::MergedChannels);
  verify.start(tool, {QStringLiteral("verify"), unitFile});
  if (!verify.waitForFinished(60000)) return QStringLiteral("systemd-analyze verify did not end");
  const QString output = QString::fromUtf8(verify.readAll()).trimmed();
  if (verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0 && output.isEmpty()) return QString();
  return QStringLiteral("exit status %1: %2").arg(verify.exitCode()).arg(output);
}

}  // namespace zamo::test
