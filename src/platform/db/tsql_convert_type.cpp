/*
 * Turns the text of a T-SQL type into a ConvertType. The text is normalised and cut at its first
 * parenthesis into a name and arguments; the arguments become numbers or the max flag. The name
 * then selects a branch that checks which arguments it takes and fills in the defaults. No state
 * is kept between calls, and whatever no branch accepts ends in nullopt.
 */
#include "platform/db/tsql_convert_type.h"

#include <QStringList>

namespace zamo::db {

std::optional<ConvertType> convertTypeNamed(QStringView text) {
  const QString t = text.toString().simplified().toLower();
  const qsizetype open = t.indexOf(u'(');
  ConvertType type;
  type.name = (open < 0 ? t : t.left(open)).trimmed();
  QStringList args;
  if (open >= 0) {
    if (!t.endsWith(u')')) return std::nullopt;
    // "decimal(10,2)" gives "10" and "2". Empty parentheses give one empty argument, which fails
    // as a number below, so "int()" is rejected.
    for (const QString& a : t.mid(open + 1, t.size() - open - 2).split(u',')) args << a.trimmed();
  }
  std::vector<int> numbers;
  bool max = false;
  for (const QString& a : args) {
    bool ok = false;
    const int n = a.toInt(&ok);
    if (a == QLatin1String("max") && args.size() == 1) {
      // Only a lone max sets the flag; in "varchar(10,max)" it fails as a number instead. Negative
      // numbers are refused too, so a width of -1 cannot come from the text.
      max = true;
    } else if (!ok || n < 0) {
      return std::nullopt;
    } else {
      numbers.push_back(n);
    }
  }
  const QString& n = type.name;
  using Kind = ConvertType::Kind;
  if (n == QLatin1String("varchar") || n == QLatin1String("nvarchar") || n == QLatin1String("char") ||
      n == QLatin1String("nchar")) {
    if (numbers.size() > 1 || (max && n.endsWith(QLatin1String("char")) && !n.contains(QLatin1String("var")))) {
      return std::nullopt;
    }
    type.kind = Kind::Text;
    // varchar gives 30, varchar(50) gives 50 and varchar(max) gives -1.
    type.width = max ? -1 : numbers.empty() ? 30 : numbers.front();
    if (type.width == 0) return std::nullopt;
    type.padded = !n.contains(QLatin1String("var"));
    return type;
  }
  if (!max && (n == QLatin1String("text") || n == QLatin1String("ntext")) && numbers.empty()) {
    type.kind = Kind::Text;
    type.width = -1;
    return type;
  }
  // Only varchar and nvarchar take max, and they have returned by now, so the branches below need
  // not look at it.
  if (max) return std::nullopt;
  const auto noArgs = [&](ConvertType::Kind kind, std::int64_t width = 0) -> std::optional<ConvertType> {
    if (!numbers.empty()) return std::nullopt;
    type.kind = kind;
    type.width = width;
    return type;
  };
  if (n == QLatin1String("bigint")) return noArgs(Kind::Integer, 8);
  if (n == QLatin1String("int") || n == QLatin1String("integer")) return noArgs(Kind::Integer, 4);
  if (n == QLatin1String("smallint")) return noArgs(Kind::Integer, 2);
  if (n == QLatin1String("tinyint")) return noArgs(Kind::Integer, 1);
  if (n == QLatin1String("bit")) return noArgs(Kind::Bit);
  if (n == QLatin1String("float") || n == QLatin1String("real")) {
    if (numbers.size() > 1) return std::nullopt;
    // The one number of "float(24)" is accepted but not stored.
    type.kind = Kind::Float;
    return type;
  }
  if (n == QLatin1String("money") || n == QLatin1String("smallmoney")) {
    if (!numbers.empty()) return std::nullopt;
    type.kind = Kind::Decimal;
    type.precision = n == QLatin1String("money") ? 19 : 10;
    type.scale = 4;
    return type;
  }
  if (n == QLatin1String("decimal") || n == QLatin1String("numeric") || n == QLatin1String("dec")) {
    if (numbers.size() > 2) return std::nullopt;
    type.kind = Kind::Decimal;
    type.precision = numbers.empty() ? 18 : numbers[0];
    type.scale = numbers.size() > 1 ? numbers[1] : 0;
    // "decimal(5)" gives 5,0, while "decimal(5,6)" fails because the scale exceeds the precision.
    if (type.precision < 1 || type.precision > 38 || type.scale > type.precision) return std::nullopt;
    return type;
  }
  if (n == QLatin1String("datetime")) return noArgs(Kind::DateTime);
  if (n == QLatin1String("smalldatetime")) return noArgs(Kind::SmallDateTime);
  if (n == QLatin1String("date")) return noArgs(Kind::Date);
  if (n == QLatin1String("datetime2") || n == QLatin1String("time")) {
    // The fraction digits only; milliseconds are what the embedded database keeps.
    if (numbers.size() > 1 || (!numbers.empty() && numbers.front() > 7)) return std::nullopt;
    // datetime2 shares its kind with datetime, so only the name still tells them apart.
    type.kind = n == QLatin1String("time") ? Kind::Time : Kind::DateTime;
    return type;
  }
  return std::nullopt;
}

}  // namespace zamo::db
