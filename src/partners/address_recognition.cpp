#include "partners/address_recognition.h"

#include <QStringList>

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/account_numbers.h"
#include "partners/partner_support.h"
#include "platform/text/letter_case.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

const QString kAddresses = QStringLiteral("KHKAdressen");

enum class Match { Pattern, StreetPattern, UpperCase, LowerCase, Exact };

// The columns a rule may name, in the order their conditions are added.
struct RuleColumn {
  const char* column;
  const char* element;  // base name, read under the kind's prefix unless mainOnly
  Match match;
  bool mainOnly;  // EMail and Referenz: main address only, read without prefix
};

constexpr RuleColumn kRuleColumns[] = {
    {"Matchcode", "Matchcode", Match::Pattern, false},
    {"Name1", "Name1", Match::Pattern, false},
    {"Name2", "Name2", Match::Pattern, false},
    {"LieferZusatz", "Name3", Match::Pattern, false},
    {"LieferStrasse", "Street", Match::StreetPattern, false},
    {"LieferLand", "Country", Match::UpperCase, false},
    {"LieferPLZ", "ZIPCode", Match::Exact, false},
    {"LieferOrt", "City", Match::Pattern, false},
    {"EMail", "EMail", Match::LowerCase, true},
    {"Referenz", "AddrRefNo", Match::Exact, true},
};

QString quoted(const QString& text) { return oConvertHelper.sqlText(text); }

QString likeCondition(const QString& column, const QString& value, bool streetWords) {
  return QStringLiteral("LOWER(") + column + QStringLiteral(") LIKE ") + quoted(gsLikePattern(value, streetWords)) +
         likeEscapeClause();
}

QString matchCondition(const RuleColumn& rule, const QString& value) {
  const QString column = QString::fromLatin1(rule.column);
  switch (rule.match) {
    case Match::Pattern:
      return likeCondition(column, value, false);
    case Match::StreetPattern:
      return likeCondition(column, value, true);
    case Match::UpperCase:
      return QStringLiteral("UPPER(") + column + QStringLiteral(")=") + quoted(text::upperEachCharacter(value));
    case Match::LowerCase:
      return QStringLiteral("LOWER(") + column + QStringLiteral(")=") + quoted(text::lowerEachCharacter(value));
    case Match::Exact:
      break;
  }
  return column + u'=' + quoted(value);
}

class Recognition {
 public:
  Recognition(AddressKind kind, const QString& accountNumber)
      : m_kind(kind), m_prefix(addressPrefix(kind)), m_accountNumber(accountNumber) {}

  QString element(const char* baseName) const { return orderValue(m_prefix + QString::fromLatin1(baseName)); }

  // The default rule: name, street, postcode and city, with no not-empty conditions.
  std::int32_t searchByDefault() const {
    const QString condition =
        mandantCondition() + QStringLiteral(" AND ") + likeCondition(QStringLiteral("Name1"), element("Name1"), false) +
        QStringLiteral(" AND ") + likeCondition(QStringLiteral("LieferStrasse"), element("Street"), true) +
        QStringLiteral(" AND LieferPLZ=") + quoted(element("ZIPCode")) + QStringLiteral(" AND ") +
        likeCondition(QStringLiteral("LieferOrt"), element("City"), false) + QStringLiteral(" AND Aktiv=-1") +
        restrictions();
    return search(condition);
  }

  // Rule `number` (1 to 3) with its column list; 0 when it names no column valid for the kind.
  std::int32_t searchByRule(const QString& rule, int number) const {
    const QString suffix = number > 1 ? QString::number(number) : QString();
    const QString label =
        number > 1 ? QStringLiteral("Adress-Suche ") + suffix + u' ' : QStringLiteral("Adress-Suche ");
    QStringList conditions;
    for (const RuleColumn& column : kRuleColumns) {
      const QString name = QString::fromLatin1(column.column);
      if (!rule.contains(name) || (column.mainOnly && m_kind != AddressKind::Main)) continue;
      const QString value = column.mainOnly ? orderValue(QString::fromLatin1(column.element)) : element(column.element);
      conditions << matchCondition(column, value) << name + QStringLiteral(" IS NOT NULL")
                 << name + QStringLiteral("<>''");
    }
    if (conditions.isEmpty()) {
      // Without a column the rule would take any address of the Mandant.
      WriteLogExtended(gsLogFile, QStringLiteral("Adress-Suche AddressRecognition") + suffix +
                                      QStringLiteral(" nennt keine gültige Spalte, keine Suche: ") + rule);
      return 0;
    }
    const QString condition = mandantCondition() + QStringLiteral(" AND Aktiv=-1 AND ") +
                              conditions.join(QStringLiteral(" AND ")) + restrictions();
    WriteLogExtended(gsLogFile, QStringLiteral("Adress-Suche AddressRecognition") + suffix +
                                    QStringLiteral(" Suchbedingung: ") + condition);
    const std::int32_t id = search(condition);
    WriteLogExtended(gsLogFile, label + QStringLiteral("gefundene AdressenID: ") + QString::number(id));
    // The link to the account is part of the search condition, so that an address linked to
    // another account never hides the one linked to this account.
    if (m_kind == AddressKind::Delivery && id > 0) {
      WriteLogExtended(gsLogFile, label + QStringLiteral("Lieferadresse prüfen"));
    }
    return id;
  }

