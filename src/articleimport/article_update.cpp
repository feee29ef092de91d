/*
 * Updates an existing article from the current order position. UpdateXMLArticle opens the
 * KHKArtikel row, lets several setters fill its columns and saves them with one update(); only
 * then do the writers for variant, prices, purchase data, long descriptions and user fields run.
 * Elements not given leave the texts and flags set here as they are. Switching an article off
 * depends on UpdateActiveAllowed, which looks at stock and planning entries.
 */
#include "articleimport/article_update.h"

#include "articleimport/article_columns.h"
#include "articleimport/article_prices.h"
#include "articleimport/article_support.h"
#include "articleimport/article_variant.h"
#include "articleimport/long_descriptions.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

// Put in front of the step traces, so that the last one in the log shows how far an update got.
const QString kTrace = QStringLiteral("Artikelupdate (UpdateXMLArticle) ");

void trace(const QString& text) { WriteLogExtended(gsLogFile, kTrace + text); }

// A description column from its element: the first 50 characters without the blanks in front.
void setDescription(db::Recordset& article, const char* column, const QString& text) {
  article[QString::fromLatin1(column)] = Variant(articleText(text, kDescriptionWidth));
}

// The texts, units and price unit of the article (before its group); returns the purchase unit:
// SellUnit, else the stored base unit.
QString setTextsAndUnits(db::Recordset& article) {
  const QString text1 = posElement(QStringLiteral("ArticleText1"));
  if (isGiven(text1)) {
    setDescription(article, "Bezeichnung1", text1);
    const QString matchcode = posElement(QStringLiteral("Matchcode"));
    // Matchcode is touched only together with ArticleText1: it takes its own element when given,
    // else the first text. A position with a Matchcode but no ArticleText1 changes neither column.
    setDescription(article, "Matchcode", isGiven(matchcode) ? matchcode : text1);
  }
  const QString text2 = posElement(QStringLiteral("ArticleText2"));
  if (isGiven(text2)) setDescription(article, "Bezeichnung2", text2);
  const QString text3 = posElement(QStringLiteral("ArticleText3"));
  if (isGiven(text3)) article[QStringLiteral("Dimensionstext")] = Variant(text3);

  const QString sellUnit = posElement(QStringLiteral("SellUnit"));
  // Worked out before the unit columns are set, so the fallback is the base unit as stored. The
  // value goes on to InsertBuyData, which uses it for a new supplier row.
  const QString unit =
      isGiven(sellUnit) ? sellUnit : oConvertHelper.toText(article.value(QStringLiteral("Basismengeneinheit")));
  setSellUnitColumns(article);
  setPriceUnitColumn(article);
  return unit;
}

// IstBestellartikel and Aktiv, each only when its element is given.
void setFlags(db::Recordset& article, const QString& articleNo, std::int32_t variantId) {
  const QString procurement = posElement(QStringLiteral("ProcurementActive"));
  if (isGiven(procurement)) {
    trace(QStringLiteral("Beschaffungs-Feld updaten: ") + articleNo + QStringLiteral(", Neuer Wert Beschaffung=") +
          procurement);
    // True is stored as -1 and false as 0, as for Aktiv below.
    article[QStringLiteral("IstBestellartikel")] =
        Variant::fromInt16(oConvertHelper.toBool(Variant(procurement)) ? -1 : 0);
  }
  const QString active = posElement(QStringLiteral("Active"));
  if (!isGiven(active)) return;
  trace(QStringLiteral("Aktiv-Feld updaten: ") + articleNo + QStringLiteral(", Neuer Wert Aktiv=") + active);
  if (oConvertHelper.toBool(Variant(active))) {
    // Switching on needs no check; only switching off can be refused.
    article[QStringLiteral("Aktiv")] = Variant::fromInt16(-1);
  } else if (UpdateActiveAllowed(articleNo, variantId)) {
    article[QStringLiteral("Aktiv")] = Variant::fromInt16(0);
  } else {
    // A refusal leaves the Aktiv column as it was and does not stop the update; the other columns
    // are still saved.
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Artikelupdate XML, Artikel kann nicht inaktiv gesetzt werden, da noch Bestand oder "
                            "Dispoeinträge vorhanden: ") +
                 articleNo,
             true);
  }
}

