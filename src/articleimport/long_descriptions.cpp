/*
 * Keeps one row of KHKArtikelBezeichnung per article in step with ArticleText4. The row is opened
 * once for writing; it is added when missing, changed when its text differs, and otherwise not
 * touched. The user-defined fields follow in the same row, which therefore has to be saved before
 * them.
 */
#include "articleimport/long_descriptions.h"

#include "articleimport/article_support.h"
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

// The SELECT, the new row and the condition of the user-defined fields all use this code, so that
// they meet the same row.
const QString kHomeLanguage = QStringLiteral("D");

}  // namespace

bool UpdateLongDescriptions(const QString& articleNo) {
  try {
    const QString text = posElement(QStringLiteral("ArticleText4"));
    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKArtikelBezeichnung WHERE Mandant=? AND Sprache=? AND Artikelnummer=?"),
        {mandantNumberValue(), Variant(kHomeLanguage), Variant(articleNo)}, ol::kOpenDynamic, ol::kLockOptimistic);
    const QString line = QStringLiteral("Artikelimport (UpdateLongDescriptions) '") + articleNo;
    if (rs.isEOF()) {
      WriteLogExtended(gsLogFile, line + QStringLiteral("' Langtext-Eintrag wird erstellt"));
      rs.addNew();
      rs[QStringLiteral("Mandant")] = mandantNumberValue();
      rs[QStringLiteral("Artikelnummer")] = Variant(articleNo);
      rs[QStringLiteral("Sprache")] = Variant(kHomeLanguage);
      rs[QStringLiteral("Langtext")] = Variant(text);
      rs.update();
    } else if (oConvertHelper.toText(rs.value(QStringLiteral("Langtext"))) != text) {
      WriteLogExtended(gsLogFile, line + QStringLiteral("' Langtext-Eintrag wird aktualisiert"));
      rs[QStringLiteral("Langtext")] = Variant(text);
      rs.update();
    }
    rs.close();

    // Reached on all three paths, so this runs even when the long text was already equal. An Error
    // before this point jumps to the catch and skips it.
    UserFieldsClass(QStringLiteral("ArtikelBezeichnung"), QStringLiteral("KHKArtikelBezeichnung"),
                    QStringLiteral("Artikelnummer=") + oConvertHelper.sqlText(articleNo) + QStringLiteral(" AND Sprache=") +
                        oConvertHelper.sqlText(kHomeLanguage));
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("UpdateLongDescriptions"), error);
    return false;
  }
}

}  // namespace zamo
