#pragma once

#include <QString>

namespace zamo {

// Whether a record set column of this ADO type is a number that the article export's writers
// format: double (5), currency (6) or decimal (14).
bool isArticleNumberColumn(int adoType);

// The number pattern of the article export's writers: NumberFormat of [ProductExport], "0.00"
// when it is empty.
QString articleNumberFormat();

}  // namespace zamo
