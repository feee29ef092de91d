/*
 * Turns configured file names into real names or masks, and tests whether an existing name could
 * have come from such a setting. Expansion is plain text replacement, while the test builds a
 * regular expression in one pass over the setting. Both take the ShopID from cfg at the time of
 * the call.
 */
#include "foundation/file_placeholders.h"

#include <QRegularExpression>

#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/settings.h"

namespace zamo {
namespace {

const QString kDate = QStringLiteral("$date$");
const QString kTime = QStringLiteral("$time$");
const QString kDateTime = QStringLiteral("$datetime$");
const QString kShopId = QStringLiteral("$shopid$");

// The regular expression of a Windows file mask in which the three moment placeholders stand for
// their digits.
QString shapePattern(const QString& shop) {
  QString pattern;
  for (qsizetype i = 0; i < shop.size();) {
    if (shop.mid(i, kShopId.size()) == kShopId) {
      // Escaped, so that a "*" or "." inside the ShopID matches only itself.
      pattern += QRegularExpression::escape(cfg.ShopID);
      i += kShopId.size();
    } else if (shop.mid(i, kDateTime.size()) == kDateTime) {
      pattern += QStringLiteral("[0-9]{14}");
      i += kDateTime.size();
    } else if (shop.mid(i, kDate.size()) == kDate) {
      pattern += QStringLiteral("[0-9]{8}");
      i += kDate.size();
    } else if (shop.mid(i, kTime.size()) == kTime) {
      pattern += QStringLiteral("[0-9]{6}");
      i += kTime.size();
    } else if (shop[i] == u'*') {
      pattern += QStringLiteral(".*");
      ++i;
    } else if (shop[i] == u'?') {
      pattern += u'.';
      ++i;
    } else {
      // Everything else is literal, including "$yyyy$" and the other single parts, which mask mode
      // leaves as written too.
      pattern += QRegularExpression::escape(shop.mid(i, 1));
      ++i;
    }
  }
  return pattern;
}

bool fullMatch(const QString& pattern, const QString& name) {
  // Anchoring makes the pattern cover the whole name; without it "20240131" would also be found
  // inside a longer name.
  const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return re.match(name).hasMatch();
}

}  // namespace

QString gsExpandFilePlaceholders(const QString& fileName, bool maskMode) {
  QString result = fileName;
  if (maskMode) {
    const QString star = QStringLiteral("*");
    result = oConvertHelper.replace(result, kDate, star);
    result = oConvertHelper.replace(result, kTime, star);
    result = oConvertHelper.replace(result, kDateTime, star);
  } else {
    // Read once, so that date and time parts cannot fall on different sides of midnight.
    const QDateTime now = clock().now();
    auto put = [&result, &now](const QString& placeholder, const char* format) {
      result = oConvertHelper.replace(result, placeholder, now.toString(QString::fromLatin1(format)));
    };
    put(kDate, "yyyyMMdd");
    put(kTime, "HHmmss");
    put(kDateTime, "yyyyMMddHHmmss");
    put(QStringLiteral("$yyyy$"), "yyyy");
    put(QStringLiteral("$mm$"), "MM");
    put(QStringLiteral("$dd$"), "dd");
    put(QStringLiteral("$hh$"), "HH");
    // In Qt formats "mm" is the minute and "MM" the month, hence the crossed letters here and for
    // "$mm$".
    put(QStringLiteral("$nn$"), "mm");
    put(QStringLiteral("$ss$"), "ss");
  }
  // Replaced last, so that text in the ShopID that looks like a date placeholder stays as it is.
  return oConvertHelper.replace(result, kShopId, cfg.ShopID);
}

bool placeholderShapeMatch(const QString& fileNameTemplate, const QString& fileName) {
  if (fileNameTemplate.isEmpty()) return false;
  if (fullMatch(shapePattern(fileNameTemplate), fileName)) return true;
  // As on Windows, a mask ending in ".*" also matches a name without extension.
  if (fileNameTemplate.endsWith(QLatin1String(".*")) && !fileName.contains(u'.')) {
    // For "$date$.*" the stem is "$date$", so "20240131" matches. A setting of just ".*" leaves an
    // empty stem and is refused.
    const QString stem = fileNameTemplate.chopped(2);
    return !stem.isEmpty() && fullMatch(shapePattern(stem), fileName);
  }
  return false;
}

}  // namespace zamo
