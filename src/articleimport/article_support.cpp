/*
 * Small helpers shared by the article writers: the Mandant value for conditions, existence checks,
 * the error line, text cutting and the price unit code. The existence checks build their condition
 * as SQL text, quoting strings through sqlText, and take a blank lookup result as "no such row".
 */
#include "articleimport/article_support.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {

Variant mandantNumberValue() { return Variant::fromInt16(loggedInMandant().number()); }

bool creditorAccountExists(const QString& account) {
  return !mandantLookup(QStringLiteral("Kto"), QStringLiteral("KHKKontokorrent"),
                        QStringLiteral("Kto=") + oConvertHelper.sqlText(account) + QStringLiteral(" AND KtoArt='K'"))
              .isBlank();
}

bool articleVariantExists(const QString& articleNo, std::int32_t variantId) {
  return !mandantLookup(QStringLiteral("Artikelnummer"), QStringLiteral("KHKArtikelVarianten"),
                        QStringLiteral("Artikelnummer=") + oConvertHelper.sqlText(articleNo) +
                            QStringLiteral(" AND AuspraegungID=") + QString::number(variantId))
              .isBlank();
}

void logArticleError(const QString& procedure, const Error& error) {
  WriteLog(gsLogFile,
           QStringLiteral("FEHLER: Artikelimport (") + procedure + QStringLiteral(") ") + QString::number(error.number()) +
               u'/' + error.description(),
           true);
}

// Cuts before it strips, so blanks in front use up width: two blanks and "ABCDE" at width 4 give
// "AB".
QString articleText(const QString& text, int width) {
  QString cut = text.left(width);
  qsizetype blanks = 0;
  while (blanks < cut.size() && cut.at(blanks) == u' ') ++blanks;
  return cut.mid(blanks);
}

// The code is the number of digits of a power of ten, 1000 giving 4; 0, 1 and quantities between
// the steps, such as 50, fall to 1.
std::int16_t priceUnitCode(const QString& priceUnit) {
  switch (oConvertHelper.toLong(Variant(priceUnit))) {
    case 10: return 2;
    case 100: return 3;
    case 1000: return 4;
    case 10000: return 5;
    case 100000: return 6;
    default: return 1;
  }
}

}  // namespace zamo
