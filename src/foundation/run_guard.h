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

// Registers the instance at start-up.
// - Service mode (gbServiceMode): logs three warning lines when the count was above 0 (an
//   instance ended without unregistering) and sets the count to 100, whatever it was. Never
//   refuses.
// - Interactive, count 0 or less: sets it to 1.
// - Interactive, count above 0: asks through uiHooks().askYesNo whether to start once more. Where
//   no person can answer (service, run-once, no display) the answer is No. No: trace line, count
//   unchanged, returns false, and the caller must not start the instance. Yes: warning lines and
//   the count read anew plus 1.
// True in every other case, also when the file cannot be written (the count then stays as it was,
// without a message).
bool gbRegisterRunning();

// Unregisters the instance as it ends: a service takes 100 off the count (at most down to 0), an
// interactive instance takes 1 off a count above 0 and leaves 0 or less as it is. Always true.
bool gbUnregisterRunning();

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

}  // namespace zamo
