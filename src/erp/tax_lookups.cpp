/*
 * Answers tax questions for the logged-in Mandant with small SQL lookups in the ERP's tables. For
 * an order line the path runs from article and destination to a tax class and a country key, from
 * these to a stored tax code, and from that code to the one valid on the wanted date.
 * SteuercodeArtikel and SteuercodeZuschlag choose the key in different ways, then both leave code
 * and date to SteuercodeGueltig. Nothing is cached here, so the functions share only the login,
 * the settings and the clock.
 */
#include "erp/tax_lookups.h"

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "erp/ol_login.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {


// Callers append further conditions that begin with " AND ", so this part has to come first. The
// tax code, tax class and taxation kind tables are queried without it.
QString mandantFilter(const ol::Mandant& mandant) { return QStringLiteral("Mandant=") + QString::number(mandant.number()); }

QString number(int value) { return QString::number(value); }

// The conditions put no quote marks around values themselves, so text joined to one has to pass
// through here.
QString quoted(const QString& text) { return oConvertHelper.sqlText(text); }

// The ERP keeps Greece as "EL" in its tax tables; orders say "GR".
QString greeceAsEL(const QString& country) { return country == QLatin1String("GR") ? QStringLiteral("EL") : country; }

// Two country codes name the same country; "GR" and "EL" are both Greece, so a Greek Mandant's
// own country is recognised in either spelling.
bool sameCountry(const QString& a, const QString& b) { return greeceAsEL(a) == greeceAsEL(b); }

QString todayText() { return clock().now().date().toString(QStringLiteral("dd.MM.yyyy")); }

// Whether the current Mandant has exceeded the delivery threshold of an EU country.
bool thresholdExceeded(const QString& country) {
  // The country must already be spelled "EL" for Greece, because no mapping happens here; both
  // callers see to that first.
  ol::Mandant& mandant = loggedInMandant();
  return mandant.database()
      .singleValue(QStringLiteral("Ueberschreitung"), QStringLiteral("KHKLieferschwellen"),
                   mandantFilter(mandant) + QStringLiteral(" AND Land=") + quoted(country))
      .toBool();
}

// Whether `date` lies before `limit`; a missing limit is no limit.
bool before(const QDateTime& date, const Variant& limit) { return !limit.isBlank() && date < limit.toDateTime(); }

// Reads the caller's date text only when a rule needs it, so that a code without validity rules
// is found whatever the date says.
class LazyDate {
 public:
  explicit LazyDate(const QString& text) : m_text(text) {}
  const QDateTime& value() {
    // The converted date is kept, so several rules can ask for it at the cost of one conversion.
    // An unreadable text raises here, in the middle of a rule, and SteuercodeGueltig turns that
    // into 0.
    if (!m_value.isValid()) m_value = oDateHelper.toDate(Variant(m_text));
    return m_value;
  }

 private:
  // Only a reference is held, so the caller's text must outlive this object.
  const QString& m_text;
  QDateTime m_value;
};

// Follows one replacement step, never a chain. Say code 7 replaces 3 from 1 July, and 3 is flagged
// for reuse from 1 January: 30 June gives 3, 1 July gives 7, and 1 January gives 3 again.
std::int16_t validCodeWithUpdate(ol::OLDatabase& db, std::int16_t code, LazyDate& date) {
  db::Recordset current = db.openRecordset(
      QStringLiteral("SELECT Steuercode, AltBuchenAuf, GueltigAb FROM KHKSteuertabelle WHERE Steuercode=") + number(code));
  // An unknown code comes back unchanged, so the 0 of a class without a row stays 0 when the table
  // has no code 0.
  if (current.isEOF()) return code;
  const Variant replaced = current.value(QStringLiteral("AltBuchenAuf"));
  // A replaced code of 0 or below names no code; the code itself stays, as without the update.
  if (replaced.isBlank() || replaced.toInt16() < 1) return code;
  const std::int16_t older = replaced.toInt16();
  // The comparison is strict, so the new code already applies at the moment of GueltigAb itself.
  if (before(date.value(), current.value(QStringLiteral("GueltigAb")))) return older;

  db::Recordset previous = db.openRecordset(
      QStringLiteral("SELECT Steuercode, AltBuchenAuf, GueltigAb, ErneutVerwenden, ErneutGueltigAb FROM KHKSteuertabelle "
                     "WHERE Steuercode=") +
      number(older));
  if (previous.isEOF()) return code;
  const Variant againFrom = previous.value(QStringLiteral("ErneutGueltigAb"));
  // The blank test must precede the comparison: a flagged code without a start date is not reused.
  // The start itself counts as reuse, hence >=.
  if (previous.value(QStringLiteral("ErneutVerwenden")).toBool() && !againFrom.isBlank() &&
      date.value() >= againFrom.toDateTime()) {
    return older;
  }
  return code;
}