  // The account of a recognised main address; empty when it has none that qualifies.
  QString accountOf(std::int32_t id, bool supplier) const {
    QString condition = mandantCondition() +
                        (supplier ? QStringLiteral(" AND KtoArt='K'") : QStringLiteral(" AND KtoArt='D'")) +
                        QStringLiteral(" AND Adresse=") + QString::number(id) + QStringLiteral(" AND Aktiv=-1");
    if (!supplier && cfg.OLDebNoRangeProofing > 0) {
      condition += QStringLiteral(" AND Kto LIKE ") + quoted(gsKtoRangePrefix()) + likeEscapeClause();
    }
    const QString kind = supplier ? QStringLiteral("Kontonummer Kreditor") : QStringLiteral("Kontonummer");
    WriteLogExtended(gsLogFile, QStringLiteral("Adress-Suche %1 ermitteln, Suchbedingung: ").arg(kind) + condition);
    const QString account =
        firstValue(QStringLiteral("Kto"), QStringLiteral("KHKKontokorrent"), condition, QStringLiteral("+Kto")).toText();
    if (!account.isEmpty())
      WriteLogExtended(gsLogFile, QStringLiteral("Adress-Suche %1 gefunden: ").arg(kind) + account);
    return account;
  }

 private:
  // What every search adds: never a template account's address; a delivery address only when it
  // is linked to the account.
  QString restrictions() const {
    QString text = QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM KHKKontokorrent k WHERE k.Mandant=KHKAdressen.Mandant "
        "AND k.Adresse=KHKAdressen.Adresse AND k.KtoTyp=2)");
    if (m_kind == AddressKind::Delivery) {
      const QString link =
          m_accountNumber.isEmpty() ? QStringLiteral("%") : likeEscaped(m_accountNumber) + QStringLiteral(".%");
      text += QStringLiteral(
                  " AND EXISTS (SELECT 1 FROM KHKAdressenVerweise v WHERE v.Mandant=KHKAdressen.Mandant "
                  "AND v.Adresse=KHKAdressen.Adresse AND v.Kategorie=41 AND v.Verweis LIKE ") +
              quoted(link) + likeEscapeClause() + u')';
    }
    return text;
  }

  // The lowest id among the matches. "+Adresse" sorts the same, but keeps the planner from
  // walking every address of the Mandant in id order to stop at the first match: the indexes of
  // the compared columns find the few matches, which are then sorted. So "+Kto" for the account.
  static std::int32_t search(const QString& condition) {
    return firstValue(QStringLiteral("Adresse"), kAddresses, condition, QStringLiteral("+Adresse")).toInt32();
  }

  AddressKind m_kind;
  QString m_prefix;
  QString m_accountNumber;
};

}  // namespace

QString addressPrefix(AddressKind kind) {
  switch (kind) {
    case AddressKind::Delivery:
      return QStringLiteral("DA");
    case AddressKind::Representative:
      return QStringLiteral("Rep");
    case AddressKind::Main:
      break;
  }
  return QString();
}

AddressKind addressKindOf(bool delivery, bool representative) {
  if (delivery) return AddressKind::Delivery;
  return representative ? AddressKind::Representative : AddressKind::Main;
}

std::int32_t CheckAddress(QString& accountNumber, bool delivery, bool representative, bool supplier) {
  const AddressKind kind = addressKindOf(delivery, representative);
  const QString what = kind == AddressKind::Delivery         ? QStringLiteral("für Lieferadresse ")
                       : kind == AddressKind::Representative ? QStringLiteral("für Vertreteradresse ")
                                                             : QString();
  WriteLogExtended(gsLogFile, QStringLiteral("Adress-Suche ") + what + QStringLiteral("nach AddressRecognition (Kto=") +
                                  accountNumber + u')');
  try {
    const QString rule1 = cfg.AddressRecognition;
    if (kind == AddressKind::Main && (rule1 == QLatin1String("0") || rule1.toUpper() == QLatin1String("NO"))) {
      WriteLogExtended(gsLogFile, QStringLiteral("Adress-Suche Keine AddressRecognition (ausgeschaltet)"));
      return 0;
    }
    const Recognition recognition(kind, accountNumber);
    std::int32_t id = 0;
    if (rule1.isEmpty()) {
      id = recognition.searchByDefault();
    } else {
      id = recognition.searchByRule(rule1, 1);
      if (id == 0 && !cfg.AddressRecognition2.isEmpty()) id = recognition.searchByRule(cfg.AddressRecognition2, 2);
      if (id == 0 && !cfg.AddressRecognition3.isEmpty()) id = recognition.searchByRule(cfg.AddressRecognition3, 3);
    }
    if (id == 0 || kind != AddressKind::Main) return id;

    const QString account = recognition.accountOf(id, supplier);
    if (!account.isEmpty()) accountNumber = account;
    return id;
  } catch (const Error& error) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Adresserkennung (CheckAddress), ") + QString::number(error.number()) +
                            u'-' + error.description());
    return 0;
  }
}

QString gsLikePattern(const QString& value, bool streetWords) {
  // Lowered as the column is, so that the pattern has a character for each of the column's.
  QString pattern = likeEscaped(text::lowerEachCharacter(value));
  for (const QChar c : {u' ', u',', u'.', u'-', u'/', u'\'', u'&'}) pattern.replace(c, u'%');
  if (streetWords) {
    for (const char* word : {"strasse", "straße", "str"}) pattern.replace(QString::fromUtf8(word), QStringLiteral("%"));
  }
  return pattern;
}

}  // namespace zamo
