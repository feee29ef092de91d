/*
 * Answers yes/no, code and id questions about the ERP's master data by building a small SQL filter
 * and reading one column through the Mandant's database. Questions about the current Mandant's own
 * rows mostly go through mandantLookup, which adds the Mandant filter; tables shared by the
 * Mandants go through sharedValue, which adds none. The stock place search and the group creation
 * open recordsets instead, because one needs two columns and the other writes. Nothing is kept
 * between calls, so a login is the one thing they rely on.
 */
#include "erp/master_data_lookups.h"

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Group type of the credit-card companies.
constexpr int kCardCompanyGroupType = 31;
// Price decimals that stand for "those of the Mandant's currency".
constexpr std::int16_t kCurrencyDecimals = 255;
// The cut to this width comes before the trimming, so leading blanks use up places: two blanks
// followed by "ABCDEFGHIJ" are stored as "ABCDEFGH".
constexpr int kGroupCodeWidth = 10;
constexpr int kGroupNameWidth = 50;

QString mandantFilter(std::int16_t mandant) { return QStringLiteral("Mandant=") + QString::number(mandant); }

QString sqlQuoted(const QString& text) { return oConvertHelper.sqlText(text); }

// Adds no Mandant filter. A caller that needs one puts it into the condition itself, as
// gbGroupExists does.
Variant sharedValue(const QString& column, const QString& table, const QString& condition) {
  return loggedInMandant().database().singleValue(column, table, condition);
}

// Customers and suppliers share one table, and `kind` ("D" or "K") tells them apart. An inactive
// account counts as missing.
bool accountExists(const QString& account, const QString& kind) {
  if (oConvertHelper.isEmpty(account)) return false;
  return !mandantLookup(QStringLiteral("Kto"), QStringLiteral("KHKKontokorrent"),
                        QStringLiteral("KtoArt=") + sqlQuoted(kind) + QStringLiteral(" AND Kto=") + sqlQuoted(account) +
                            QStringLiteral(" AND Aktiv=-1"))
              .isBlank();
}

// Code of the first card company whose `column` contains the text literally.
QString cardCompanyContaining(const QString& column, const QString& text) {
  // The escaping and the escape clause must come from the same dialect: the clause tells the
  // database how the escaped wildcards in the pattern are marked.
  const db::SqlDialect dialect = loggedInMandant().database().connection().sqlDialect();
  return sharedValue(QStringLiteral("Gruppe"), QStringLiteral("KHKGruppen"),
                     QStringLiteral("Typ=") + QString::number(kCardCompanyGroupType) + QStringLiteral(" AND ") +
                         column + QStringLiteral(" LIKE ") + sqlQuoted(u'%' + dialect.likeEscape(text) + u'%') +
                         dialect.likeEscapeClause())
      .toText();
}

}  // namespace

bool gbPayCondExists(const QString& condition) {
  return !sharedValue(QStringLiteral("Zahlungskond"), QStringLiteral("KHKZahlungskonditionen"),
                      QStringLiteral("Zahlungskond=") + sqlQuoted(condition))
              .isBlank();
}

// Goes from the payment condition to its collection kind and from there to the card flag. The flag
// counts as set for any value other than 0, so -1 and 1 both mean yes.
bool gbPayCondIsCreditCard(const Variant& condition) {
  const Variant collection = sharedValue(QStringLiteral("Inkassoart"), QStringLiteral("KHKZahlungskonditionen"),
                                         QStringLiteral("Zahlungskond=") + sqlQuoted(condition.toText()));
  // Without a collection kind there is no key for the second lookup, so it is not run.
  if (collection.isBlank()) return false;
  return sharedValue(QStringLiteral("Kreditkarte"), QStringLiteral("KHKInkassoarten"),
                     QStringLiteral("Inkassoart=") + sqlQuoted(collection.toText()))
             .toInt16() != 0;
}

QString gsFindCardCompany(const Variant& text) {
  const QString part = text.toText();
  // A hit in the code wins over a hit in the name, even when the name belongs to another company.
  const QString byCode = cardCompanyContaining(QStringLiteral("Gruppe"), part);
  if (!byCode.isEmpty()) return byCode;
  return cardCompanyContaining(QStringLiteral("Bezeichnung"), part);
}

bool gbRepExists(const QString& number) {
  return !mandantLookup(QStringLiteral("Vertreternummer"), QStringLiteral("KHKVertreter"),
                        QStringLiteral("Vertreternummer=") + sqlQuoted(number))
              .isBlank();
}

// No match gives an empty value and so the empty text. When several representatives share the
// matchcode, the number comes from the first row the database delivers.
QString gsRepNoByMatchcode(const QString& matchcode) {
  return mandantLookup(QStringLiteral("Vertreternummer"), QStringLiteral("KHKVertreter"),
                       QStringLiteral("Matchcode=") + sqlQuoted(matchcode))
      .toText();
}

bool gbGroupExists(const QString& code, std::int32_t type, bool shared) {
  // Shared groups are stored under Mandant 0. A login is still needed for them, because
  // sharedValue reaches the database through it.
  const std::int16_t mandant = shared ? 0 : loggedInMandant().number();
  return !sharedValue(QStringLiteral("Gruppe"), QStringLiteral("KHKGruppen"),
                      mandantFilter(mandant) + QStringLiteral(" AND Typ=") + QString::number(type) +
                          QStringLiteral(" AND Gruppe=") + sqlQuoted(code))
              .isBlank();
}

