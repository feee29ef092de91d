/*
 * Adds a sales representative to KHKVertreter from the values of the current order and, when the
 * order carries a whole address, gives it an address row and a link to it. gsCreateRepresentative
 * reads the Mandant's number format first, because both the check of a given number and the
 * drawing of a new one depend on it. The settled number then goes to the two writing steps, the
 * representative before its address, as the link row refers to the representative by that number.
 * The helpers take everything else from the logged-in Mandant and the current order, and leave
 * raised errors to the handler in gsCreateRepresentative.
 */
#include "partners/representatives.h"

#include <cstdint>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/product_number.h"
#include "foundation/run_state.h"
#include "partners/address_creation.h"
#include "partners/address_recognition.h"
#include "partners/partner_support.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr std::int32_t kRepresentativeFormatProperty = 400;
constexpr std::int16_t kRepresentativeLink = 42;

struct NumberFormat {
  QString mask;
  QString preset;  // the preset character, or empty
};

// Both parts come from one property text of the Mandant. An entry that is not there falls back to
// the empty text: without a mask the caller refuses the creation, without a preset the numbers
// consist of the number part alone.
NumberFormat representativeFormat() {
  const QString condition = mandantCondition() + QStringLiteral(" AND Eigenschaft=") +
                            QString::number(kRepresentativeFormatProperty);
  const QString properties =
      oConvertHelper.toText(firstValue(QStringLiteral("Wert"), QStringLiteral("KHKMandanten"), condition,
                                       QStringLiteral("PartnerID")));
  // Only the first preset character counts, so "VW" gives "V". The rest of the file relies on the
  // preset being at most one character long.
  return {oConvertHelper.paramValue(properties, QStringLiteral("Mask"), QString()),
          oConvertHelper.paramValue(properties, QStringLiteral("Presets"), QString()).left(1)};
}

// The highest number part in use: the numbers of the Mandant that are the preset followed by
// digits only, compared as numbers, so that "10" follows "9" and numbers of other shapes never
// derail the count. Asked for in one ordered query, not by reading every representative; the
// CASE keeps the server from converting a number that the condition leaves out. 0 when there is
// none.
std::int64_t highestNumberPart(const QString& preset) {
  // SUBSTRING counts from 1, so starting at 2 skips exactly the one preset character: "V00041"
  // gives "00041".
  const QString numberPart = preset.isEmpty() ? QStringLiteral("Vertreternummer")
                                              : QStringLiteral("SUBSTRING(Vertreternummer, 2, 10)");
  // The "_" demands at least one character after the preset, which keeps a number that is the bare
  // preset out of the count.
  const QString ofPreset = likeEscaped(preset) + QStringLiteral("_%");
  // Matches numbers with a character other than a digit somewhere after the preset. With preset
  // "V", "V12a" matches and is left out by the NOT LIKE, while "V0012" does not match and stays
  // in.
  const QString notDigits = likeEscaped(preset) + QStringLiteral("%[^0-9]%");
  // The parameters follow the order of the question marks. The digits pattern is passed twice,
  // once for the WHERE and once for the CASE that guards the conversion.
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT TOP 1 ") + numberPart + QStringLiteral(" FROM KHKVertreter WHERE ") +
          mandantCondition() + QStringLiteral(" AND Vertreternummer LIKE ?") + likeEscapeClause() +
          QStringLiteral(" AND Vertreternummer NOT LIKE ?") + likeEscapeClause() +
          QStringLiteral(" ORDER BY CASE WHEN Vertreternummer NOT LIKE ?") + likeEscapeClause() +
          QStringLiteral(" THEN CAST(") + numberPart + QStringLiteral(" AS bigint) END DESC"),
      {Variant(ofPreset), Variant(notDigits), Variant(notDigits)}, ol::kOpenStatic, ol::kLockReadOnly);
  return rs.isEOF() ? 0 : rs.value(0).toInt64();
}

// With preset "V", mask "#####" and 41 as the highest number part, the part is "42" and the result
// "V00042". With no number in use the count starts at 1.
QString nextNumber(const NumberFormat& format) {
  const QString part = QString::number(highestNumberPart(format.preset) + 1);
  // The mask's first character is never looked at: the number part has at least one digit.
  return format.preset + fillToMask(part, format.mask, 1);
}

// Compares the beginning and the length only. Preset "V" and mask "#####" ask for six characters
// beginning with "V"; with an empty preset startsWith holds for any text, so the length alone
// decides.
bool fitsFormat(const QString& number, const NumberFormat& format) {
  return number.startsWith(format.preset) && number.size() == format.mask.size() + format.preset.size();
}

