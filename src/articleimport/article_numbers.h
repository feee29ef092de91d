#pragma once

#include <QString>

namespace zamo {

// Numbers of new articles in a series: an order's article number that ends with "***" asks for
// the next number of the series its other characters name.

// The width of KHKArtikel.Artikelnummer: no article number is longer.
inline constexpr int kArticleNumberWidth = 20;

// The article number trimmed and brought to the current Mandant's article-number mask
// (gsFormatProductNo, foundation/product_number.h), as the import searches and creates articles
// when ProductNoFormat is set. Failures of the lookup raise zamo::Error to the caller.
QString formattedArticleNo(const QString& articleNo);

// The next article number of the series that `pattern` names. The prefix is the pattern with every
// "*" removed. The series are the current Mandant's article numbers that begin with the prefix
// (letter case aside, as the database compares) and continue with digits only; the numerically
// highest of them counts up by one on its digits, which keep their width (filled with "0" in
// front) unless the sum needs one more ("99" gives "100"); the prefix stays as the highest
// number stores it. Numbers of any length count exactly.
// Empty when no number of the series exists, and on a database failure (traced). Empty as well
// when the next number would be longer than an article number can be: that is logged as
// "FEHLER: Artikelimport XML, nächste Artikelnummer '<number>' ist länger als 20 Zeichen,
// Nummernkreis '<pattern>' erschöpft". Needs a login.
QString GetNextArticleNo(const QString& pattern);

}  // namespace zamo
