/*
 * Decides which article an order position means, then turns a new document position into a
 * position of that article. The article number and variant id travel through the steps as in/out
 * references: the search may replace both, creation may replace the number, and the sales test may
 * swap in a replacement article. A search without a hit is not an error here, because creation and
 * the flag test in PreparePositionArticle deal with a number that has no article. Steps that fail
 * write a log line, put a text into errorText and return false.
 */
#include "orderimport/position_article.h"

#include "articleimport/article_creation.h"
#include "articleimport/article_numbers.h"
#include "articleimport/article_support.h"
#include "articleimport/article_update.h"
#include "articleimport/product_configurator.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/position_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"

namespace zamo {
namespace {

using positions::isGiven;
using positions::mandantLookup;
using positions::posElement;

// ProductSearchOption bits.
constexpr int kSearchEan = 1;
constexpr int kSearchManufacturerNo = 2;
constexpr int kSearchSupplierNo = 4;
// Tested last and able to override the other keys. With ProductSearchOption 9 (1 + 8) the EAN is
// tried first, and a product number that also matches then wins.
constexpr int kSearchProductNo = 8;

// The conditions for mandantLookup are plain strings, so each order value goes through this
// function before it is joined in. The variant id is an integer and is appended directly.
QString quoted(const QString& text) { return oConvertHelper.sqlText(text); }

// What a position checks of its article, read at once: Aktiv, IstVerkaufsartikel and
// Ersatzartikelnummer; each empty when the article is missing.
struct ArticleFlags {
  Variant active;
  Variant sold;
  Variant replacement;
};

// A missing article gives three empty values. flagSet reads those as False, so a missing and an
// inactive article end in the same message in PreparePositionArticle.
ArticleFlags articleFlags(const QString& articleNo) {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT TOP 1 Aktiv, IstVerkaufsartikel, Ersatzartikelnummer FROM KHKArtikel WHERE Mandant = ? AND "
                     "Artikelnummer = ?"),
      {Variant::fromInt16(loggedInMandant().number()), Variant(articleNo)}, ol::kOpenStatic, ol::kLockReadOnly);
  if (rs.isEOF()) return {};
  return {rs.value(0), rs.value(1), rs.value(2)};
}

// True, false or an empty value (no row) as the ERP's flags read: only a value that converts to
// True counts.
bool flagSet(const Variant& value) { return !value.isBlank() && oConvertHelper.toBool(value); }

// The product-number key: variants whose user field USER_Produktnummer equals one of the given
// elements. An element that is not given takes no part, so that it never matches the variants
// that have no product number.
QString productNumberCondition() {
  // With both elements given, say A1 and B2, the result is two comparisons joined by OR inside
  // parentheses; with one given, a single comparison in parentheses. An empty result tells
  // findArticle to skip this key.
  QStringList alternatives;
  for (const QString& name : {QStringLiteral("USER_Produktnummer"), QStringLiteral("VariantProductNumber")}) {
    const QString value = posElement(name);
    if (isGiven(value)) alternatives << QStringLiteral("USER_Produktnummer=") + quoted(value);
  }
  return alternatives.isEmpty() ? QString() : QStringLiteral("(") + alternatives.join(QStringLiteral(" OR ")) + u')';
}

// Returns false in every case, so that a caller can log, set the error text and leave with one
// return statement. traceOnly sends the line to WriteLogExtended instead of WriteLog; errorText is
// set either way.
bool fail(const QString& logLine, const QString& text, QString& errorText, bool traceOnly = false) {
  if (traceOnly) {
    WriteLogExtended(gsLogFile, logLine);
  } else {
    WriteLog(gsLogFile, logLine, true);
  }
  errorText = text;
  return false;
}

