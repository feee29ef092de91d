#include "articleimport/article_matching.h"

#include <QList>
#include <QStringList>
#include <cstdint>

#include "articleimport/article_creation.h"
#include "articleimport/article_numbers.h"
#include "articleimport/article_support.h"
#include "articleimport/article_update.h"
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

// ProductSearchOption bits.
constexpr int kSearchEan = 1;
constexpr int kSearchManufacturerNo = 2;
constexpr int kSearchSupplierNo = 4;
constexpr int kSearchProductNo = 8;

const QString kLine = QStringLiteral("Artikelimport/Update: ");

const QString kVariants = QStringLiteral("KHKArtikelVarianten WITH(ReadUncommitted)");
const QString kVariantsWithArticles = QStringLiteral(
    "KHKArtikelVarianten WITH(ReadUncommitted) INNER JOIN KHKArtikel WITH(ReadUncommitted) "
    "ON KHKArtikelVarianten.Mandant=KHKArtikel.Mandant AND KHKArtikelVarianten.Artikelnummer=KHKArtikel.Artikelnummer");

// What one position gives for the search, each element read once.
struct PositionKeys {
  QString orderNumber;  // ArticleNo as the position gives it
  QString articleNo;    // the number searched: formatted when ProductNoFormat is set
  std::int32_t variantId = 0;
  QString ean;
  QString manufacturerNo;
  QString supplierNo;
  QString supplier;
  QString productNo;         // USER_Produktnummer
  QString variantProductNo;  // VariantProductNumber
};

PositionKeys readKeys() {
  PositionKeys keys;
  keys.orderNumber = posElement(QStringLiteral("ArticleNo"));
  keys.articleNo = keys.orderNumber;
  // Only a given number is formatted: the mask would pad an empty one into a number of zeros.
  if (cfg.ProductNoFormat && isGiven(keys.articleNo)) keys.articleNo = formattedArticleNo(keys.articleNo);
  keys.variantId = oConvertHelper.toLong(Variant(posElement(QStringLiteral("ArticleVariantID"))));
  keys.ean = posElement(QStringLiteral("EANNumber"));
  keys.manufacturerNo = posElement(QStringLiteral("ManufactorArticleNo"));
  keys.supplierNo = posElement(QStringLiteral("SupplierArticleNo"));
  keys.supplier = posElement(QStringLiteral("Supplier"));
  keys.productNo = posElement(QStringLiteral("USER_Produktnummer"));
  keys.variantProductNo = posElement(QStringLiteral("VariantProductNumber"));
  return keys;
}

// The user's filter, empty for none. It is SQL the user wrote and runs as written, but inside
// parentheses, so that an OR in it cannot lift the Mandant and key conditions before it, and in a
// search that runs as one statement only (firstArticle). The closing parenthesis stands on a line
// of its own: a filter may end in a "--" comment, which would swallow it and whatever the
// database adds behind the statement.
QString filterClause() {
  const QString filter = cfg.ProductSearchFilter.trimmed();
  return filter.isEmpty() ? QString() : QStringLiteral(" AND (") + filter + QStringLiteral("\n)");
}

// One search: the first row of a query that selects the article number (and, for the product
// number, the variant id).
struct Search {
  QString sql;
  QList<Variant> parameters;
};

// The article number of the first row, empty without one; `variantId`, when given, receives the
// row's second column.
QString firstArticle(const Search& search, std::int32_t* variantId = nullptr) {
  db::Recordset rs = mandantDatabase().connection().openOneStatement(search.sql, search.parameters);
  QString found;
  if (!rs.isEOF()) {
    found = oConvertHelper.toText(rs.value(0));
    if (variantId) *variantId = oConvertHelper.toLong(rs.value(1));
  }
  rs.close();
  return found;
}

// The variant table, joined with the articles when a filter may name their columns.
QString variantSource(const QString& filter) { return filter.isEmpty() ? kVariants : kVariantsWithArticles; }

Search filteredNumberSearch(const PositionKeys& keys, const QString& filter) {
  return {QStringLiteral("SELECT TOP 1 KHKArtikelVarianten.Artikelnummer FROM ") + kVariantsWithArticles +
              QStringLiteral(" WHERE KHKArtikelVarianten.Mandant=? AND KHKArtikelVarianten.Artikelnummer=? AND "
                             "KHKArtikelVarianten.AuspraegungID=?") +
              filter,
          {mandantNumberValue(), Variant(keys.articleNo), Variant(keys.variantId)}};
}