// The writers that follow the saved row; each logs its own failures.
void writeArticleData(const QString& articleNo, std::int32_t& variantId, const QString& unit) {
  // variantId refers to the caller's variable, so prices and purchase data are written under the
  // value it holds after UpdateVariant. That step therefore has to come first.
  trace(QStringLiteral("Variantendaten updaten: ") + articleNo + QStringLiteral(", AuspraegungID=") +
        QString::number(variantId));
  UpdateVariant(articleNo, variantId);

  trace(QStringLiteral("Preisliste/Preis updaten/einfügen: ") + articleNo + QStringLiteral(", AuspraegungID=") +
        QString::number(variantId));
  InsertPositionPrices(articleNo, variantId);

  const QString supplier = posElement(QStringLiteral("Supplier"));
  trace(QStringLiteral("Lieferant/Einkauf updaten/einfügen: ") + articleNo + QStringLiteral(", AuspraegungID=") +
        QString::number(variantId) + QStringLiteral(", Lieferant: ") + supplier);
  // The results of the writers are not evaluated: a refused price or supplier does not stop the
  // steps after it.
  InsertBuyData(articleNo, variantId, unit, supplier, posElement(QStringLiteral("BuyPrice")));

  if (isGiven(posElement(QStringLiteral("ArticleText4")))) UpdateLongDescriptions(articleNo);

  trace(QStringLiteral("Benutzerfelder einfügen/updaten: ") + articleNo);
  // The condition names the article number alone, so these user fields belong to the article and
  // not to one variant.
  UserFieldsClass(QStringLiteral("Artikel"), QStringLiteral("KHKArtikel"),
                  QStringLiteral("Artikelnummer=") + oConvertHelper.sqlText(articleNo));
}

}  // namespace

bool UpdateXMLArticle(const QString& articleNo, std::int32_t& variantId) {
  try {
    WriteLogExtended(gsLogFile, QStringLiteral("Artikelupdate (UpdateXMLArticle): ") + articleNo);
    // Opened dynamic with optimistic locking because the row is edited in place, unlike the
    // read-only queries of UpdateActiveAllowed.
    db::Recordset article = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKArtikel WHERE Mandant=? AND Artikelnummer=?"),
        {mandantNumberValue(), Variant(articleNo)}, ol::kOpenDynamic, ol::kLockOptimistic);
    if (article.isEOF()) {
      article.close();
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: Artikelupdate XML, Artikelnummer nicht gefunden, Update nicht möglich: ") + articleNo,
               true);
      return false;
    }

    // The setters only assign columns of the open row. An error raised before update() goes to the
    // catch below, and the assigned values are not saved to KHKArtikel.
    const QString unit = setTextsAndUnits(article);
    trace(QStringLiteral("Artikelgruppen prüfen/anlegen: ") + articleNo);
    setArticleGroupColumns(article);
    setCostAndMeasureColumns(article);
    setFlags(article, articleNo, variantId);
    // Saved and closed before the related tables are written. If a later step raises an error, the
    // result is false although the article row already holds its new values; nothing here takes
    // them back.
    article.update();
    article.close();

    writeArticleData(articleNo, variantId, unit);
    // True means that the article row was saved and no error reached this function; it does not
    // say that each price or supplier was written.
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("UpdateXMLArticle"), error);
    return false;
  }
}

bool UpdateActiveAllowed(const QString& articleNo, std::int32_t variantId) {
  try {
    // Both queries take Mandant, article number and variant id in this order, so they share one
    // list of parameters.
    const QList<Variant> keys{mandantNumberValue(), Variant(articleNo), Variant(variantId)};
    db::Recordset stock = mandantDatabase().openRecordset(
        QStringLiteral("SELECT Lagerbestand, LagerbestandVerfuegbar FROM KHKArtikelVarianten With(ReadUncommitted) "
                       "WHERE Mandant=? AND Artikelnummer=? AND AuspraegungID=?"),
        keys, ol::kOpenStatic, ol::kLockReadOnly);
    // Without a variant row the stock is unknown, and the article stays as it is.
    if (stock.isEOF()) return false;
    const Currency onHand = oConvertHelper.toCurrency(stock.value(0));
    const Currency available = oConvertHelper.toCurrency(stock.value(1));
    stock.close();
    // Either quantity above zero blocks the change; zero and negative stock do not, so -3 on hand
    // with 0 available goes on to the planning check.
    if (onHand > Currency() || available > Currency()) return false;

    db::Recordset planned = mandantDatabase().openRecordset(
        QStringLiteral("SELECT TOP 1 Artikelnummer FROM KHKDispoArtikel With(ReadUncommitted) "
                       "WHERE Mandant=? AND Artikelnummer=? AND AuspraegungID=?"),
        keys, ol::kOpenStatic, ol::kLockReadOnly);
    // One planning entry is enough to refuse, whatever its quantity, hence TOP 1 and the bare test
    // for a row.
    return planned.isEOF();
  } catch (const Error& error) {
    // A failed check counts as a refusal, so setFlags then adds its warning to this error line.
    logArticleError(QStringLiteral("UpdateActiveAllowed"), error);
    return false;
  }
}

}  // namespace zamo
