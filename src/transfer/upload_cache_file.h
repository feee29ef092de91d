#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zamo {

// A local file as the upload cache knows it: its path, its last-modified time (a naive wall-clock
// value) and its size in bytes, taken at one moment so that what is recorded is what was sent.
struct UploadFileStamp {
  QString path;
  QDateTime date;
  std::int64_t size = 0;
};

// The stamp of the file as it is now; a missing file has an invalid date and size 0.
UploadFileStamp uploadFileStamp(const QString& path);

// gbCheckUploadCache (upload_cache.h) for the stamp: whether the file must be transferred, or with
// `record` the recording of its transfer.
bool gbCheckUploadCacheStamp(const UploadFileStamp& stamp, bool record);

}  // namespace zamo
