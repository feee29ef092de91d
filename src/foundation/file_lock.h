#pragma once

#include <QString>

namespace zamo {

// An exclusive advisory lock on a file, tried once without waiting and held from construction
// until destruction. The file is created when missing and stays when the lock is let go: removing
// it could let a waiting process lock a file that a third one no longer sees. The system drops the
// lock of a process that ends in any way, also of a killed one. Two locks on one file conflict
// also within one process.
class ExclusiveFileLock {
 public:
  // What became of the attempt.
  enum class State {
    Held,         // this object holds the lock
    HeldByOther,  // another holder has it
    Failed,       // the file could not be opened or created, or offers no locks (see error())
  };

  explicit ExclusiveFileLock(const QString& path);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  State state() const { return m_state; }
  // Why the lock failed; empty unless state() is Failed.
  const QString& error() const { return m_error; }

 private:
  int m_fd = -1;
  State m_state = State::Failed;
  QString m_error;
};

}  // namespace zamo
