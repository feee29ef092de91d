#pragma once

#include <QString>

namespace zamo {

// The run guard: the number of running instances that serve a configuration file, kept in the file
// itself as IsRunning of [Interface] ("0", "1", "100", ...). A service instance counts 100, an
// interactive one 1. Every call reads the key afresh from gsINIFile and keeps nothing in memory.
//
// Two instances that start or end at the same moment do not lose each other's change: each
// read-modify-write of the key happens under an advisory lock on the file gsINIFile + ".lock"
// (a lock on the configuration file itself would not hold, because every write replaces that
// file). The lock is held only around the read and the write, never while a question is open;
// when it cannot be had within ten seconds of the program's clock, or the lock file cannot be
// created, the guard goes on without it rather than hold up the start.

// A registered instance also holds an InstanceMark of its configuration file from registration
// until it unregisters or its process ends, so that a count left behind by an instance that was
// killed can be told from one of an instance that still runs.

// Registers the instance at start-up.
// - Service mode (gbServiceMode): logs three warning lines when the count was above 0 (an
//   instance ended without unregistering) and sets the count to 100, whatever it was. Never
//   refuses.
// - Interactive, count above 0 while no instance holds the mark of the file: the count was left
//   by an instance that did not end properly. Logs "WARNUNG: ZAMO-Konfiguration wurde vorher
//   nicht ordnungsgemäß beendet (IsRunning=<count>)" and goes on as with a count of 0.
// - Interactive, count 0 or less: sets it to 1.
// - Interactive, count above 0 and a live instance (or a mark that cannot be tested): asks
//   through uiHooks().askYesNo whether to start once more. Where no person can answer (service,
//   run-once, no display) the answer is No. No: trace line, count unchanged, returns false, and
//   the caller must not start the instance. Yes: warning lines and the count read anew plus 1.
// True in every other case, also when the file cannot be written (the count then stays as it was,
// without a message). On true the instance holds the mark of gsINIFile.
bool gbRegisterRunning();

// Unregisters the instance as it ends: a service takes 100 off the count (at most down to 0), an
// interactive instance takes 1 off a count above 0 and leaves 0 or less as it is. Lets go of the
// mark. Always true.
bool gbUnregisterRunning();

// Lets go of every mark this process holds through the run guard, without touching any count
// (tests).
void resetRunGuard();

// An advisory lock on the lock file beside a configuration file, held from construction until
// destruction. held() tells whether it was had; see above for when it is not.
class ConfigurationLock {
 public:
  explicit ConfigurationLock(const QString& configurationFile);
  ~ConfigurationLock();
  ConfigurationLock(const ConfigurationLock&) = delete;
  ConfigurationLock& operator=(const ConfigurationLock&) = delete;

  bool held() const { return m_held; }

  // The lock file that belongs to a configuration file.
  static QString lockFileOf(const QString& configurationFile);

 private:
  int m_fd = -1;
  bool m_held = false;
};

// The mark of a running instance: a shared advisory lock on the file beside a configuration file
// (its name + ".running", created when missing), held from construction until destruction. The
// system drops the lock of a process that ends in any way, also of a killed one. held() tells
// whether it was had; it is not where the mark file can neither be opened nor created, or the
// file system offers no locks.
class InstanceMark {
 public:
  explicit InstanceMark(const QString& configurationFile);
  ~InstanceMark();
  InstanceMark(const InstanceMark&) = delete;
  InstanceMark& operator=(const InstanceMark&) = delete;

  bool held() const { return m_fd >= 0; }

  // Whether an instance, in this process or another, holds the mark of the configuration file.
  // True also where that cannot be found out: the mark file can neither be opened nor created,
  // or the lock cannot be tested (a network file system without locks).
  static bool heldByAnyInstance(const QString& configurationFile);

  static QString markFileOf(const QString& configurationFile);

 private:
  int m_fd = -1;
};

}  // namespace zamo