QString hitLine(const QString& hit, const QString& via, const QString& articleNo) {
  return kLine + QStringLiteral("Artikelnummer '") + hit + QStringLiteral("' über ") + via +
         QStringLiteral("' gefunden (Orginal-Angabe in XML-Datei war: '") + articleNo + QStringLiteral("')");
}

bool allowed(int bit) { return (cfg.ProductSearchOption & bit) > 0; }

// The fallback keys in their order; the first hit wins. Returns the hit's article number (empty
// without one) and, for a product-number hit, sets the variant id.
QString searchByKeys(const PositionKeys& keys, const QString& filter, std::int32_t& variantId) {
  const Variant mandant = mandantNumberValue();
  const auto attempt = [&](const QString& traceLine, const Search& search, const QString& via,
                           std::int32_t* hitVariant = nullptr) {
    WriteLogExtended(gsLogFile, kLine + traceLine);
    const QString hit = firstArticle(search, hitVariant);
    if (!hit.isEmpty()) WriteLog(gsLogFile, hitLine(hit, via, keys.articleNo), true);
    return hit;
  };

  if (allowed(kSearchEan) && isGiven(keys.ean)) {
    const QString hit = attempt(
        QStringLiteral("Artikelsuche über EANNummer '") + keys.ean + u'\'',
        {QStringLiteral("SELECT TOP 1 KHKArtikelVarianten.Artikelnummer FROM ") + variantSource(filter) +
             QStringLiteral(" WHERE KHKArtikelVarianten.Mandant=? AND KHKArtikelVarianten.EANNummer=?") + filter,
         {mandant, Variant(keys.ean)}},
        QStringLiteral("EAN-Nummer '") + keys.ean);
    if (!hit.isEmpty()) return hit;
  }
  if (allowed(kSearchManufacturerNo) && isGiven(keys.manufacturerNo)) {
    const QString hit = attempt(
        QStringLiteral("Artikelsuche über Herstellernummer '") + keys.manufacturerNo + u'\'',
        {QStringLiteral("SELECT TOP 1 KHKArtikel.Artikelnummer FROM KHKArtikel WITH(ReadUncommitted) "
                        "WHERE KHKArtikel.Mandant=? AND KHKArtikel.HArtikelnummer=?") +
             filter,
         {mandant, Variant(keys.manufacturerNo)}},
        QStringLiteral("Hersteller-Nr '") + keys.manufacturerNo);
    if (!hit.isEmpty()) return hit;
  }
  if (allowed(kSearchSupplierNo) && isGiven(keys.supplierNo) && isGiven(keys.supplier)) {
    const QString pair = keys.supplierNo + QStringLiteral("' und Lieferant '") + keys.supplier;
    const QString hit = attempt(
        QStringLiteral("Artikelsuche über Lieferanten-Artikel-Nr '") + pair + u'\'',
        {QStringLiteral("SELECT TOP 1 KHKArtikel.Artikelnummer FROM KHKArtikel WITH(ReadUncommitted) INNER JOIN "
                        "KHKArtikelLieferant ON KHKArtikel.Mandant=KHKArtikelLieferant.Mandant AND "
                        "KHKArtikel.Artikelnummer=KHKArtikelLieferant.Artikelnummer WHERE KHKArtikel.Mandant=? AND "
                        "KHKArtikelLieferant.Lieferant=? AND KHKArtikelLieferant.Bestellnummer=?") +
             filter,
         {mandant, Variant(keys.supplier), Variant(keys.supplierNo)}},
        QStringLiteral("Lieferanten-Artikel-Nr '") + pair);
    if (!hit.isEmpty()) return hit;
  }
  if (allowed(kSearchProductNo) && (isGiven(keys.productNo) || isGiven(keys.variantProductNo)) &&
      gbUserFieldExists(QStringLiteral("ArtikelVarianten"), QStringLiteral("USER_Produktnummer"))) {
    QList<Variant> parameters{mandant};
    QStringList markers;
    for (const QString& value : {keys.productNo, keys.variantProductNo}) {
      if (!isGiven(value)) continue;
      parameters << Variant(value);
      markers << QStringLiteral("?");
    }
    std::int32_t hitVariant = variantId;
    const QString hit = attempt(
        QStringLiteral("Artikelsuche über Varianten-Produktnummer <USER_Produktnummer>:'") + keys.productNo +
            QStringLiteral("' oder <VariantProductNumber>:'") + keys.variantProductNo + u'\'',
        {QStringLiteral("SELECT TOP 1 KHKArtikelVarianten.Artikelnummer, KHKArtikelVarianten.AuspraegungID FROM ") +
             variantSource(filter) +
             QStringLiteral(" WHERE KHKArtikelVarianten.Mandant=? AND KHKArtikelVarianten.USER_Produktnummer IN (") +
             markers.join(u',') + u')' + filter,
         parameters},
        QStringLiteral("Varianten-Produktnummer '") + (isGiven(keys.productNo) ? keys.productNo : keys.variantProductNo),
        &hitVariant);
    if (!hit.isEmpty()) {
      variantId = hitVariant;
      return hit;
    }
  }
  return QString();
}

