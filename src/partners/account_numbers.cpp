#include "partners/account_numbers.h"

#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/partner_support.h"
#include "partners/template_accounts.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

struct RangeStart {
  QString setting;  // the key it was taken from, for messages
  QString value;
};

RangeStart rangeStartOf(bool creditor) {
  const CountryClass countryClass = countryClassOf(orderValue(QStringLiteral("Country")));
  const QString kind = creditor ? QStringLiteral("Kred") : QStringLiteral("Deb");
  const QString& base = creditor ? cfg.OLFirstKredNo : cfg.OLFirstDebNo;
  const QString& eu = creditor ? cfg.OLFirstKredNoEU : cfg.OLFirstDebNoEU;
  const QString& other = creditor ? cfg.OLFirstKredNoOther : cfg.OLFirstDebNoOther;
  const QString& value = settingForClass(countryClass, base, eu, other);
  QString setting = QStringLiteral("OLFirst") + kind + QStringLiteral("No");
  if (&value == &eu) setting += QStringLiteral("EU");
  if (&value == &other) setting += QStringLiteral("Other");
  return {setting, value};
}

bool startsWithDigit(const QString& text) { return !text.isEmpty() && text.front() >= u'0' && text.front() <= u'9'; }

// The fixed part of new numbers in a range: what stands before a final "*", else the first two
// characters of a start that begins with a letter, else its first digit.
QString numberPrefix(const QString& start) {
  if (start.endsWith(u'*')) return start.chopped(1);
  return startsWithDigit(start) ? start.left(1) : start.left(2);
}

// The fixed part that shop numbers are tested against: two characters only after a capital "D".
QString rangePrefix(const QString& start) {
  if (start.endsWith(u'*')) return start.chopped(1);
  return start.startsWith(u'D') ? start.left(2) : start.left(1);
}

// The number after `number`: a first character that is no digit stays and the digits behind it
// count up with their width kept; an all-digit number counts up with its width kept. Sums of
// long numbers are computed in double precision. A text that is no number raises.
QString followingNumber(const QString& number) {
  const bool letter = !startsWithDigit(number);
  const QString digits = letter ? number.mid(1) : number;
  const bool longNumber = number.size() >= (letter ? 11 : 10);
  const QString sum = longNumber ? QString::number(Variant(digits).toDouble() + 1, 'f', 0)
                                 : QString::number(static_cast<qint64>(Variant(digits).toInt32()) + 1);
  const QString padded = sum.rightJustified(digits.size(), u'0');
  return letter ? number.left(1) + padded : padded;
}

// Whether an account of the Mandant (either kind) holds the number, letter case ignored: a seek
// on the unique account index for the number as it is written in capitals and in small letters
// (the index folds the letters of ASCII only).
bool numberHeld(const QString& number) {
  const QString upper = number.toUpper();
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Kto FROM KHKKontokorrent WHERE ") + mandantCondition() + QStringLiteral(" AND Kto IN (?, ?)"),
      {Variant(upper), Variant(number.toLower())}, ol::kOpenStatic, ol::kLockReadOnly);
  for (; !rs.isEOF(); rs.moveNext()) {
    if (rs.value(0).toText().toUpper() == upper) return true;
  }
  return false;
}

}  // namespace

QString gsNextKtoNo(bool creditor) {
  try {
    const RangeStart start = rangeStartOf(creditor);
    const qsizetype templateLength = (creditor ? cfg.OLTemplateKredNo : cfg.OLTemplateDebNo).size();
    const QString prefix = start.value.isEmpty() ? QString() : numberPrefix(start.value);

    // The highest number by one ordered seek on the account index, backwards from the range's end.
    QString sql = QStringLiteral("SELECT TOP 1 Kto As MaxKto FROM KHKKontokorrent WHERE ") + mandantCondition() +
                  (creditor ? QStringLiteral(" AND KtoArt='K'") : QStringLiteral(" AND KtoArt='D'"));
    QList<Variant> parameters;
    if (!start.value.isEmpty()) {
      sql += QStringLiteral(" AND Kto LIKE ?") + likeEscapeClause();
      parameters.append(Variant(likeEscaped(prefix) + u'%'));
    }
    if (!start.value.isEmpty() || templateLength >= 5)
      sql += QStringLiteral(" AND Len(Kto)=") + QString::number(templateLength);
    sql += QStringLiteral(" ORDER BY Kto DESC");
    db::Recordset rs = mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, ol::kLockReadOnly);
    const QString highest = rs.isEOF() ? QString() : rs.value(QStringLiteral("MaxKto")).toText();
    rs.close();

    QString next;
    QString countedFrom;
    if (highest.isEmpty()) {
      if (start.value.isEmpty()) return QString();
      next = prefix.size() < templateLength ? prefix.leftJustified(templateLength, u'0') : prefix;
    } else {
      if (start.value.isEmpty() && startsWithDigit(highest)) return QString();
      countedFrom = highest;
      next = followingNumber(highest);
    }

    // A number an account holds already, of either kind, is never handed out: count on past it.
    const qsizetype width = countedFrom.isEmpty() ? next.size() : countedFrom.size();
    while (true) {
      if (!countedFrom.isEmpty() && (next.size() != width || !next.startsWith(prefix, Qt::CaseInsensitive))) {
        WriteLog(gsLogFile, QStringLiteral("FEHLER: Nächste %1-Kontonummer (%2) liegt außerhalb des Nummernkreises "
                                           "(%3=%4), bitte Nummernkreis prüfen")
                                .arg(creditor ? QStringLiteral("Kreditoren") : QStringLiteral("Debitoren"), next,
                                     start.setting, start.value));
        return QString();
      }
      if (!numberHeld(next)) return next;
      countedFrom = next;
      next = followingNumber(next);
    }
  } catch (const Error& error) {
    WriteLogExtended(gsLogFile, QStringLiteral("Fehler Ermittlung neue Kunden-/Lieferanten-Nummer: ") +
                                    QString::number(error.number()) + u'/' + error.description());
    return QString();
  }
}

bool gbDebNoInRange(const QString& customerNumber) {
  if (customerNumber.isEmpty()) return true;
  const QString start = rangeStartOf(false).value;
  if (start.isEmpty()) return true;
  const QString prefix = rangePrefix(start);
  return customerNumber.left(prefix.size()) == prefix;
}

QString gsKtoRangePrefix() {
  const QString start = rangeStartOf(false).value;
  if (start.isEmpty()) return QStringLiteral("%");
  return likeEscaped(rangePrefix(start)) + u'%';
}

}  // namespace zamo
