/*
 * Creates an article from the current order position by copying a template row, laying the
 * position's values over it and storing it, then running the writers for variants, prices,
 * purchase data, texts and user fields. The order matters: template and required elements are
 * checked before a row is begun, and the writers run only after the row and its base variant are
 * stored, because they work from the article number. Errors thrown on the way end in one handler
 * that logs them and returns the empty text. The position is read through posElement throughout,
 * so it must stay the current one until the end.
 */
#include "articleimport/article_creation.h"

#include "articleimport/article_columns.h"
#include "articleimport/article_numbers.h"
#include "articleimport/article_prices.h"
#include "articleimport/article_support.h"
#include "articleimport/article_variant.h"
#include "articleimport/long_descriptions.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

// Nachweispflicht of an article with serial numbers.
constexpr std::int16_t kSerialNumbers = 3;

const QString kTrace = QStringLiteral("Artikelimport(ImportXMLArticle) ");

void fail(const QString& message) { WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + message, true); }

// The value for true depends on the column: Store gives -1 or 0 in Lagerfuehrung, SNOption gives
// kSerialNumbers (3) or 0 in Nachweispflicht.
Variant booleanColumn(const QString& text, std::int16_t trueValue) {
  return Variant::fromInt16(oConvertHelper.toBool(Variant(text)) ? trueValue : 0);
}

// The template row's columns by position, all but the time stamp the database keeps.
void copyTemplate(db::Recordset& article, db::Recordset& templateRow) {
  // Copying by position works because both record sets select every column of KHKArtikel, so index
  // i means the same column in each. A narrower column list in one of the two queries would shift
  // values into wrong columns.
  for (int i = 0; i < templateRow.fields().count(); ++i) {
    if (templateRow.fields().item(i).name() == QLatin1String("Timestamp")) continue;
    article.setValue(i, templateRow.value(i));
  }
}

// The position's article elements over the template's values.
void setPositionValues(db::Recordset& article, const QString& text1) {
  const QString matchcode = posElement(QStringLiteral("Matchcode"));
  article[QStringLiteral("Bezeichnung1")] = Variant(articleText(text1, kDescriptionWidth));
  // Without a Matchcode element the first article text serves as matchcode, so the template's
  // matchcode is replaced in either case.
  article[QStringLiteral("Matchcode")] = Variant(articleText(isGiven(matchcode) ? matchcode : text1, kDescriptionWidth));
  article[QStringLiteral("Bezeichnung2")] = Variant(articleText(posElement(QStringLiteral("ArticleText2")), kDescriptionWidth));
  article[QStringLiteral("Dimensionstext")] = Variant(posElement(QStringLiteral("ArticleText3")));

  setSellUnitColumns(article);
  const QString store = posElement(QStringLiteral("Store"));
  if (isGiven(store)) article[QStringLiteral("Lagerfuehrung")] = booleanColumn(store, -1);
  setPriceUnitColumn(article);
  const QString serialNumbers = posElement(QStringLiteral("SNOption"));
  if (isGiven(serialNumbers)) article[QStringLiteral("Nachweispflicht")] = booleanColumn(serialNumbers, kSerialNumbers);

  WriteLogExtended(gsLogFile, kTrace + QStringLiteral("Artikelgruppen prüfen/verarbeiten"));
  // May add rows to the group tree. They are written at once, so they remain even if saving the
  // article fails later.
  setArticleGroupColumns(article);
  setCostAndMeasureColumns(article);
}

// The writers that follow the stored row; each logs its own failures.
void writeArticleData(const QString& articleNo, const QString& purchaseUnit) {
  WriteLogExtended(gsLogFile, kTrace + QStringLiteral("Variantendaten updaten"));
  std::int32_t variantId = 0;
  // Variant id 0 addresses the base variant, which AddBaseVariant has handled before this function
  // is called.
  UpdateVariant(articleNo, variantId);

  WriteLogExtended(gsLogFile, kTrace + QStringLiteral("VK-Preise verarbeiten"));
  InsertPositionPrices(articleNo, 0);

  WriteLogExtended(gsLogFile, kTrace + QStringLiteral("Beschaffungsdaten verarbeiten"));
  // Supplier and BuyPrice are passed on without an isGiven test, so InsertBuyData also receives
  // them when they are empty.
  InsertBuyData(articleNo, 0, purchaseUnit, posElement(QStringLiteral("Supplier")), posElement(QStringLiteral("BuyPrice")));

  WriteLogExtended(gsLogFile, kTrace + QStringLiteral("Langtext verarbeiten"));
  if (isGiven(posElement(QStringLiteral("ArticleText4")))) UpdateLongDescriptions(articleNo);

  WriteLogExtended(gsLogFile, kTrace + QStringLiteral("USER-Felder verarbeiten"));
  // The row is chosen by a condition in text form, not by a bound parameter, so the article number
  // has to pass through sqlText.
  UserFieldsClass(QStringLiteral("Artikel"), QStringLiteral("KHKArtikel"),
                  QStringLiteral("Artikelnummer=") + oConvertHelper.sqlText(articleNo));
}

}  // namespace

