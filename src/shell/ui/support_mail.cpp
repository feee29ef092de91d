/*
 * Gathers the material for a support mail and sends it. The INI file is copied line by line with
 * password values cut out, the newest order files are picked from the archive and its ERRORS
 * folder, and the resulting paths go to the mailer. A failed copy only leaves its path empty, so
 * the mail is still attempted. The copy lives in a temporary folder that is deleted when
 * SendSupportFiles returns, so it exists during the mailer call.
 */
#include "shell/ui/support_mail.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "platform/text/paths.h"
#include "transfer/mail.h"

namespace zamo::ui {
namespace {

bool isPasswordKey(const QString& section, const QString& key) {
  // The name test needs no registry entry; the lookup below adds password keys whose names do not
  // say so.
  if (key.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
      key.contains(QLatin1String("passwort"), Qt::CaseInsensitive)) {
    return true;
  }
  const SettingKey* entry = findSetting(section, key);
  return entry && entry->isPassword;
}

// One line of the INI file with its password value removed, or as it was.
QByteArray withoutPassword(const QByteArray& line, const QString& section) {
  const qsizetype equals = line.indexOf('=');
  // Covers a line without an equals sign (-1) and one starting with it (0): neither has a key.
  if (equals <= 0) return line;
  const QString key = QString::fromLatin1(line.left(equals)).trimmed();
  if (!isPasswordKey(section, key)) return line;
  // For "Password=abc\r" the sign is at 8, so the first 9 bytes stay and the result is
  // "Password=\r". Splitting at the newline leaves the carriage return on the line, and dropping
  // it would change the line ending.
  QByteArray kept = line.left(equals + 1);
  if (line.endsWith('\r')) kept += '\r';
  return kept;
}

}  // namespace

QString newestOrderFile(const QString& folder) {
  QString newest;
  QDateTime newestTime;
  for (const QString& name : listFilesByMask(folder, QStringLiteral("*.xml"))) {
    const QString path = text::joinPath(folder, name);
    const QDateTime changed = QFileInfo(text::normalizePath(path)).lastModified();
    // The first file is taken without comparison, as newestTime is not set yet.
    if (newest.isEmpty() || changed > newestTime) {
      newest = path;
      newestTime = changed;
    }
  }
  return newest;
}

bool writeConfigurationWithoutPasswords(const QString& source, const QString& target, QString& error) {
  QFile in(text::normalizePath(source));
  if (!in.open(QIODevice::ReadOnly)) {
    error = in.errorString();
    return false;
  }
  // Section and key names are ASCII in practice; the values are passed through byte for byte.
  const QList<QByteArray> lines = in.readAll().split('\n');
  QByteArray copy;
  QString section;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[') && trimmed.contains(']')) {
      // "[Interface] ; x" gives "Interface": the closing bracket is at 10, so 9 characters are
      // taken from position 1.
      section = QString::fromLatin1(trimmed.mid(1, trimmed.indexOf(']') - 1)).trimmed();
      copy += line;
    } else {
      copy += section.isEmpty() ? line : withoutPassword(line, section);
    }
    // Splitting "a\nb\n" gives three pieces, the last empty; a newline after all but the last
    // restores the original ending.
    if (i + 1 < lines.size()) copy += '\n';
  }
  QFile out(text::normalizePath(target));
  // The flush brings out a buffered write error here, where it can still be reported.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      out.write(copy) != copy.size() || !out.flush()) {
    error = out.errorString();
    return false;
  }
  return true;
}

bool SendSupportFiles(const QString& information) {
  QTemporaryDir copyFolder;
  QString configurationCopy;
  QString error;
  QString copyName = QFileInfo(text::normalizePath(gsINIFile)).fileName();
  if (copyName.isEmpty()) copyName = QStringLiteral("ZAMO.INI");
  const QString copyPath = copyFolder.filePath(copyName);
  if (copyFolder.isValid() && writeConfigurationWithoutPasswords(gsINIFile, copyPath, error)) {
    configurationCopy = copyPath;
  } else {
    // The error text is empty if the temporary folder could not be made, because the copy was then
    // never tried.
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: Support-Files, Konfigurationsdatei ohne Passwörter nicht "
                                       "angehängt: ") +
                            (copyFolder.isValid() ? error : copyFolder.errorString()));
  }

  const QString archived = newestOrderFile(cfg.XMLArchiveDir);
  const QString failed = newestOrderFile(text::joinPath(cfg.XMLArchiveDir, QStringLiteral("ERRORS")));
  clsEMail mail;
  QString status;
  QString mailError;
  const QString sent = mail.gbSendEMail(cfg.SupportEMailAddressSender, cfg.SupportEMailAddress,
                                        QStringLiteral("ZAMO LOG-File von ") + cfg.SupportInstallationName,
                                        information, cfg.SupportEMailSMTPServer, cfg.SupportEMailSMTPUser,
                                        cfg.SupportEMailSMTPPassword, status, mailError, gsLogFile,
                                        configurationCopy, archived, failed);
  WriteLog(gsLogFile, QStringLiteral("Support-Files an Brightmoor senden, Status:") + status + QStringLiteral(", ") +
                          mailError);
  return sent == QLatin1String("True");
}

}  // namespace zamo::ui
