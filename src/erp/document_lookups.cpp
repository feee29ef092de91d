/*
 * Finds ERP documents and processes for the order import and reads or sets a process's fulfilled
 * mark. gnFindDocument builds its condition and its parameter list side by side, so both must grow
 * in the same order. The process functions choose their table from gbEKBeleg at the moment of the
 * call, so that flag must be set beforehand, while gnFindDocument follows its own argument.
 */
#include "erp/document_lookups.h"

#include <QList>
#include <QStringList>

#include "erp/import_state.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "platform/values/number_text.h"

namespace zamo {
namespace {

const QString kShopOrderIdField = QStringLiteral("USER_ZAMOWebCommerceID");

Variant mandantNumber() { return Variant::fromInt16(loggedInMandant().number()); }

QString processTable() { return gbEKBeleg ? QStringLiteral("KHKEKVorgaenge") : QStringLiteral("KHKVKVorgaenge"); }

// The first column of the first row as Long; 0 for no row, NULL or empty.
std::int32_t firstLong(const QString& sql, const QList<Variant>& parameters) {
  db::Recordset rs = mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, ol::kLockReadOnly);
  if (rs.isEOF()) return 0;
  // MAX gives one row holding NULL when nothing matches, so that case is settled by this
  // conversion and not by the isEOF test.
  return oConvertHelper.toLong(rs.value(0));
}

// A number part of a reference as the conversion helper reads it; a text that is no number (or
// too large) names no number rather than ending the search.
template <class Convert>
auto numberOr0(Convert convert) -> decltype(convert()) {
  try {
    return convert();
  } catch (const Error&) {
    return 0;
  }
}

struct YearAndNumber {
  std::int16_t year = 0;
  std::int32_t number = 0;
};

// "2026-00017", "202600017x" and the like: the reference as document year and number, when its
// first four characters read as this, last or next year.
YearAndNumber yearAndNumberOf(const QString& reference) {
  YearAndNumber result;
  // Year and number stay 0 on this and the next early return, which gnFindDocument takes as no
  // document number given.
  if (reference.size() < 10) return result;
  const int thisYear = todayDate().date().year();
  const double lead = leadingNumber(reference.left(4));
  if (lead != thisYear && lead != thisYear - 1 && lead != thisYear + 1) return result;
  result.year = numberOr0([&] { return oConvertHelper.toInt(Variant(reference.left(4))); });
  const QChar fifth = reference.at(4);
  // In "2026-00017" the fifth character is dropped and "00017" gives 17; in "2026120034" it is a
  // digit from 1 to 9 and stays, giving 120034. Dropping a 0 does not change the value.
  const QString rest = fifth >= u'1' && fifth <= u'9' ? reference.mid(4) : reference.mid(5);
  result.number = numberOr0([&] { return oConvertHelper.toLong(Variant(rest)); });
  return result;
}

}  // namespace

std::int32_t gnLastBelID(const QString& recipient, bool onlyOpen) {
  if (!onlyOpen) {
    return firstLong(QStringLiteral("SELECT MAX(BelID) FROM KHKVKBelege WHERE Mandant = ? AND A0Empfaenger = ?"),
                     {mandantNumber(), Variant(recipient)});
  }
  // A document linked to several processes appears several times in the join, which does not
  // affect MAX.
  return firstLong(QStringLiteral("SELECT MAX(b.BelID) FROM KHKVKBelege b "
                                  "INNER JOIN KHKVKBelegeVorgaenge bv ON bv.Mandant = b.Mandant AND bv.BelID = b.BelID "
                                  "INNER JOIN KHKVKVorgaenge v ON v.Mandant = bv.Mandant AND v.VorID = bv.VorID "
                                  "WHERE b.Mandant = ? AND b.A0Empfaenger = ? AND v.GGErfuellt = 0"),
                   {mandantNumber(), Variant(recipient)});
}

std::int32_t gnLastVorID(const QString& recipient, bool onlyOpen) {
  QString sql = QStringLiteral("SELECT MAX(VorID) FROM %1 WHERE Mandant = ? AND Empfaenger = ?").arg(processTable());
  if (onlyOpen) sql += QStringLiteral(" AND GGErfuellt = 0");
  return firstLong(sql, {mandantNumber(), Variant(recipient)});
}

