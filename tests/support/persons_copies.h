#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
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

// Writes `bytes` as the file `path` (its folder must exist) that last changed at `when`, as a
// person's copy or a killed run's file lies there since.
inline void writeChangedAt(const QString& path, const QByteArray& bytes, const QDateTime& when) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
  // Written out first: bytes flushed at the close would make the file new again.
  ASSERT_TRUE(file.flush()) << path.toStdString();
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime)) << path.toStdString();
}

// The log's line of a file that a killed run left and a sweep removed.
inline QString sweptLine(const QString& path) {
  return QStringLiteral("Übrig gebliebene Datei eines abgebrochenen Laufs gelöscht: '") + path + u'\'';
}

// The log's line that closes a sweep of `folder` that removed `count` such files.
inline QString sweptCountLine(const QString& folder, int count) {
  return QStringLiteral("Ordner '") + folder + QStringLiteral("': ") + QString::number(count) +
         QStringLiteral(" übrig gebliebene Datei(en) abgebrochener Läufe gelöscht");
}

}  // namespace zamo::test
