/*
 * Turns a request's parameters into an article key and answers with a stock figure or a sales
 * price as text. Stock is read from KHKArtikelVarianten, by a plain lookup or by a query that adds
 * due movements. The price comes from a sales document filled in order: head, document type,
 * account, one article position, then the price calculation. Failures the code detects itself come
 * back as reply texts with a common prefix, not as raised errors.
 */
#include "shell/http/requester_queries.h"

#include <memory>

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/document_type.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "shell/http/http_request.h"

namespace zamo::http {
namespace {

const QString kErrorStart = QStringLiteral("ERROR: ZAMO HTTP-Requester - ");

QString param(const QString& region, const char* name) { return GetQueryParam(region, QString::fromLatin1(name)); }

// The condition of one variant row (behind "Mandant=<n> AND ").
QString variantCondition(const ArticleKey& key) {
  return QStringLiteral("Artikelnummer=") + oConvertHelper.sqlText(key.articleNumber) +
         QStringLiteral(" AND AuspraegungID=") + QString::number(key.variant);
}

QString dispoStock(const ArticleKey& key) {
  ol::Mandant& mandant = loggedInMandant();
  // The inner Sum has no GROUP BY, so it yields one row even without matching entries; its value
  // is then NULL, and IsNull makes it 0 so that the addition keeps the stock. With a stock of 10
  // and due quantities of -3 and 5 the result is 12; entries with a Liefertermin after now do not
  // count.
  const QString sql =
      QStringLiteral("SELECT (KHKArtikelVarianten.Lagerbestand + (IsNull((Select TOP 1 Sum(KHKDispoArtikel.Menge) ") +
      QStringLiteral("FROM KHKDispoArtikel WHERE KHKDispoArtikel.Liefertermin<=getdate() ") +
      QStringLiteral("AND KHKDispoArtikel.Artikelnummer=KHKArtikelVarianten.Artikelnummer ") +
      QStringLiteral("AND KHKDispoArtikel.Mandant=KHKArtikelVarianten.Mandant ") +
      QStringLiteral("AND KHKDispoArtikel.AuspraegungID=KHKArtikelVarianten.AuspraegungID ),0))) AS DispoBestand ") +
      QStringLiteral("FROM KHKArtikelVarianten WHERE Mandant=") + QString::number(mandant.number()) +
      QStringLiteral(" AND KHKArtikelVarianten.Artikelnummer=") + oConvertHelper.sqlText(key.articleNumber) +
      QStringLiteral(" AND KHKArtikelVarianten.AuspraegungID=") + QString::number(key.variant);
  db::Recordset rows = mandant.database().openRecordset(sql);
  if (rows.isEOF()) return QStringLiteral("0");
  QString value;
  for (; !rows.isEOF(); rows.moveNext()) value = oConvertHelper.toText(rows.value(QStringLiteral("DispoBestand")));
  return value;
}

QString priceFailed(int step) {
  return kErrorStart + QStringLiteral("GETPREIS: Preisermittlung fehlgeschlagen (") + QString::number(step) + u')';
}

}  // namespace

ArticleKey resolveArticle(const QString& region) {
  // AuspraegungID is converted before the product number is looked at, so a text that is not a
  // number raises even when Produktnummer would decide.
  ArticleKey key{param(region, "Artikelnummer"), oConvertHelper.toLong(Variant(param(region, "AuspraegungID")))};
  const QString product = param(region, "Produktnummer");
  // The field check keeps a column that the table does not have out of the SQL text; it is skipped
  // when no product number was given.
  if (oConvertHelper.isEmpty(Variant(product)) ||
      !gbUserFieldExists(QStringLiteral("ArtikelVarianten"), QStringLiteral("USER_Produktnummer"))) {
    return key;
  }
  const QString condition = QStringLiteral("USER_Produktnummer=") + oConvertHelper.sqlText(product);
  const QString table = QStringLiteral("KHKArtikelVarianten");
  // Both lookups use the same condition, so article number and variant match as long as one row of
  // the Mandant carries the product number.
  key.articleNumber = oConvertHelper.toText(mandantLookup(QStringLiteral("Artikelnummer"), table, condition));
  key.variant = oConvertHelper.toLong(mandantLookup(QStringLiteral("AuspraegungID"), table, condition));
  return key;
}

QString stockReply(const QString& function, const QString& region) {
  const ArticleKey key = resolveArticle(region);
  // The article number is also empty when a product number was given but no row has it; that case
  // gets the same reply as a missing parameter.
  if (oConvertHelper.isEmpty(Variant(key.articleNumber))) {
    return kErrorStart + function + QStringLiteral("-Parameter fehlt: Artikelnummer");
  }
  if (function == QLatin1String("GETLBD")) return dispoStock(key);
  // A name other than GETLBD and GETLBV, compared in upper case, falls through to Lagerbestand.
  const QString column =
      function == QLatin1String("GETLBV") ? QStringLiteral("LagerbestandVerfuegbar") : QStringLiteral("Lagerbestand");
  return oConvertHelper.toText(mandantLookup(column, QStringLiteral("KHKArtikelVarianten"), variantCondition(key)));
}

QString priceReply(const QString& region) {
  const ArticleKey key = resolveArticle(region);
  const bool gross = oConvertHelper.toBool(Variant(param(region, "Brutto")));
  std::int32_t quantity = oConvertHelper.toLong(Variant(param(region, "Menge")));
  if (quantity == 0) quantity = 1;
  QString account = param(region, "Konto");
  if (oConvertHelper.isEmpty(Variant(account))) account = cfg.OLTemplateDebNo;

  loggedInMandant();
  auto document = std::make_shared<ol::Document>();
  if (!document->initialize(oMandant, ol::kSalesDocument)) return priceFailed(1);
  ol::Mandant& mandant = document->mandant();
  const std::optional<ol::DocumentType> type =
      ol::DocumentTypeCatalogue().find(mandant, ol::kSalesDocument, QStringLiteral("VVA"));

  ol::DocumentHead& head = document->head();
  // The date comes first because period, year and delivery date are derived from it, and
  // setDocumentType below takes date and year. The year is the first four digits of the period:
  // 202403 gives 2024, which also fits the 16-bit documentYear.
  head.date = todayDate();
  head.period = mandant.period(head.date);
  head.periodYear = QString::number(head.period).left(4).toInt();
  head.deliveryDate = head.date;
  head.deliveryDateKey = oDateHelper.deliveryDateKey(head.date);
  head.documentYear = static_cast<std::int16_t>(head.periodYear);
  head.user = cfg.OLUser;
  // A type the catalogue does not know leaves the document without one; the price does not
  // depend on it.
  document->setDocumentType(type ? type->code() : QString(), head.date, head.periodYear);

  QString reply;
  if (!document->setAccount(account)) reply = priceFailed(2);
  // The missing recipient is what ends the query here: the reply is failure 2 after a refused
  // account and the empty text after an accepted one.
  if (oConvertHelper.isEmpty(Variant(document->recipientAccount()))) return reply;
  head.pricesIncludeTax = gross;

  ol::DocumentPosition position;
  position.attach(*document);
  position.fields().kind = ol::kArticlePosition;
  if (!position.bSetArtikel(key.articleNumber, key.variant)) return priceFailed(3);
  // A quantity of 1 or less leaves the position with the quantity it already has. A larger one
  // must be set before determinePrice.
  if (quantity > 1) position.fields().quantity = Currency::fromInt(quantity);
  position.determinePrice();
  const ol::PositionFields& fields = position.fields();
  // A price of 100 with a discount amount of 10 gives 90; a discount of zero or below leaves the
  // price as determined.
  const Currency price = fields.discount > Currency() ? fields.price - position.discountAmount() : fields.price;
  return oConvertHelper.toText(Variant(price));
}

}  // namespace zamo::http