bool gbCreateGroup(const QString& code, const QString& name, std::int32_t type) {
  // The login check lies inside the try as well, so a missing login gives false here instead of
  // error 91.
  try {
    ol::Mandant& mandant = loggedInMandant();
    // The test looks for the code as it would be stored, so that a code passed uncut or with
    // blanks finds its row instead of colliding with it.
    const QString stored = code.left(kGroupCodeWidth).trimmed();
    // The recordset serves as both test and target: it is opened for writing so that addNew can
    // use it when the filter finds nothing. A row that is already there stays untouched, so a
    // different `name` does not change its Bezeichnung.
    db::Recordset rs = mandant.database().openRecordset(
        QStringLiteral("SELECT * FROM KHKGruppen WHERE ") + mandantFilter(mandant.number()) + QStringLiteral(" AND Typ=") +
            QString::number(type) + QStringLiteral(" AND Gruppe=?"),
        {Variant(stored)}, ol::kOpenDynamic, ol::kLockOptimistic);
    if (rs.isEOF()) {
      rs.addNew();
      rs[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
      rs[QStringLiteral("Typ")] = Variant(static_cast<int>(type));
      rs[QStringLiteral("Gruppe")] = Variant(stored);
      rs[QStringLiteral("Bezeichnung")] = Variant(name.left(kGroupNameWidth).trimmed());
      rs.update();
    }
    rs.close();
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool gbDebitorExists(const QString& account) { return accountExists(account, QStringLiteral("D")); }

bool gbKreditorExists(const QString& account) { return accountExists(account, QStringLiteral("K")); }

std::int32_t gnPriceListId(const QString& numberOrName) {
  std::int32_t id = 0;
  // A failing conversion is an ordinary case here, since names are allowed.
  try {
    id = Variant(numberOrName).toInt32();
  } catch (const Error&) {
    id = 0;  // not a number: a name
  }
  // "12" searches for ID 12, while "0", "-5" and "Standard" are searched as names. A list whose
  // name is itself a positive whole number is therefore not found by that name.
  const QString condition =
      id > 0 ? QStringLiteral("ID=") + QString::number(id) : QStringLiteral("Bezeichnung=") + sqlQuoted(numberOrName);
  // The ID is read back from the table even when it was given, which confirms that the current
  // Mandant has such a list.
  return mandantLookup(QStringLiteral("ID"), QStringLiteral("KHKPreislisten"), condition).toInt32();
}

// Unlike accountExists, this filters neither by kind nor by Aktiv, so inactive accounts deliver
// their price list too.
std::int32_t gnKtoPriceList(const QString& account) {
  return mandantLookup(QStringLiteral("Preisliste"), QStringLiteral("KHKKontokorrent"),
                       QStringLiteral("Kto=") + sqlQuoted(account))
      .toInt32();
}

std::int16_t gnPriceListDecimals(std::int32_t priceListId, std::int32_t period, std::int16_t defaultDecimals) {
  const std::int16_t stored = mandantLookup(QStringLiteral("DezimalstellenPreis"), QStringLiteral("KHKPreislisten"),
                                            QStringLiteral("ID=") + QString::number(priceListId))
                                  .toInt16();
  // The two special values are sorted out before the stored one is used. With a default of 2, a
  // stored 3 gives 3, a stored 0 gives 2, and 255 asks the currency of `period`. A missing list
  // reads as 0 and so takes the default.
  if (stored == kCurrencyDecimals) return static_cast<std::int16_t>(loggedInMandant().currency(period).priceDecimals());
  if (stored == 0) return defaultDecimals;
  return stored;
}

std::int32_t gnStoragePlaceId(const QString& text, QString& shortName) {
  ol::Mandant& mandant = loggedInMandant();
  const QString select = QStringLiteral("SELECT PlatzID, Kurzbezeichnung FROM KHKLagerplaetze WHERE ") +
                         mandantFilter(mandant.number()) + QStringLiteral(" AND ");
  // The order of the columns is the order of preference: Lagerkennung is tried when no
  // Kurzbezeichnung equals the text. Either way shortName is filled from the row found, not from
  // the text passed in.
  for (const QString& column : {QStringLiteral("Kurzbezeichnung"), QStringLiteral("Lagerkennung")}) {
    db::Recordset rs = mandant.database().openRecordset(select + column + QStringLiteral("=?"), {Variant(text)},
                                                        ol::kOpenStatic, ol::kLockReadOnly);
    if (!rs.isEOF()) {
      shortName = rs.value(QStringLiteral("Kurzbezeichnung")).toText();
      return rs.value(QStringLiteral("PlatzID")).toInt32();
    }
  }
  // Cleared so that the caller does not go on with a name from an earlier search.
  shortName.clear();
  return 0;
}

// The empty code is answered before the login is touched, so it gives false even while not logged
// in.
bool gbCostCentreExists(const QString& code) {
  if (oConvertHelper.isEmpty(code)) return false;
  return !mandantLookup(QStringLiteral("KstStelle"), QStringLiteral("KHKKostenstellen"),
                        QStringLiteral("KstStelle=") + sqlQuoted(code))
              .toText()
              .isEmpty();
}

// Searches KHKSachkonten, not the KHKKontokorrent table of the customer and supplier accounts.
bool gbGLAccountExists(const QString& account) {
  if (oConvertHelper.isEmpty(account)) return false;
  return !mandantLookup(QStringLiteral("SaKto"), QStringLiteral("KHKSachkonten"),
                        QStringLiteral("SaKto=") + sqlQuoted(account))
              .toText()
              .isEmpty();
}

}  // namespace zamo
