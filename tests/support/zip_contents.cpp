/*
 * Reads a ZIP archive through libzip into plain values, so tests can compare entries by name,
 * bytes and compression; zipNames() reads the whole archive too and keeps only the names.
 */
#include "support/zip_contents.h"

#include <zip.h>

#include <QFile>
#include <QStringList>

namespace zamo::test {

QList<ZipContent> zipContents(const QString& archive, QString* error) {
  QList<ZipContent> result;
  int code = ZIP_ER_OK;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
  if (za == nullptr) {
    if (error != nullptr) *error = QStringLiteral("libzip error %1 opening %2").arg(code).arg(archive);
    return result;
  }
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &stat);
    ZipContent content;
    content.name = QString::fromUtf8(stat.name);
    content.deflated = stat.comp_method == ZIP_CM_DEFLATE;
    if (zip_file_t* file = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0)) {
      content.bytes.resize(static_cast<qsizetype>(stat.size));
      const zip_int64_t got = zip_fread(file, content.bytes.data(), stat.size);
      // Cut to what was really read: zip_fread() gives -1 on an error, which leaves the bytes
      // empty while the entry stays in the list.
      content.bytes.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
      zip_fclose(file);
    }
    result << content;
  }
  // Closes the archive and frees the handle without writing anything back.
  zip_discard(za);
  return result;
}

QStringList zipNames(const QString& archive) {
  QStringList names;
  for (const ZipContent& content : zipContents(archive)) names << content.name;
  return names;
}

}  // namespace zamo::test
