#pragma once

#include <QCryptographicHash>
#include <QString>

#include "platform/officeline/migrations.h"

namespace zamo::test {

// What the built-in migrations make, as a short text: a fresh stand-in built under another key
// is out of date. `extra` names what else the setup depends on.
inline QString migrationsKey(const QByteArray& extra) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const ol::Schema schema : {ol::Schema::Company, ol::Schema::System}) {
    for (const ol::Migration& migration : ol::builtInMigrations(schema)) {
      hash.addData(migration.name.toUtf8());
      hash.addData(migration.sql.toUtf8());
    }
  }
  hash.addData(extra);
  return QString::fromLatin1(hash.result().toHex().left(16));
}

}  // namespace zamo::test
