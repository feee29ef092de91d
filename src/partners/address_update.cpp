/*
 * Compares the customer address of the current order with its stored row and overwrites the row
 * when they differ or the order forces it. The table kAddressFields drives both steps: each entry
 * is written, and compared too if its flag says so. gbUpdateAddress opens the row, passes its
 * checks, takes a text copy of the old data, assigns and saves the columns, and only then writes
 * the user-defined fields and files the copy as a note. Both entry points turn a raised Error into
 * false.
 */
#include "partners/address_update.h"

#include <QStringList>

#include "erp/erp_notes.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/account_numbers.h"
#include "partners/address_fields.h"
#include "partners/partner_support.h"
#include "platform/officeline/mandant.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

QString addressCondition(std::int32_t addressId) {
  return mandantCondition() + QStringLiteral(" AND Adresse=") + QString::number(addressId);
}

QString userFieldFilter(std::int32_t addressId) { return QStringLiteral("Adresse=") + QString::number(addressId); }

// One "name: value" line per column of the current row, without Mandant and Timestamp.
void appendColumns(QStringList& lines, db::Recordset& rs) {
  for (int i = 0; i < rs.fields().count(); ++i) {
    const QString name = rs.field(i).name();
    const QString lower = name.toLower();
    if (lower == QLatin1String("mandant") || lower == QLatin1String("timestamp")) continue;
    lines << name + QStringLiteral(": ") + rs.value(i).toText();
  }
}

// The address and its accounts as they are stored, for the note filed before the update.
QString oldData(db::Recordset& address, std::int32_t addressId) {
  QStringList lines{QString(), QStringLiteral("ZAMO-Import/Adresse geändert/") + formatDateText(clock().now()),
                    QStringLiteral("Alte Adress-Daten:")};
  // Reads the caller's row where it stands, so this has to run before new values are assigned to
  // it.
  appendColumns(lines, address);
  db::Recordset accounts =
      mandantDatabase().openRecordset(QStringLiteral("SELECT * FROM KHKKontokorrent WHERE ") +
                                          addressCondition(addressId) + QStringLiteral(" ORDER BY Kto"),
                                      ol::kOpenKeyset, ol::kLockReadOnly);
  if (!accounts.isEOF()) lines << QString() << QStringLiteral("Kontokorrent-Daten:");
  for (; !accounts.isEOF(); accounts.moveNext()) appendColumns(lines, accounts);
  accounts.close();
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

bool gbAddressChanged(std::int32_t addressId) {
  if (addressId == 0) return false;
  try {
    db::Recordset rs = mandantDatabase().openRecordset(QStringLiteral("SELECT * FROM KHKAdressen WHERE ") +
                                                       addressCondition(addressId));
    if (rs.isEOF()) return false;
    bool changed = false;
    for (const AddressField& field : kAddressFields) {
      // A field skipped here is still written by gbUpdateAddress: a difference in it alone starts
      // no update, but any other difference carries it along.
      if (!field.compared) continue;
      if (gbFieldChanged(orderValue(QString::fromLatin1(field.element)),
                         rs.value(QString::fromLatin1(field.column)).toText())) {
        // No early exit: the remaining fields and the user-defined fields are still tested after
        // the first difference.
        changed = true;
      }
    }
    rs.close();
    if (gbUserFieldsChanged(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), userFieldFilter(addressId))) {
      changed = true;
    }
    return changed;
  } catch (const Error&) {
    return false;
  }
}

bool gbUpdateAddress(std::int32_t addressId, bool& changed) {
  try {
    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKAdressen WHERE ") + addressCondition(addressId), ol::kOpenDynamic,
        ol::kLockOptimistic);
    if (rs.isEOF()) {
      rs.close();
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: Adressdaten update, Adresse nicht gefunden, Bestell-Nr: ") + shopOrderNumber());
      return false;
    }

    // Only the value 1 asks for this check; with 2 the accounts are not counted.
    if (cfg.OLDebNoRangeProofing == 1) {
      const std::int32_t inRange = mandantDatabase().count(
          QStringLiteral("KHKKontokorrent"), addressCondition(addressId) +
                                                 QStringLiteral(" AND KtoArt='D' AND Aktiv=-1 AND Kto LIKE ") +
                                                 oConvertHelper.sqlText(gsKtoRangePrefix()) + likeEscapeClause());
      // No account in the range refuses the update just as several do: a count of 0 or 2 ends
      // here, 1 goes on.
      if (inRange != 1) {
        WriteLog(gsLogFile,
                 QStringLiteral("Adressdaten update nicht ausgeführt, mehr als 1 Debitoren-Konto gefunden und "
                                "Kontonummernprüfung aktiv (DebNoRangeProofing=1), Bestell-Nr: ") +
                     shopOrderNumber());
        rs.close();
        return false;
      }
    }

    // The change test runs also when the update is forced.
    const std::int16_t force = oConvertHelper.toInt(Variant(orderValue(QStringLiteral("ForceAddressUpdate"))));
    const bool differs = gbAddressChanged(addressId);
    // Without a difference, force 0 returns true and leaves `changed` alone, while force 1 still
    // rewrites the row and files a note.
    if (force != 1 && !differs) {
      rs.close();
      return true;
    }

    // Taken before the loop below, which assigns to the same record set; the note has to show the
    // old values.
    const QString previous = oldData(rs, addressId);
    const QString storedMatchcode = rs.value(QStringLiteral("Matchcode")).toText();
    const QString orderMatchcode = orderValue(QStringLiteral("Matchcode"));
    for (const AddressField& field : kAddressFields) {
      const QString column = QString::fromLatin1(field.column);
      const QString value =
          column == QLatin1String("Matchcode") ? orderMatchcode : orderValue(QString::fromLatin1(field.element));
      // An empty order value keeps the stored column; emptying a column takes the marker.
      if (oConvertHelper.isEmpty(value)) continue;
      const bool clear = gbIsEmptyMarker(value) && column != QLatin1String("Matchcode");
      rs[column] = Variant(clear ? QString() : value);
    }
    rs.update();
    rs.close();
    // Runs after the row is saved and closed. If it raises, the address keeps its new values,
    // `changed` is not set and the result is false.
    UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), userFieldFilter(addressId));

    changed = true;
    WriteLog(gsLogFile, QStringLiteral("Adressenupdate XML, Adresssdaten wurden aktualisiert: ") +
                            (oConvertHelper.isEmpty(orderMatchcode) ? storedMatchcode : orderMatchcode));
    // The note gets the old data as it is, the log only masked. A note that cannot be filed does
    // not alter the result, because the address is already saved.
    if (gbAddNote(QString::number(addressId), QStringLiteral("ZAMO:Adressenupdate"), previous, QString())) {
      WriteLog(gsLogFile, QStringLiteral("Adressenupdate XML, alte Adressdaten in Sammelmappe (Notizen) eingetragen"));
    } else {
      WriteLog(gsLogFile, QStringLiteral("WARNUNG: Adressenupdate XML, Eintrag der alten Adressdaten in Sammelmappe "
                                         "fehlgeschlagen: ") +
                              maskPaymentData(previous));
    }
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