std::int16_t validCodeWithoutUpdate(ol::OLDatabase& db, std::int16_t code, LazyDate& date) {
  // The query does the date test: a value comes back only if the code starts after the date. Blank
  // therefore covers a code already valid, one with no GueltigAb, one that replaces nothing and a
  // missing one, and all keep the code. The date is part of the SQL, so it is converted on every
  // call.
  const Variant replaced =
      db.singleValue(QStringLiteral("AltBuchenAuf"), QStringLiteral("KHKSteuertabelle"),
                     QStringLiteral("Steuercode=") + number(code) + QStringLiteral(" AND GueltigAb>") +
                         oDateHelper.sqlDate(date.value(), db.connection().dialect()));
  if (replaced.isBlank()) return code;
  const std::int16_t older = replaced.toInt16();
  return older < 1 ? code : older;
}

void logFailure(const QString& operation, const Error& e) {
  WriteLog(gsLogFile,
           QStringLiteral("FEHLER: ") + operation + QStringLiteral(" (") + number(e.number()) + u'/' + e.description(),
           false);
}

}  // namespace

QString gsMandantCountry() {
  try {
    ol::Mandant& mandant = loggedInMandant();
    // The link row leads to an address number, and that address holds the country.
    const std::int32_t address =
        mandant.database()
            .singleValue(QStringLiteral("Adresse"), QStringLiteral("KHKAdressenverweise"),
                         mandantFilter(mandant) + QStringLiteral(" AND Kategorie=1 AND Verweis='Mandant'"))
            .toInt32();
    return mandant.database()
        .singleValue(QStringLiteral("LieferLand"), QStringLiteral("KHKAdressen"),
                     mandantFilter(mandant) + QStringLiteral(" AND Adresse=") + number(address))
        .toText();
  } catch (const Error&) {
    return QString();
  }
}

bool gbIsEUCountry(QString& country) {
  // The rewrite reaches the caller on purpose: SteuercodeArtikel goes on to use the same variable
  // for the threshold and as the key.
  country = greeceAsEL(country);
  if (country.isEmpty()) return false;
  ol::Mandant& mandant = loggedInMandant();
  // Selecting the column that is also filtered on makes this a test for the row's existence;
  // whether the threshold is exceeded plays no part.
  return !mandant.database()
              .singleValue(QStringLiteral("Land"), QStringLiteral("KHKLieferschwellen"),
                           mandantFilter(mandant) + QStringLiteral(" AND Land=") + quoted(country))
              .isBlank();
}

std::int16_t SteuerklasseArtikel(const QString& article) {
  ol::Mandant& mandant = loggedInMandant();
  return mandant.database()
      .singleValue(QStringLiteral("Steuerklasse"), QStringLiteral("KHKArtikel"),
                   mandantFilter(mandant) + QStringLiteral(" AND Artikelnummer=") + quoted(article))
      .toInt16();
}

