/*
 * Reads a file's date and size once and passes those values to the cache check, so a stamp kept
 * across the transfer records the state from before it.
 */
#include "transfer/upload_cache_file.h"

#include <QFileInfo>

#include "platform/text/paths.h"
#include "platform/values/date_text.h"
#include "transfer/upload_cache.h"

namespace zamo {

UploadFileStamp uploadFileStamp(const QString& path) {
  const QFileInfo info(text::normalizePath(path));
  UploadFileStamp stamp;
  stamp.path = path;
  // A folder fails this test too and keeps the defaults, like a missing file.
  if (info.isFile()) {
    stamp.date = toNaive(info.lastModified());
    stamp.size = info.size();
  }
  return stamp;
}

bool gbCheckUploadCacheStamp(const UploadFileStamp& stamp, bool record) {
  return gbCheckUploadCache(stamp.path, stamp.date, stamp.size, record);
}

}  // namespace zamo