// The search of both: a purchase position looks its EAN up among the variants of its own variant
// id, a sales position takes the variant that carries the EAN.
void findArticle(QString& articleNo, std::int32_t& variantId, bool purchase) {
  // variantId is an input as well: the caller sets it before the call, and it takes part in the
  // existence test, in the purchase EAN condition and in the manufacturer key.
  articleNo = posElement(QStringLiteral("ArticleNo"));
  // Only a given number is formatted: the mask would pad an empty one into a number of zeros.
  if (cfg.ProductNoFormat && isGiven(articleNo)) articleNo = formattedArticleNo(articleNo);
  // An article that exists under its own number wins over all search keys, so EAN or product
  // number are not even read for it.
  if (articleVariantExists(articleNo, variantId)) return;

  const int option = cfg.ProductSearchOption;
  QString found;
  const QString ean = posElement(QStringLiteral("EANNumber"));
  if ((option & kSearchEan) != 0 && isGiven(ean)) {
    QString condition = QStringLiteral("EANNummer=") + quoted(ean);
    // The purchase condition already fixes the variant, which is why the variant id is not looked
    // up again below for purchases.
    if (purchase) condition += QStringLiteral(" AND AuspraegungID=") + QString::number(variantId);
    found = oConvertHelper.toText(mandantLookup(QStringLiteral("Artikelnummer"), QStringLiteral("KHKArtikelVarianten"), condition));
    // The second lookup repeats the same condition to get the variant id that belongs to the hit.
    // It runs only after a hit, so a failed EAN search keeps the caller's variant id for the next
    // keys.
    if (!found.isEmpty() && !purchase) {
      variantId = oConvertHelper.toLong(
          mandantLookup(QStringLiteral("AuspraegungID"), QStringLiteral("KHKArtikelVarianten"), condition));
    }
  }
  const QString manufacturerNo = posElement(QStringLiteral("ManufactorArticleNo"));
  // KHKArtikel has no variant column in this condition, so the key can name an article but no
  // variant; it is left out when the order asks for a particular variant.
  if ((option & kSearchManufacturerNo) != 0 && isGiven(manufacturerNo) && found.isEmpty() && variantId == 0) {
    found = oConvertHelper.toText(mandantLookup(QStringLiteral("Artikelnummer"), QStringLiteral("KHKArtikel"),
                                                QStringLiteral("HArtikelnummer=") + quoted(manufacturerNo)));
  }
  const QString supplierNo = posElement(QStringLiteral("SupplierArticleNo"));
  const QString supplier = posElement(QStringLiteral("Supplier"));
  // Both the supplier and its order number must be given, since the condition compares the two
  // together. The variant id stays as it was.
  if ((option & kSearchSupplierNo) != 0 && isGiven(supplierNo) && isGiven(supplier) && found.isEmpty()) {
    found = oConvertHelper.toText(mandantLookup(
        QStringLiteral("Artikelnummer"), QStringLiteral("KHKArtikelLieferant"),
        QStringLiteral("Lieferant=") + quoted(supplier) + QStringLiteral(" AND Bestellnummer=") + quoted(supplierNo)));
  }
  const QString productCondition = productNumberCondition();
  // The condition names a user field, so the field's existence is checked before the query is
  // sent.
  if ((option & kSearchProductNo) != 0 && !productCondition.isEmpty() &&
      gbUserFieldExists(QStringLiteral("ArtikelVarianten"), QStringLiteral("USER_Produktnummer"))) {
    // A product number that matches nothing leaves an earlier hit standing.
    const QString hit = oConvertHelper.toText(
        mandantLookup(QStringLiteral("Artikelnummer"), QStringLiteral("KHKArtikelVarianten"), productCondition));
    if (!hit.isEmpty()) {
      found = hit;
      // Number and variant id are replaced together, for purchase positions too, so that the pair
      // describes one variant row and not a mix of two keys.
      variantId = oConvertHelper.toLong(
          mandantLookup(QStringLiteral("AuspraegungID"), QStringLiteral("KHKArtikelVarianten"), productCondition));
    }
  }

  // Nothing found: articleNo keeps the formatted number and variantId the caller's value.
  if (found.isEmpty()) return;
  // The purchase line ends without the closing parenthesis of the sales line; readers of either log
  // know each as it stands.
  WriteLog(gsLogFile,
           QStringLiteral("Artikelnummer '") + found +
               QStringLiteral("' über EAN-Nummer/Hersteller-Nr/Lieferanten-Nr/Produktnummer gefunden (Orginal-Angabe in "
                              "XML-Datei war: '") +
               articleNo + (purchase ? QStringLiteral("'") : QStringLiteral("')")),
           true);
  // Assigned after the log line, which still needs the number the search started with.
  articleNo = found;
}

}  // namespace

void FindPositionArticle(QString& articleNo, std::int32_t& variantId) { findArticle(articleNo, variantId, false); }

void FindEKPositionArticle(QString& articleNo, std::int32_t& variantId) { findArticle(articleNo, variantId, true); }

