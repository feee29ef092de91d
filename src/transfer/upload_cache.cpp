/*
 * Decides from a table row per file whether the file needs transferring, and adds, updates or
 * deletes that row. Check and removal derive the key with uploadCacheKey and the condition with
 * visibleRow, so both address the same row, while DeleteUploadCache selects by Mandant and shop
 * alone. An Error from the database ends inside these functions: the first two log it and return
 * false, the last one drops it.
 */
#include "transfer/upload_cache.h"

#include <QDir>

#include "erp/lookup_support.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/text/paths.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// More clock-hour boundaries than this between the recorded and the current file date make a
// file of unchanged size count as changed.
constexpr std::int64_t kHourTolerance = 2;

// The hour a wall-clock time falls in, counted from a fixed day.
std::int64_t hourNumber(const QDateTime& dt) {
  const QDateTime naive = toNaive(dt);
  // Counting on across days keeps differences right over midnight: 23:59 and 01:00 of the next day
  // are 2 hours apart, not -22.
  return naive.date().toJulianDay() * 24 + naive.time().hour();
}

// The fixed parts contain umlauts, so they are decoded as UTF-8 explicitly.
QString trace(const char* start, const QString& key, const char* end) {
  return QString::fromUtf8(start) + key + QString::fromUtf8(end);
}

// The condition of the one row of the key that the current shop sees, with its parameters: the
// check and the removal before a transfer must mean the same row.
QString visibleRow(QList<Variant>& parameters, const QString& key) {
  // The list is replaced, not extended, and its order must follow the question marks in the
  // condition: Mandant, file name, then the shop if there is one.
  parameters = {Variant::fromInt16(loggedInMandant().number()), Variant(key)};
  QString condition = QStringLiteral(" WHERE Mandant = ? AND Filename = ?");
  if (!oConvertHelper.isEmpty(Variant(cfg.ShopID))) {
    // Rows from before the ShopID column, or recorded without a shop, belong to every shop.
    condition += QStringLiteral(" AND (ShopID = ? OR ShopID IS NULL OR ShopID = '')");
    // Appended only together with its question mark; otherwise the number of parameters would not
    // fit the statement.
    parameters.append(Variant(cfg.ShopID));
  }
  return condition;
}

// Fills the fields that new and existing rows have in common and ends with the update, so a new
// row needs its Mandant and Filename set before this call.
void writeRow(db::Recordset& rs, const QDateTime& fileDate, std::int64_t fileSize) {
  rs.setValue(QStringLiteral("ShopID"), Variant(cfg.ShopID));
  rs.setValue(QStringLiteral("Filedate"), Variant(fileDate));
  rs.setValue(QStringLiteral("Filesize"), Variant(static_cast<long long>(fileSize)));
  rs.setValue(QStringLiteral("LastUpload"), Variant(clock().now()));
  rs.update();
}

}  // namespace

QString uploadCacheKey(const QString& path) {
  // Separators are unified first so that the later steps recognise them: in the folder "/data",
  // "out\..\a.xml" becomes "/data/a.xml". An absolute path does not depend on the current folder,
  // a relative one does, so that folder must not change between check and record.
  return QDir::cleanPath(QDir::current().absoluteFilePath(text::normalizePath(path)));
}

