#pragma once

#include <QString>
#include <QStringList>

namespace zamo::test {

// The names a person gives copies of the file `name` beside it (a backup before an edit, an
// editor's copy), two of them in the form of another writer's temporary name ("<name>.XXXXXX":
// six letters, and six digits and small letters). No sweep of what a killed run left may take one.
inline QStringList personsCopiesOf(const QString& name) {
  QStringList copies;
  for (const char* suffix : {".backup", ".before", ".old123", ".orig12", ".bak", "~", ".AbCdEf", ".x7k2pq"}) {
    copies << name + QString::fromLatin1(suffix);
  }
  return copies;
}

}  // namespace zamo::test