std::int32_t gnFindDocument(const QString& reference, const QString& docTypes, std::int32_t& processId, bool purchase) {
  // Set first, so that a search without a hit or a raised error leaves 0 and not the caller's old
  // value.
  processId = 0;
  const QString documents = purchase ? QStringLiteral("KHKEKBelege") : QStringLiteral("KHKVKBelege");
  const QString links = purchase ? QStringLiteral("KHKEKBelegeVorgaenge") : QStringLiteral("KHKVKBelegeVorgaenge");
  QList<Variant> parameters{mandantNumber()};
  QString condition = QStringLiteral("b.Mandant = ?");

  // A missing entry, a text that is no number and an id of 0 or less all lead to the search by
  // order id below.
  const std::int32_t belId =
      numberOr0([&] { return oConvertHelper.toLong(Variant(oConvertHelper.paramValue(reference, QStringLiteral("BelID"), QString()))); });
  if (belId > 0) {
    condition += QStringLiteral(" AND b.BelID = ?");
    parameters << Variant(belId);
  } else {
    const YearAndNumber yn = yearAndNumberOf(reference);
    // The column name becomes part of the statement text, so it must come from the constants here
    // and never from the order.
    QString column = purchase ? QStringLiteral("Zessionar") : QStringLiteral("WebCommerceID");
    if (gbUserFieldExists(purchase ? QStringLiteral("EKBeleg") : QStringLiteral("VKBeleg"), kShopOrderIdField)) {
      column = kShopOrderIdField;
    }
    const db::SqlDialect dialect = mandantDatabase().connection().sqlDialect();
    // A reference may name the shop order id with its ShopID already, as the shop's own systems
    // quote it.
    QStringList shopOrderIds{cfg.ShopID + reference};
    // Without a ShopID both texts would be the same.
    if (!cfg.ShopID.isEmpty()) shopOrderIds << reference;
    QStringList matches;
    for (const QString& id : shopOrderIds) {
      // With ShopID "A-" and reference "4711" the patterns are "A-4711", "A-4711|%", "4711" and
      // "4711|%". The bar keeps "47110" from matching. Only the reference is escaped, so the added
      // percent sign still works as a wildcard.
      const QString escaped = dialect.likeEscape(id);
      matches << QStringLiteral("b.%1 LIKE ?%2 OR b.%1 LIKE ?%2").arg(column, dialect.likeEscapeClause());
      parameters << Variant(escaped) << Variant(escaped + QStringLiteral("|%"));
    }
    // The brackets are needed because AND binds tighter than OR; without them the later
    // alternatives would escape the Mandant condition.
    condition += QStringLiteral(" AND (") + matches.join(QStringLiteral(" OR "));
    if (yn.year >= 1 && yn.number >= 1) {
      condition += QStringLiteral(" OR (b.Belegjahr = ? AND b.Belegnummer = ?)");
      parameters << Variant::fromInt16(yn.year) << Variant(yn.number);
    }
    condition += u')';
    if (!docTypes.isEmpty()) {
      const QStringList codes = docTypes.split(u',');
      QStringList markers;
      for (const QString& code : codes) {
        // Each code is bound exactly as it stands between the commas, blanks included.
        markers << QStringLiteral("?");
        parameters << Variant(code);
      }
      condition += QStringLiteral(" AND b.Belegkennzeichen IN (%1)").arg(markers.join(u','));
    }
  }

  // One arg call puts in all three texts, so a percent sign in the condition cannot be taken for a
  // place marker.
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT b.BelID, v.VorID FROM %1 b WITH(ReadUncommitted) "
                     "INNER JOIN %2 v WITH(ReadUncommitted) ON v.Mandant = b.Mandant AND v.BelID = b.BelID "
                     "WHERE %3 ORDER BY b.BelID DESC")
          .arg(documents, links, condition),
      parameters, ol::kOpenStatic, ol::kLockReadOnly);
  if (rs.isEOF()) return 0;
  processId = oConvertHelper.toLong(rs.value(1));
  return oConvertHelper.toLong(rs.value(0));
}

bool gbSetGGErfuellt(std::int32_t processId, bool fulfilled) {
  try {
    // The onlyOpen lookups compare with 0, so a process set to -1 drops out of them.
    mandantDatabase().execute(QStringLiteral("UPDATE %1 SET GGErfuellt = ? WHERE Mandant = ? AND VorID = ?").arg(processTable()),
                              {Variant::fromInt16(fulfilled ? -1 : 0), mandantNumber(), Variant(processId)});
  } catch (const Error&) {
    // Ignored by contract: the import goes on with the process as it is.
  }
  return true;
}

bool gbGetGGErfuellt(std::int32_t processId) {
  try {
    // The condition is passed as text, with nothing but two integers put into it.
    const Variant value = mandantDatabase().singleValue(
        QStringLiteral("GGErfuellt"), processTable(),
        QStringLiteral("Mandant = %1 AND VorID = %2").arg(loggedInMandant().number()).arg(processId));
    return oConvertHelper.toBool(value);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
