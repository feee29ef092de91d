/*
 * Checks, builds and publishes the cached setup under a lock, then copies its files after
 * releasing it, because a folder that has its final name is not changed here again.
 */
#include "support/fresh_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace zamo::test {

void copyFreshSetup(const QString& name, const QString& key, const std::function<void(const QString& folder)>& build,
                    const QStringList& files, const QString& folder) {
  const QDir cache(QStringLiteral(ZAMO_TEST_CACHE_DIR));
  if (!cache.mkpath(QStringLiteral("."))) throw std::runtime_error("cannot create the test cache folder");
  const QString fresh = cache.filePath(name + u'-' + key);
  {
    QLockFile lock(cache.filePath(name + QStringLiteral(".lock")));
    // With 0, age alone never makes the lock stale, however long a build takes.
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error("cannot lock the test cache folder");
    if (!QFileInfo::exists(fresh)) {
      QTemporaryDir building(cache.filePath(QStringLiteral("building-XXXXXX")));
      building.setAutoRemove(true);
      if (!building.isValid()) throw std::runtime_error("cannot create a folder in the test cache");
      build(building.path());
      // Renaming last means the final name only ever shows a finished build; if build throws, the
      // temporary folder is removed.
      if (!QDir().rename(building.path(), fresh)) throw std::runtime_error("cannot complete the fresh setup");
    }
  }
  for (const QString& file : files) {
    if (!QFile::copy(QDir(fresh).filePath(file), QDir(folder).filePath(file))) {
      throw std::runtime_error("cannot copy the fresh setup into the test folder");
    }
  }
}

}  // namespace zamo::test