bool gbTaxUpdate2021() {
  try {
    // Only the column's existence matters. The statement succeeds even if no row matches, and a
    // database without the column rejects it. Any other zamo::Error, such as a missing login, also
    // counts as "not present".
    db::Recordset probe = loggedInMandant().database().openRecordset(
        QStringLiteral("SELECT ErneutVerwenden FROM KHKSteuertabelle WHERE Steuercode=0 OR Steuercode=1 OR Steuercode=101"));
    probe.close();
  } catch (const Error&) {
    WriteLogExtended(gsLogFile,
                     QStringLiteral("Prüfung Version Umsatzsteuer 2021 Update: Nicht vorhanden (nur für 7.1/8.1/9.0 möglich)"));
    return false;
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Prüfung Version Umsatzsteuer 2021 Update: Vorhanden (nur für 7.1/8.1/9.0)"));
  return true;
}

std::int16_t SteuercodeGueltig(std::int16_t taxClass, QString& countryKey, const QString& date) {
  try {
    countryKey = greeceAsEL(countryKey);
    ol::OLDatabase& db = loggedInMandant().database();
    const std::int16_t code = db.singleValue(QStringLiteral("Lieferung"), QStringLiteral("KHKSteuerklassen"),
                                             QStringLiteral("Steuerklasse=") + number(taxClass) +
                                                 QStringLiteral(" AND Land=") + quoted(countryKey))
                                  .toInt16();
    LazyDate validOn(date);
    return gbTaxUpdate2021() ? validCodeWithUpdate(db, code, validOn) : validCodeWithoutUpdate(db, code, validOn);
  } catch (const Error& e) {
    logFailure(QStringLiteral("SteuercodeGueltig"), e);
    // A class without a row can give 0 too; the log line tells the two cases apart.
    return 0;
  }
}

std::int16_t SteuercodeArtikel(const QString& article, QString& country, const QString& vatId, std::int16_t& taxClass,
                               QString& date) {
  // Class and date are filled in before any decision, so the caller has both even when the result
  // is 0.
  taxClass = SteuerklasseArtikel(article);
  if (date.isEmpty()) date = todayText();

  QString key;
  // The home country must be tested before the EU check, or one with a threshold row would be
  // given an EU key.
  if (country.isEmpty() || sameCountry(country, gsMandantCountry())) {
    key = QStringLiteral("*");
  } else if (gbIsEUCountry(country)) {
    // For a Mandant in "DE" and the country "GR", a VAT id gives "*E" without asking for the
    // threshold. Without an id the key is "EL" once the threshold is exceeded, and "*O" before
    // that.
    if (!vatId.isEmpty()) {
      key = QStringLiteral("*E");
    } else if (thresholdExceeded(country)) {
      return SteuercodeGueltig(taxClass, country, date);
    } else {
      key = QStringLiteral("*O");
    }
  } else if (gnOtherTemplateTaxation() != 0) {
    key = QStringLiteral("*X");
  } else {
    return 0;
  }
  return SteuercodeGueltig(taxClass, key, date);
}

std::int16_t SteuercodeZuschlag(std::int16_t taxationType, const QString& article, const QString& country,
                                std::int16_t& taxClass, QString& date) {
  try {
    taxClass = SteuerklasseArtikel(article);
    QString key = loggedInMandant()
                      .database()
                      .singleValue(QStringLiteral("Kurzbezeichnung"), QStringLiteral("KHKBesteuerungsarten"),
                                   QStringLiteral("Nummer=") + number(taxationType))
                      .toText();
    // Only "*O" depends on the destination; any other short name is used as the key as it stands.
    if (key == QLatin1String("*O")) {
      const QString destination = greeceAsEL(country);
      // With the property at -1 the threshold is not queried at all.
      if (gsMandantProperty(121).toInt16() == -1 || thresholdExceeded(destination)) key = destination;
    }
    if (date.isEmpty()) date = todayText();
    // SteuercodeGueltig catches its own failures, so the handler below serves the lookups before
    // this call.
    return SteuercodeGueltig(taxClass, key, date);
  } catch (const Error& e) {
    logFailure(QStringLiteral("SteuercodeZuschlag"), e);
    return 0;
  }
}

double gnTaxRate(std::int16_t code) {
  try {
    ol::OLDatabase& db = loggedInMandant().database();
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Steuersatz, GueltigAb, AltBuchenAuf FROM KHKSteuertabelle WHERE Steuercode=") + number(code));
    if (rs.isEOF()) return 0;
    const double rate = rs.value(QStringLiteral("Steuersatz")).toDouble();
    // The clock decides here, not an order date. If code 7 at 19 percent replaces 3 at 16 percent
    // from 1 January, December gives 16 and January 19. The reuse rule of validCodeWithUpdate is
    // not applied.
    if (!before(clock().now(), rs.value(QStringLiteral("GueltigAb")))) return rate;
    const std::int32_t replaced = rs.value(QStringLiteral("AltBuchenAuf")).toInt32();
    if (replaced <= 0) return rate;
    return db.singleValue(QStringLiteral("Steuersatz"), QStringLiteral("KHKSteuertabelle"),
                          QStringLiteral("Steuercode=") + number(replaced))
        .toDouble();
  } catch (const Error&) {
    return 0;
  }
}

bool gbKtoPriceIsGross(const QString& account) {
  ol::Mandant& mandant = loggedInMandant();
  return mandant.database()
             .singleValue(QStringLiteral("Preiskennzeichen"), QStringLiteral("KHKKontokorrent"),
                          mandantFilter(mandant) + QStringLiteral(" AND Kto=") + quoted(account))
             .toInt16() == -1;
}

std::int16_t gnOtherTemplateTaxation() {
  // Returns before the login is touched. SteuercodeArtikel reads 0 as "no tax code" for such
  // countries.
  if (cfg.OLTemplateDebNoOther.isEmpty()) return 0;
  try {
    ol::Mandant& mandant = loggedInMandant();
    return mandant.database()
        .singleValue(QStringLiteral("Besteuerung"), QStringLiteral("KHKKontokorrent"),
                     mandantFilter(mandant) + QStringLiteral(" AND KtoArt='D' AND KtoTyp=2 AND Kto=") +
                         quoted(cfg.OLTemplateDebNoOther))
        .toInt16();
  } catch (const Error&) {
    return 0;
  }
}

std::int16_t gnTaxationByCountry(const QString& country, const QString& vatId, std::int16_t reference) {
  // Works on a copy because gbIsEUCountry writes to its argument.
  QString destination = greeceAsEL(country);
  if (destination.isEmpty() || sameCountry(destination, gsMandantCountry())) return 1;
  if (gbIsEUCountry(destination)) return vatId.isEmpty() ? 3 : 2;
  // The reference matters only here, after home and EU countries are settled: 5 stays 5, while 2
  // becomes 0.
  return reference == 5 ? 5 : 0;
}

QString gsTaxationName(std::int16_t value) {
  // Answered without a query, so this value needs no login.
  if (value == 0) return QStringLiteral("Steuerfrei");
  return loggedInMandant()
      .database()
      .singleValue(QStringLiteral("Bezeichnung"), QStringLiteral("KHKBesteuerungsarten"),
                   QStringLiteral("Nummer=") + number(value))
      .toText();
}

}  // namespace zamo
