#include "foundation/run_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/clock.h"
#include "foundation/configuration.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/ui_hooks.h"
#include "platform/text/paths.h"

namespace zamo {
namespace {

constexpr int kLockPollMilliseconds = 25;
constexpr int kLockWaitMilliseconds = 10000;
constexpr int kServiceCount = 100;

const QString kRule = QString(70, u'-');

// The count in the file; a missing, empty or unreadable value counts as 0.
int readCount() {
  try {
    return oConvertHelper.toInt(gsReadINI(gsINIFile, QStringLiteral("Interface"), QStringLiteral("IsRunning")));
  } catch (...) {
    return 0;
  }
}

void writeCount(int count) {
  gbWriteINI(gsINIFile, QStringLiteral("Interface"), QStringLiteral("IsRunning"), QString::number(count), false);
}

void trace(const QString& line) { WriteLogExtended(gsLogFile, line, false); }

// The marks this process holds as a registered instance, by configuration file.
std::map<QString, std::unique_ptr<InstanceMark>>& heldMarks() {
  static std::map<QString, std::unique_ptr<InstanceMark>> marks;
  return marks;
}

void holdMark(const QString& configurationFile) {
  auto& mark = heldMarks()[text::normalizePath(configurationFile)];
  if (!mark) mark = std::make_unique<InstanceMark>(configurationFile);
}

void releaseMark(const QString& configurationFile) { heldMarks().erase(text::normalizePath(configurationFile)); }

// The mark file, opened for locking; -1 where it can neither be opened nor created. Reading
// suffices for a lock, so a mark file that another account created can still be locked.
int openMarkFile(const QString& configurationFile) {
  const QByteArray path = QFile::encodeName(InstanceMark::markFileOf(configurationFile));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return fd >= 0 ? fd : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

// flock, tried again when a signal interrupts it.
int lockFile(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

void warning(const QString& line) {
  WriteLog(gsLogFile, kRule, true, false);
  WriteLog(gsLogFile, line, true, false);
  WriteLog(gsLogFile, kRule, true, false);
}

QString secondStartQuestion() {
  return QStringLiteral(
      "Diese ZAMO-Konfiguration läuft bereits (ggf. als Windows-Dienst)!\r\n"
      "Wenn Sie diese nochmals starten können dadurch Export-Daten-Fehler,\r\n"
      "inkonsistente Dateien oder beim Import doppelte Belege entstehen!\r\n"
      "Sind Sie sicher, dass Sie diese Konfiguration nochmals starten wollen?");
}

}  // namespace

ConfigurationLock::ConfigurationLock(const QString& configurationFile) {
  if (configurationFile.isEmpty()) return;
  const QByteArray path = QFile::encodeName(lockFileOf(configurationFile));
  m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_fd < 0) return;
  int waited = 0;
  for (;;) {
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_held = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= kLockWaitMilliseconds) return;
    clock().sleep(kLockPollMilliseconds);
    waited += kLockPollMilliseconds;
  }
}

ConfigurationLock::~ConfigurationLock() {
  // Closing the descriptor releases the lock; the lock file stays, since removing it could let
  // a waiting instance lock a file that a third one no longer sees.
  if (m_fd >= 0) ::close(m_fd);
}

QString ConfigurationLock::lockFileOf(const QString& configurationFile) {
  return text::normalizePath(configurationFile) + QStringLiteral(".lock");
}

InstanceMark::InstanceMark(const QString& configurationFile) {
  if (configurationFile.isEmpty()) return;
  m_fd = openMarkFile(configurationFile);
  if (m_fd < 0) return;
  // Only another start's test holds the exclusive lock, and only for a moment.
  for (int waited = 0; lockFile(m_fd, LOCK_SH | LOCK_NB) != 0; waited += kLockPollMilliseconds) {
    if (errno != EWOULDBLOCK || waited >= kLockWaitMilliseconds) {
      ::close(m_fd);
      m_fd = -1;
      return;
    }
    clock().sleep(kLockPollMilliseconds);
  }
}

InstanceMark::~InstanceMark() {
  if (m_fd >= 0) ::close(m_fd);
}

bool InstanceMark::heldByAnyInstance(const QString& configurationFile) {
  if (configurationFile.isEmpty()) return true;
  const int fd = openMarkFile(configurationFile);
  if (fd < 0) return true;
  // An exclusive lock is had only where nobody holds the shared one.
  const bool free = lockFile(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return !free;
}

QString InstanceMark::markFileOf(const QString& configurationFile) {
  return text::normalizePath(configurationFile) + QStringLiteral(".running");
}

void resetRunGuard() { heldMarks().clear(); }

bool gbRegisterRunning() {
  {
    const ConfigurationLock lock(gsINIFile);
    int count = readCount();
    if (gbServiceMode) {
      if (count > 0) {
        warning(QStringLiteral(
            "WARNUNG: Dienst-NEU-Start - Dieser ZAMO-Dienst wurde vorher nicht ordnungsgemäß beendet"));
      }
      trace(QStringLiteral("IsRunning=100 setzen (Dienst-Start)"));
      writeCount(kServiceCount);
      holdMark(gsINIFile);
      return true;
    }
    // Nobody answers the question in run-once mode, so a count that a killed instance left
    // behind would stop every later start.
    if (count > 0 && !InstanceMark::heldByAnyInstance(gsINIFile)) {
      WriteLog(gsLogFile,
               QStringLiteral("WARNUNG: ZAMO-Konfiguration wurde vorher nicht ordnungsgemäß beendet (IsRunning=%1)")
                   .arg(count),
               true, false);
      count = 0;
    }
    if (count <= 0) {
      trace(QStringLiteral("IsRunning=1 setzen (Oberfläche-Start)"));
      writeCount(1);
      holdMark(gsINIFile);
      return true;
    }
  }

  // The lock is not held while the question is open: another instance may start or end meanwhile,
  // so a Yes counts from the value in the file at that moment.
  if (!uiHooks().askYesNo(secondStartQuestion(), false)) {
    trace(QStringLiteral("ZAMO-Konfiguration - doppelt/mehrfach Start wurde abgebrochen"));
    return false;
  }
  const ConfigurationLock lock(gsINIFile);
  const int count = std::max(readCount(), 0) + 1;
  warning(QStringLiteral("WARNUNG: ZAMO-Konfiguration wurde doppelt/mehrfach gestartet (IsRunning=%1)").arg(count));
  trace(QStringLiteral("IsRunning=%1 setzen (Oberfläche-Start doppelt/mehrfach)").arg(count));
  writeCount(count);
  holdMark(gsINIFile);
  return true;
}

bool gbUnregisterRunning() {
  const ConfigurationLock lock(gsINIFile);
  const int count = readCount();
  if (gbServiceMode) {
    const int rest = count <= kServiceCount ? 0 : count - kServiceCount;
    trace(QStringLiteral("IsRunning=%1 setzen (Dienst-Beenden)").arg(rest));
    writeCount(rest);
  } else if (count > 0) {
    trace(QStringLiteral("IsRunning=%1 setzen (Oberfläche-Beenden)").arg(count - 1));
    writeCount(count - 1);
  }
  releaseMark(gsINIFile);
  return true;
}

}  // namespace zamo