// The select on the number supplies an updatable recordset with the table's columns; the new row
// reaches the database with update().
void addRepresentative(const QString& number) {
  ol::Mandant& mandant = loggedInMandant();
  db::Recordset row = mandant.database().openRecordset(
      QStringLiteral("SELECT * FROM KHKVertreter WHERE ") + mandantCondition() + QStringLiteral(" AND Vertreternummer=?"),
      {Variant(number)}, ol::kOpenDynamic, ol::kLockOptimistic);
  const QString matchcode = orderValue(QStringLiteral("RepMatchcode"));
  const bool commercialAgent = oConvertHelper.toBool(orderValue(QStringLiteral("RepIsCommercialAgent")));
  row.addNew();
  row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
  row[QStringLiteral("Vertreternummer")] = Variant(number);
  row[QStringLiteral("Matchcode")] = Variant(oConvertHelper.isEmpty(matchcode) ? number : cutText(matchcode, 50));
  row[QStringLiteral("IstProvision")] = Variant::fromInt16(0);
  row[QStringLiteral("Personalnummer")] = Variant(cutText(orderValue(QStringLiteral("RepPersNo")), 20));
  row[QStringLiteral("Kostenstelle")] = Variant(cutText(orderValue(QStringLiteral("RepCostCentre")), 20));
  row[QStringLiteral("Provisionsgruppe")] = Variant(cutText(orderValue(QStringLiteral("RepComissionGrp")), 10));
  // Yes/no columns of this table are written as 16-bit numbers, -1 for yes and 0 for no.
  row[QStringLiteral("IstHandelsvertreter")] = Variant::fromInt16(commercialAgent ? -1 : 0);
  // The tax code is looked up for commercial agents alone; for others the column is not assigned
  // at all.
  if (commercialAgent) {
    const Variant taxCode = firstValue(QStringLiteral("Lieferung"), QStringLiteral("KHKSteuerklassen"),
                                       QStringLiteral("Steuerklasse=1 AND Land='*'"), QStringLiteral("Lieferung"));
    row[QStringLiteral("Steuercode")] = Variant::fromInt16(oConvertHelper.toInt(taxCode));
  }
  row[QStringLiteral("Aufnahme")] = Variant(todayDate());
  row[QStringLiteral("Aktiv")] = Variant::fromInt16(-1);
  row.update();
  row.close();
  WriteLog(gsLogFile, QStringLiteral("Neuer Vertreter angelegt: ") + number);
}

// The representative's own address, when the order gives it whole and it is not stored yet.
void addRepresentativeAddress(const QString& number) {
  // One empty element among the four ends the step before recognition or creation is tried.
  for (const char* name : {"RepName1", "RepStreet", "RepZIPCode", "RepCity"}) {
    if (oConvertHelper.isEmpty(orderValue(QString::fromLatin1(name)))) return;
  }
  QString noAccount;
  if (CheckAddress(noAccount, false, true, false) != 0) return;
  // Emptied again so that CreateAddress starts without an account number, whatever CheckAddress
  // left in the variable.
  noAccount.clear();
  const std::int32_t addressId = CreateAddress(noAccount, false, true, false);
  // Without a valid id there is nothing to link, so the representative stays as it was saved.
  if (addressId <= 0) return;

  ol::Mandant& mandant = loggedInMandant();
  db::Recordset link = mandant.database().openRecordset(
      QStringLiteral("SELECT * FROM KHKAdressenVerweise WHERE ") + mandantCondition() +
          QStringLiteral(" AND Adresse=? AND Kategorie=? AND Verweis=?"),
      {Variant(static_cast<int>(addressId)), Variant(static_cast<int>(kRepresentativeLink)), Variant(number)},
      ol::kOpenDynamic, ol::kLockOptimistic);
  link.addNew();
  // The link ties the new address to the representative by Mandant, address id, category and
  // number; the number is stored in Verweis as text.
  link[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
  link[QStringLiteral("Adresse")] = Variant(static_cast<int>(addressId));
  link[QStringLiteral("Kategorie")] = Variant::fromInt16(kRepresentativeLink);
  link[QStringLiteral("Funktion")] = Variant(QStringLiteral("*"));
  link[QStringLiteral("Eigentuemer")] = Variant::fromInt16(-1);
  link[QStringLiteral("Verweis")] = Variant(number);
  link.update();
  // The matchcode is free text from the order, so the whole line passes through the payment data
  // mask before it is logged.
  WriteLog(gsLogFile, maskPaymentData(QStringLiteral("Neue Vertreter-Adresse angelegt für: ") +
                                      orderValue(QStringLiteral("RepMatchcode"))));
  link.close();
}

}  // namespace

QString gsCreateRepresentative(QString& number) {
  try {
    const NumberFormat format = representativeFormat();
    // Checked before the given number is looked at, so a Mandant without a mask refuses given and
    // new numbers alike.
    if (oConvertHelper.isEmpty(format.mask)) {
      WriteLog(gsLogFile,
               QStringLiteral("WARNUNG: Vertreter-Neuanlage nicht möglich, Formatierung für Verterternummer nicht "
                              "ermittelbar"));
      return QString();
    }
    if (!oConvertHelper.isEmpty(number)) {
      if (!fitsFormat(number, format)) {
        WriteLog(gsLogFile, QStringLiteral("WARNUNG: Vertreter-Neuanlage nicht möglich, Vertreternummern-Format falsch"));
        return QString();
      }
    } else {
      // Assigned to the caller's variable at once, so the caller still sees the drawn number there
      // when a later step fails and the returned text is empty.
      number = nextNumber(format);
    }
    const QString created = number;
    addRepresentative(created);
    addRepresentativeAddress(created);
    return created;
  } catch (const Error& error) {
    // An Error from reading the format, drawing the number or either writing step ends here as a
    // warning and an empty result.
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: Fehler bei Vertreter-Neuanlage, ") + QString::number(error.number()) +
                            QStringLiteral(" / ") + error.description());
    return QString();
  }
}

}  // namespace zamo