// articleNo is overwritten only after a successful import, so the error text names the number the
// order asked for. created is reset first and is therefore valid on every return.
bool CreateMissingPositionArticle(QString& articleNo, std::int32_t variantId, bool& created, QString& errorText) {
  created = false;
  if (!cfg.ProductImportXML || articleVariantExists(articleNo, variantId)) return true;
  const QString newNumber = ImportXMLArticle();
  if (newNumber.isEmpty()) {
    const QString text = QStringLiteral("Artikelimport XML, Artikelanlage fehlgeschlagen: ") + articleNo;
    return fail(QStringLiteral("FEHLER: ") + text, text, errorText);
  }
  articleNo = newNumber;
  WriteLog(gsLogFile, QStringLiteral("Artikelimport XML, Artikel wurde neu angelegt: ") + articleNo, true);
  created = true;
  return true;
}

// The order of steps matters: the article must exist before its flags are read, and the flags
// decide which number bSetArtikel receives. appendedByConfigurator is written only after a
// successful configurator run, so the caller has to initialise it.
bool PreparePositionArticle(ol::Document& document, const std::shared_ptr<ol::DocumentPosition>& positionObject,
                            QString& articleNo, std::int32_t& variantId, bool& appendedByConfigurator,
                            QString& errorText) {
  ol::DocumentPosition& position = *positionObject;
  if (oConvertHelper.toBool(Variant(posElement(QStringLiteral("PKExecute")))) && !articleVariantExists(articleNo, variantId)) {
    // A reported success is not enough: the run must have produced exactly this article number and
    // variant id, or the position is refused.
    if (!PKConfigureArticle(&document, positionObject) || !articleVariantExists(articleNo, variantId)) {
      const QString text = QStringLiteral("Artikelanlage über Produktkonfigurator, Artikelanlage fehlgeschlagen: ") + articleNo;
      return fail(QStringLiteral("FEHLER: ") + text, text, errorText);
    }
    appendedByConfigurator = PKPositionAppended();
  }

  bool created = false;
  if (!CreateMissingPositionArticle(articleNo, variantId, created, errorText)) return false;

  // An article created a moment ago is not updated again. Either the setting or the element of the
  // same name in the order asks for the update, and an update that returns false does not stop the
  // position.
  if (!created && (cfg.UpdateProductData || oConvertHelper.toBool(Variant(posElement(QStringLiteral("UpdateProductData")))))) {
    if (UpdateXMLArticle(articleNo, variantId)) {
      WriteLog(gsLogFile, QStringLiteral("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: ") + articleNo, true);
    }
  }

  // Read after creation and update, so that the flags reflect what those steps wrote.
  const ArticleFlags flags = articleFlags(articleNo);
  if (!flagSet(flags.active)) {
    return fail(QStringLiteral("FEHLER: Belegpositionen, Artikelnummer ist nicht vorhanden oder nicht Aktiv: ") + articleNo,
                QStringLiteral("Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: ") + articleNo, errorText);
  }

  if (!flagSet(flags.sold)) {
    const QString replacement = oConvertHelper.toText(flags.replacement);
    // The variant id belongs to the article that is no longer sold and means nothing for the
    // replacement. It is cleared before the replacement is tested, so it is 0 on the failing
    // return as well.
    variantId = 0;
    if (replacement.isEmpty()) {
      return fail(QStringLiteral("FEHLER: Belegpositionen, Artikelnummer ist kein Verkaufsartikel (mehr) und hat keine "
                                 "Ersatzartikelnummer definiert: ") +
                      articleNo,
                  QStringLiteral("Belegpositionen, kein Verkaufsartikel und Ersatzartikelnummer nicht definiert: ") + articleNo,
                  errorText, true);
    }
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Belegpositionen (Artikel-Nr:") + articleNo +
                 QStringLiteral("), verwende Ersatz-Artikelnummer: ") + replacement,
             true);
    articleNo = replacement;
  }

  WriteLogExtended(gsLogFile, QStringLiteral("bSetArtikel: ") + articleNo);
  const bool set = position.bSetArtikel(articleNo, variantId);
  // Runs before the result is tested, because entries in the error list are to be logged for an
  // accepted article too.
  positions::logDocumentErrors(document);
  if (!set) {
    return fail(QStringLiteral("FEHLER: Belegpositionen Artikel setzen, evtl. Artikelnummer nicht vorhanden oder inaktiv: ") +
                    articleNo,
                QStringLiteral("Artikel nicht erfassbar, evtl. Artikelnummer nicht vorhanden oder inaktiv: ") + articleNo,
                errorText);
  }
  position.fields().kind = ol::kArticlePosition;
  return true;
}

}  // namespace zamo