// Works in two phases split by article.update(): before it, any return or error leaves no new
// article row; after it, the row exists and only additions follow.
QString ImportXMLArticle() {
  try {
    const QString templateNo = cfg.ProductImportXMLTemplateArtNo;
    if (templateNo.isEmpty()) {
      fail(QStringLiteral("Artikelimport XML, Vorlage-Artikelnummer nicht definiert, Artikelanlage nicht möglich"));
      return QString();
    }
    WriteLogExtended(gsLogFile, kTrace + QStringLiteral("verwende Vorlage-Artikel: ") + templateNo);
    db::Recordset templateRow = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKArtikel WHERE Mandant=? AND Artikelnummer=?"),
        {mandantNumberValue(), Variant(templateNo)}, ol::kOpenStatic, ol::kLockReadOnly);
    if (templateRow.isEOF()) {
      fail(QStringLiteral("Artikelimport XML, Vorlage-Artikelnummer nicht gefunden '") + templateNo +
           QStringLiteral("', Artikelanlage nicht möglich"));
      return QString();
    }

    const QString orderNumber = posElement(QStringLiteral("ArticleNo"));
    const QString text1 = posElement(QStringLiteral("ArticleText1"));
    if (!isGiven(orderNumber) || !isGiven(text1)) {
      fail(QStringLiteral("Artikelimport XML,Artikelnummer oder Artikeltext1 fehlt , Artikelanlage nicht möglich"));
      return QString();
    }
    QString articleNo = orderNumber;
    // The marker asks for a new number: an ArticleNo such as "AB***" is replaced by what
    // GetNextArticleNo returns, while "AB100" is used as it stands. This comes before formatting,
    // so the mask is applied to the final number.
    if (articleNo.endsWith(QLatin1String("***"))) {
      articleNo = GetNextArticleNo(articleNo);
      if (articleNo.isEmpty()) {
        fail(QStringLiteral("Artikelimport XML, neue Artikelnummer nicht ermittelbar , Artikelanlage nicht möglich: ") + orderNumber);
        return QString();
      }
    }
    // The callers search with the formatted number; the article must be found under it.
    if (cfg.ProductNoFormat) articleNo = formattedArticleNo(articleNo);
    WriteLogExtended(gsLogFile, kTrace + QStringLiteral("neuen Artikel '") + articleNo + QStringLiteral("' anlegen..."));

    // The condition is never true, so no article is loaded; the empty record set only supplies the
    // columns for addNew.
    db::Recordset article = mandantDatabase().openRecordset(QStringLiteral("SELECT * FROM KHKArtikel WHERE 1=2"),
                                                            ol::kOpenDynamic, ol::kLockOptimistic);
    article.addNew();
    // Has to come first: the copy also brings the template's own number and its flags, which the
    // assignments below replace. Copying later would undo them and the position's values.
    copyTemplate(article, templateRow);
    article[QStringLiteral("Aktiv")] = Variant::fromInt16(-1);
    article[QStringLiteral("IstVorlage")] = Variant::fromInt16(0);
    article[QStringLiteral("IstFavorit")] = Variant::fromInt16(0);
    article[QStringLiteral("Artikelnummer")] = Variant(articleNo);
    setPositionValues(article, text1);

    WriteLogExtended(gsLogFile, kTrace + QStringLiteral("Hauptlieferanten prüfen/verarbeiten"));
    article.update();
    article.close();
    AddBaseVariant(articleNo);

    // Read from the template and not from the new article, whose Basismengeneinheit may already
    // hold SellUnit. With a template in "Stk" and SellUnit "Kar", the purchase unit stays "Stk".
    // It must be read before templateRow is closed.
    const QString purchaseUnit = oConvertHelper.toText(templateRow.value(QStringLiteral("Basismengeneinheit")));
    templateRow.close();
    writeArticleData(articleNo, purchaseUnit);
    return articleNo;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("ImportXMLArticle"), error);
    return QString();
  }
}

}  // namespace zamo
