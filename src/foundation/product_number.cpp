/*
 * Trims an article number, reads the Mandant's mask through the lookup and pads the number with
 * zeros up to the mask's length.
 */
#include "foundation/product_number.h"

#include "foundation/convert_helper.h"

namespace zamo {
namespace {

constexpr int kArticleNumberMaskProperty = 401;

// Blanks only: tabs and other white space belong to the number.
QString trimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.mid(begin, end - begin);
}

}  // namespace

QString gsFormatProductNo(QString& articleNo, std::int16_t mandant, const SingleValueLookup& lookup) {
  // Written back before the lookup, so the caller has the trimmed number even when the lookup
  // throws.
  articleNo = trimBlanks(articleNo);
  const QString properties =
      oConvertHelper.toText(lookup(QStringLiteral("Wert"), QStringLiteral("KHKMandanten"),
                                   QStringLiteral("Mandant=%1 AND Eigenschaft=%2").arg(mandant).arg(kArticleNumberMaskProperty)));
  const QString mask = oConvertHelper.paramValue(properties, QStringLiteral("Mask"), QString());
  return fillToMask(articleNo, mask);
}

QString fillToMask(const QString& number, const QString& mask, qsizetype from) {
  QString filled = number;
  // With mask "##°°" the number "7" grows to "07", "007" and "0070"; with "#####" the number "123"
  // is full after two marks.
  for (qsizetype i = from; i < mask.size() && filled.size() < mask.size(); ++i) {
    if (mask[i] == u'#') {
      filled.prepend(u'0');
    } else if (mask[i] == u'°') {
      filled.append(u'0');
    }
  }
  return filled;
}

}  // namespace zamo
