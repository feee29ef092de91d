/*
 * Turns one record set value into the XML element of its column. The first rule that fits decides:
 * number types by the column's type, image lists by its name, export functions by a mark in the
 * text, and otherwise plain text with the replace patterns applied. The order matters, as a number
 * column never reaches the image, function or pattern rules.
 */
#include "articleexport/article_xml_columns.h"

#include "articleexport/article_numbers.h"

#include "foundation/file_utils.h"
#include "foundation/settings.h"
#include "platform/db/column_type.h"
#include "platform/values/error.h"
#include "platform/values/number_format.h"
#include "platform/values/variant.h"
#include "platform/xml/document.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

constexpr int kTypeMismatch = 13;
const QString kDataDir = QStringLiteral("$DataDir");
const QString kFunction = QStringLiteral("$Function");
const QString kMissingImage = QStringLiteral("missing.jpg");

bool isImagesColumn(const QString& name) { return name.toUpper() == QLatin1String("IMAGES"); }

}  // namespace

// m_patterns is built from the member m_patternFile, so the class has to declare m_patternFile
// before it.
ArticleXmlColumns::ArticleXmlColumns(bool cdata, const QString& replacePatternFile)
    : m_cdata(cdata), m_patternFile(replacePatternFile), m_patterns(m_patternFile) {
  m_numberFormat = articleNumberFormat();
}

bool ArticleXmlColumns::isImageColumn(const QString& name) {
  const QString upper = name.toUpper();
  return upper == QLatin1String("IMAGES") || upper == QLatin1String("DATASHEETS") ||
         upper == QLatin1String("VARIANTIMAGES");
}

xml::Element ArticleXmlColumns::build(xml::Document& document, const QString& name, const Variant& value, int adoType,
                                      ExportFunctionMode mode, const db::Recordset& record,
                                      std::optional<double> figure) {
  if (isArticleNumberColumn(adoType)) {
    // A given figure takes the place of the record's value, so a blank value leads to an empty
    // element only when there is no figure.
    if (!figure && value.isBlank()) return newDataElement(document, name, QString(), false);
    const double number = figure ? *figure : value.toDouble();
    return newDataElement(document, name, formatNumberPattern(number, m_numberFormat), false);
  }
  const QString text = value.toText();
  if (isImageColumn(name)) return newDataElement(document, name, imageList(name, text), false);
  if (text.contains(kFunction)) {
    xml::Element element = newDataElement(document, name, QString(), false);
    EvalExportFunctionXML(document, element, text, mode, record, m_cdata, m_patternFile);
    return element;
  }
  return newDataElement(document, name, m_patterns.apply(text), m_cdata && isCDataColumnType(adoType));
}

QString ArticleXmlColumns::imageList(const QString& name, const QString& value) {
  // Only the IMAGES column falls back to a placeholder picture; the other image columns give an
  // empty text.
  const QString none = isImagesColumn(name) ? kMissingImage : QString();
  if (value.isEmpty()) return none;
  const qsizetype at = value.indexOf(kDataDir);
  if (at < 0) return m_listings.collect(value, QStringLiteral(","), none, 0);
  const qsizetype digitAt = at + kDataDir.size();
  // Exactly one digit is read: "$DataDir12" means folder 1 followed by the text "2". With nothing
  // behind the mark the null character fails the range test below, which also keeps the index into
  // cfg.DataDir between 0 and 9.
  const QChar digit = digitAt < value.size() ? value.at(digitAt) : QChar();
  if (digit < u'0' || digit > u'9') {
    throw Error(kTypeMismatch, QStringLiteral("Bildangabe ohne Verzeichnisnummer hinter $DataDir: '") + value + u'\'');
  }
  const int folderNumber = digit.unicode() - u'0';
  const QString folder = gsPathOf(cfg.DataDir[folderNumber]);
  if (folder.isEmpty()) return none;
  // Replaces each occurrence of the mark with this digit; one with another digit stays as written.
  const QString mask = QString(value).replace(kDataDir + digit, folder);
  return m_listings.collect(mask, QStringLiteral(","), none, static_cast<std::int16_t>(folderNumber));
}

}  // namespace zamo
