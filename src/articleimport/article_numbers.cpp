/*
 * Works on article numbers as text, because twenty digits can exceed a 64-bit integer. One path
 * passes a given number to gsFormatProductNo together with a lookup into the Mandant's database.
 * The other reads the candidates of a series from KHKArtikel, keeps the highest in one pass and
 * counts it up digit by digit. The helpers for comparing and counting expect plain digits, so the
 * row loop tests each number before it uses them.
 */
#include "articleimport/article_numbers.h"

#include "articleimport/article_support.h"
#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/product_number.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Accepts only "0" to "9", which the character arithmetic in incremented relies on. Empty text
// fails, so a number equal to the bare prefix is not part of the series.
bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Whether the digit text `a` stands for a greater number than `b`.
bool numericallyGreater(const QString& a, const QString& b) {
  const auto significant = [](const QString& digits) {
    // The last digit is never stripped, so "000" becomes "0" and not empty text.
    qsizetype zeros = 0;
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0') ++zeros;
    return digits.mid(zeros);
  };
  const QString x = significant(a);
  const QString y = significant(b);
  // Without leading zeros the longer text is the greater number, and at equal length text order is
  // numeric order: "0100" against "99" compares three digits with two.
  if (x.size() != y.size()) return x.size() > y.size();
  return x > y;
}

// The digit text plus one, its width kept (one more digit when all were "9").
QString incremented(QString digits) {
  // Carries from the right: "0199" turns both nines into zeros, raises the 1 and returns "0200".
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    if (digits.at(i) != u'9') {
      digits[i] = QChar(digits.at(i).unicode() + 1);
      return digits;
    }
    digits[i] = u'0';
  }
  return u'1' + digits;
}

}  // namespace

QString formattedArticleNo(const QString& articleNo) {
  QString trimmed = articleNo;
  return gsFormatProductNo(trimmed, loggedInMandant().number(),
                           [](const QString& column, const QString& table, const QString& filter) {
                             return mandantDatabase().singleValue(column, table, filter);
                           });
}

QString GetNextArticleNo(const QString& pattern) {
  QString prefix = pattern;
  prefix.remove(u'*');
  try {
    // A prefix that fills the column leaves no room for a digit; this also keeps the repeat count
    // for `last` at 1 or more.
    if (prefix.size() >= kArticleNumberWidth) return QString();
    // A range on the key column, which its index serves: every number of the series lies between
    // the prefix followed by "0" and the prefix followed by as many "9" as the column has room for.
    const QString first = prefix + u'0';
    const QString last = prefix + QString(kArticleNumberWidth - prefix.size(), u'9');
    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT Artikelnummer FROM KHKArtikel WITH(ReadUncommitted) WHERE Mandant=? AND "
                       "Artikelnummer>=? AND Artikelnummer<=?"),
        {mandantNumberValue(), Variant(first), Variant(last)}, ol::kOpenStatic, ol::kLockReadOnly);
    QString highest;
    for (; !rs.isEOF(); rs.moveNext()) {
      const QString number = rs.value(0).toText();
      // The range compares text, so it also lets in numbers such as "A1B" for the prefix "A";
      // these are dropped here.
      if (!number.startsWith(prefix, Qt::CaseInsensitive) || !allDigits(number.mid(prefix.size()))) continue;
      // On a tie such as "A7" and "A07" the row read first stays.
      if (highest.isEmpty() || numericallyGreater(number.mid(prefix.size()), highest.mid(prefix.size()))) {
        highest = number;
      }
    }
    if (highest.isEmpty()) {
      WriteLogExtended(gsLogFile, QStringLiteral("Artikelimport(GetNextArticleNo) keine Artikelnummer zu '") + pattern +
                                      QStringLiteral("' gefunden"));
      return QString();
    }
    const QString next = highest.left(prefix.size()) + incremented(highest.mid(prefix.size()));
    if (next.size() > kArticleNumberWidth) {
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: Artikelimport XML, nächste Artikelnummer '") + next +
                   QStringLiteral("' ist länger als ") + QString::number(kArticleNumberWidth) +
                   QStringLiteral(" Zeichen, Nummernkreis '") + pattern + QStringLiteral("' erschöpft"),
               true);
      return QString();
    }
    return next;
  } catch (const Error& error) {
    WriteLogExtended(gsLogFile, QStringLiteral("Artikelimport(GetNextArticleNo) ") + QString::number(error.number()) +
                                    u'/' + error.description());
    return QString();
  }
}

}  // namespace zamo
