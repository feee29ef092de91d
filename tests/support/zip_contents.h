#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zamo::test {

// One entry of a ZIP archive as libzip reads it back.
struct ZipContent {
  QString name;
  QByteArray bytes;
  bool deflated = false;  // stored with the deflate method

  bool operator==(const ZipContent& other) const = default;
};

// The entries of the archive in the order stored; empty, with `error` set, when it cannot be read.
QList<ZipContent> zipContents(const QString& archive, QString* error = nullptr);

// The entries' names in the order stored.
QStringList zipNames(const QString& archive);

}  // namespace zamo::test