bool gbCheckUploadCache(const QString& fileName, const QDateTime& fileDate, std::int64_t fileSize, bool record) {
  // Must come before the key is built, since an empty name would be resolved against the current
  // folder.
  if (oConvertHelper.isEmpty(Variant(fileName))) return false;
  // Key and details are built outside the try block because the catch block prints them too.
  const QString key = uploadCacheKey(fileName);
  const QString dateText = oConvertHelper.toText(Variant(fileDate));
  const QString sizeText = oConvertHelper.toText(Variant(static_cast<long long>(fileSize)));
  const QString details = QStringLiteral(", Datum:") + dateText + QStringLiteral(", Größe:") + sizeText;
  try {
    const std::int16_t mandant = loggedInMandant().number();
    QList<Variant> parameters;
    const QString sql = QStringLiteral("SELECT * FROM BrmZAMOFTPFiles") + visibleRow(parameters, key);
    // The same recordset is read and then written through addNew or update, so it is opened with a
    // dynamic cursor and optimistic locking instead of read-only.
    db::Recordset rs = mandantDatabase().openRecordset(sql, parameters, ol::kOpenDynamic, ol::kLockOptimistic);

    if (rs.isEOF()) {
      if (!record) {
        WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateieintrag '", key, "' wurde geprüft, Datei ist neu"));
        return true;
      }
      WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateieintrag-Start '", key,
                                        "' ist neu, Datei wird in Upload-Cache-Tabelle eingetragen"));
      rs.addNew();
      rs.setValue(QStringLiteral("Mandant"), Variant::fromInt16(mandant));
      rs.setValue(QStringLiteral("Filename"), Variant(key));
      writeRow(rs, fileDate, fileSize);
      WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateieintrag-Ende '", key,
                                        "' ist neu, Datei wurde in Upload-Cache-Tabelle eingetragen"));
      return true;
    }

    const bool sizeChanged = rs.value(QStringLiteral("Filesize")).toInt64() != fileSize;
    // The difference is signed: with 15:10 stored, a file of 09:00 on the same day gives -6, which
    // is not above the tolerance. Such an older file is noticed only through its size.
    const bool dateChanged =
        hourNumber(fileDate) - hourNumber(rs.value(QStringLiteral("Filedate")).toDateTime()) > kHourTolerance;
    if (!sizeChanged && !dateChanged) {
      WriteLogExtended(
          gsLogFile,
          trace("FTP (Daten-Upload), Datei '", key, "' ist mit gleichem Datum/Größe vorhanden, kein Upload") + details);
      return false;
    }
    if (!record) {
      WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateientrag-Ende '", key,
                                        "' wurde geprüft, Datei ist vorhanden aber neuer") +
                                      details);
      return true;
    }
    WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateientrag-Start '", key,
                                      "' ist vorhanden aber neuer, Datei wird aktualisiert in Upload-Cache-Tabelle") +
                                    details);
    // Also overwrites ShopID: a row that belonged to no shop now belongs to the current one, and a
    // check under a different shop setting no longer finds it.
    writeRow(rs, fileDate, fileSize);
    WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateientrag-Ende '", key,
                                      "' ist vorhanden aber neuer, Datei wurde aktualisiert in Upload-Cache-Tabelle") +
                                    details);
    return true;
  } catch (const Error& e) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: FTP-Dateiprüfung in Tabelle 'BrmZAMOFTPFiles' bei Datei '") + key +
                 QStringLiteral("' ") + details + QStringLiteral(", Fehler:") + QString::number(e.number()) + u'-' +
                 e.description(),
             false);
    return false;
  }
}

bool gbRemoveUploadCacheEntry(const QString& fileName) {
  if (oConvertHelper.isEmpty(Variant(fileName))) return true;
  const QString key = uploadCacheKey(fileName);
  try {
    // One statement of its own, committed at once: no transaction stays open across the transfer
    // that follows, while the ERP's users work in the same database.
    QList<Variant> parameters;
    const QString sql = QStringLiteral("DELETE FROM BrmZAMOFTPFiles") + visibleRow(parameters, key);
    // The count of deleted rows decides only about the trace line; zero rows is a success as well,
    // since the goal is that no row is left.
    if (mandantDatabase().execute(sql, parameters) > 0) {
      WriteLogExtended(gsLogFile, trace("FTP (Daten-Upload), Dateieintrag '", key,
                                        "' wurde vor der Übertragung aus Upload-Cache-Tabelle entfernt"));
    }
    return true;
  } catch (const Error& e) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: FTP-Dateieintrag in Tabelle 'BrmZAMOFTPFiles' bei Datei '") + key +
                 QStringLiteral("' konnte nicht entfernt werden, Fehler:") + QString::number(e.number()) + u'-' +
                 e.description(),
             false);
    return false;
  }
}

void DeleteUploadCache(const QString& shopId) {
  try {
    QString sql = QStringLiteral("DELETE FROM BrmZAMOFTPFiles WHERE Mandant = ?");
    QList<Variant> parameters{Variant::fromInt16(loggedInMandant().number())};
    if (!shopId.isEmpty()) {
      // Stricter than visibleRow: rows with an empty or NULL ShopID stay when a shop is given, and
      // go only when all shops are emptied.
      sql += QStringLiteral(" AND ShopID = ?");
      parameters.append(Variant(shopId));
    }
    mandantDatabase().execute(sql, parameters);
  } catch (const Error&) {
    // Emptying the cache only makes files count as new; a failure changes nothing else.
  }
}

}  // namespace zamo