// Updates the found article when the position or the setting asks for it.
void updateArticle(const QString& articleNo, std::int32_t variantId) {
  if (!cfg.UpdateProductData && !oConvertHelper.toBool(Variant(posElement(QStringLiteral("UpdateProductData"))))) return;
  if (UpdateXMLArticle(articleNo, variantId)) {
    WriteLog(gsLogFile, QStringLiteral("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: ") + articleNo, true);
  }
}

// Matches, updates or creates the article of the current position. False only when a creation
// failed (after its line).
bool importPosition() {
  const PositionKeys keys = readKeys();
  const bool known = articleVariantExists(keys.articleNo, keys.variantId);
  WriteLogExtended(gsLogFile, kLine + QStringLiteral("Artikel mit Artikelnummer '") + keys.articleNo +
                                  QStringLiteral("' suchen, Ergebnis:") + oConvertHelper.toText(Variant(known)));

  const QString filter = filterClause();
  bool matched = known;
  if (!filter.isEmpty()) {
    WriteLogExtended(gsLogFile, kLine + QStringLiteral("Artikelsuche über Artikelnummer mit ProductSearchFilter '") +
                                    cfg.ProductSearchFilter + u'\'');
    // Without its variant row the number cannot pass the filter.
    matched = known && !firstArticle(filteredNumberSearch(keys, filter)).isEmpty();
    if (matched) {
      WriteLog(gsLogFile, kLine + QStringLiteral("Artikelnummer '") + keys.articleNo + QStringLiteral("' gefunden"), true);
    }
  }
  if (matched) {
    updateArticle(keys.articleNo, keys.variantId);
    return true;
  }

  std::int32_t variantId = keys.variantId;
  const QString hit = searchByKeys(keys, filter, variantId);
  if (!hit.isEmpty()) {
    updateArticle(hit, variantId);
    return true;
  }

  if (!cfg.ProductImportXML) return true;
  // A known number that the filter refused gets a new article only as a new number of its series.
  if (known && !keys.orderNumber.endsWith(QLatin1String("***"))) return true;
  const QString created = ImportXMLArticle();
  if (created.isEmpty()) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: ") + keys.orderNumber, true);
    return false;
  }
  WriteLog(gsLogFile, QStringLiteral("Artikelimport XML, Artikel wurde neu angelegt: ") + created, true);
  return true;
}

// Whether the walk is wanted: by the settings, or by a position of this order that asks for its
// own update.
bool walkWanted() {
  if (cfg.UpdateProductData || cfg.ProductImportXML) return true;
  for (bool more = XMLFirstPos(); more; more = XMLNextPos()) {
    if (oConvertHelper.toBool(Variant(posElement(QStringLiteral("UpdateProductData"))))) return true;
  }
  return false;
}

}  // namespace

bool ImportUpdateArticles() {
  try {
    if (!walkWanted()) return true;
    if (!XMLFirstPos()) {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: XML-Produkt-Import/Update initialisierung der Positionen fehlgeschlagen"),
               true);
      return false;
    }
    do {
      if (!importPosition()) return false;
    } while (XMLNextPos());
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("ImportUpdateArticles"), error);
    return false;
  }
}

}  // namespace zamo
