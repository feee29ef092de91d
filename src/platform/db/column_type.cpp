/*
 * Maps a declared SQL column type, or the kinds of values an expression returned, to an ADO type
 * code, a value kind and size limits, and converts values to fit such a column. A declaration is
 * first split into a base name and its numbers; the name picks the type and the numbers set width,
 * precision and scale. The resulting ColumnType is all the conversion knows about the column: it
 * switches on the kind and checks against maxChars, precision and scale.
 */
#include "platform/db/column_type.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "platform/db/db_errors.h"
#include "platform/values/error.h"

namespace zamo::db {
namespace {

struct Declared {
  QString base;              // lower case, without brackets
  QString second;            // the next word, for "double precision"
  QList<std::int64_t> args;  // numbers in the parentheses right behind the base name; -1 for "max"
  bool hasArgs = false;
};

// Reads the text left to right with one shared index i, which both lambdas advance, so the order
// of the calls is the grammar. "decimal(18, 4)" gives the base "decimal" and the args 18 and 4. In
// "int IDENTITY(1,1)" no parenthesis follows the base, so args stay empty and the 1,1 is not taken
// for a width.
Declared parseDeclared(QStringView declared) {
  Declared d;
  QString text = declared.toString().toLower();
  // Brackets must go before the scan because word() stops at them: "[varchar](50)" would otherwise
  // give an empty base name.
  text.remove(u'[').remove(u']');
  int i = 0;
  const int n = static_cast<int>(text.size());
  auto skipBlanks = [&] {
    while (i < n && text.at(i).isSpace()) ++i;
  };
  auto word = [&] {
    const int start = i;
    while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_')) ++i;
    return text.mid(start, i - start);
  };
  skipBlanks();
  d.base = word();
  skipBlanks();
  if (i < n && text.at(i) == u'(') {
    d.hasArgs = true;
    const int close = static_cast<int>(text.indexOf(u')', i));
    // A missing closing parenthesis is tolerated: "varchar(50" takes everything up to the end as
    // the list and still gives 50.
    const QString inner = text.mid(i + 1, (close < 0 ? n : close) - i - 1);
    for (const QString& part : inner.split(u',')) {
      const QString p = part.trimmed();
      if (p == QLatin1String("max")) {
        d.args.append(-1);
      } else {
        bool ok = false;
        const qlonglong v = p.toLongLong(&ok);
        // A part that is neither "max" nor a whole number adds nothing, so args can be empty
        // although parentheses were written.
        if (ok) d.args.append(v);
      }
    }
    i = close < 0 ? n : close + 1;
    skipBlanks();
  }
  d.second = word();
  return d;
}

// Leaves maxChars at -1 (no limit) and precision and scale at 0; callers that need limits set them
// afterwards.
ColumnType make(int adoType, ValueKind kind, std::int64_t size) {
  ColumnType t;
  t.adoType = adoType;
  t.kind = kind;
  t.definedSize = size;
  return t;
}

// A negative width, which "max" gives, switches to the long type; a positive one becomes both the
// reported size and the limit; a missing or zero one falls back to defaultWidth. So "nchar" gets
// width 1, while "varchar", with a defaultWidth of 0, reaches the last line and has no limit.
ColumnType textType(int adoType, const Declared& d, std::int64_t defaultWidth, int longAdoType, std::int64_t longSize) {
  if (!d.args.isEmpty() && d.args.first() < 0) return make(longAdoType, ValueKind::Text, longSize);
  if (!d.args.isEmpty() && d.args.first() > 0) {
    ColumnType t = make(adoType, ValueKind::Text, d.args.first());
    t.maxChars = d.args.first();
    return t;
  }
  if (defaultWidth > 0) {
    ColumnType t = make(adoType, ValueKind::Text, defaultWidth);
    t.maxChars = defaultWidth;
    return t;
  }
  return make(adoType, ValueKind::Text, kUnboundedSize);
}

ColumnType decimalType(int adoType, const Declared& d) {
  ColumnType t = make(adoType, ValueKind::Decimal, 0);
  // A missing or non-positive precision becomes 18 and a missing or negative scale 0: "decimal"
  // gives 18 and 0, "decimal(10)" gives 10 and 0.
  t.precision = d.args.size() > 0 && d.args.at(0) > 0 ? static_cast<int>(d.args.at(0)) : 18;
  t.scale = d.args.size() > 1 && d.args.at(1) >= 0 ? static_cast<int>(d.args.at(1)) : 0;
  t.definedSize = t.precision;
  return t;
}

// Does not return, so the range checks in coerceForColumn can go on with the valid case behind the
// call. The catch there looks for the field name in the description to tell this message from one
// that still lacks it.
[[noreturn]] void overflow(const QString& fieldName, const Variant& value) {
  throw Error(zamo::errors::kOverflow,
              QStringLiteral("Überlauf: Der Wert %1 passt nicht in das Feld '%2'").arg(value.toText(), fieldName));
}

}  // namespace

// Compares whole base names first and looks for fragments only afterwards. The order matters:
// "bigint" and "smallint" contain "int" and would otherwise become Int32.
ColumnType columnTypeFromDeclared(QStringView declared) {
  const Declared d = parseDeclared(declared);
  const QString& b = d.base;
  if (b.isEmpty()) return ColumnType{};

  // SQL Server's types first: the ERP's schema is written in them.
  if (b == u"char" || b == u"character") return textType(ado::kChar, d, 1, ado::kLongVarChar, kUnboundedSize);
  if (b == u"nchar") return textType(ado::kWChar, d, 1, ado::kLongVarWChar, 1073741823);
  if (b == u"varchar") return textType(ado::kVarChar, d, 0, ado::kLongVarChar, kUnboundedSize);
  if (b == u"nvarchar") return textType(ado::kVarWChar, d, 0, ado::kLongVarWChar, 1073741823);
  if (b == u"text" || b == u"clob") return make(ado::kLongVarChar, ValueKind::Text, kUnboundedSize);
  if (b == u"ntext") return make(ado::kLongVarWChar, ValueKind::Text, 1073741823);
  if (b == u"smallint") return make(ado::kSmallInt, ValueKind::Int16, 2);
  if (b == u"tinyint") return make(ado::kUnsignedTinyInt, ValueKind::Byte, 1);
  if (b == u"int" || b == u"integer" || b == u"mediumint") return make(ado::kInteger, ValueKind::Int32, 4);
  if (b == u"bigint") return make(ado::kBigInt, ValueKind::Int64, 8);
  if (b == u"real") return make(ado::kSingle, ValueKind::Single, 4);
  if (b == u"float" || b == u"double") return make(ado::kDouble, ValueKind::Double, 8);
  if (b == u"money") return make(ado::kCurrency, ValueKind::Currency, 8);
  // Shares money's ADO code, so only the kind makes coerceForColumn apply the narrower range.
  if (b == u"smallmoney") return make(ado::kCurrency, ValueKind::SmallCurrency, 4);
  if (b == u"decimal" || b == u"dec") return decimalType(ado::kDecimal, d);
  if (b == u"numeric") return decimalType(ado::kNumeric, d);
  if (b == u"datetime" || b == u"smalldatetime" || b == u"datetime2") {
    return make(ado::kDBTimeStamp, ValueKind::Date, 16);
  }
  if (b == u"date") return make(ado::kDate, ValueKind::Date, 8);
  if (b == u"time") return make(ado::kDBTime, ValueKind::Date, 16);
  if (b == u"bit" || b == u"boolean" || b == u"bool") return make(ado::kBoolean, ValueKind::Boolean, 2);
  // Size 16 is the GUID's byte count; maxChars stays -1, so its longer text form is not refused as
  // truncated.
  if (b == u"uniqueidentifier") return make(ado::kGuid, ValueKind::Text, 16);
  // In SQL Server timestamp is a synonym of rowversion, a binary row counter and not a point in
  // time.
  if (b == u"timestamp" || b == u"rowversion") return make(ado::kBinary, ValueKind::Binary, 8);
  if (b == u"binary") {
    return make(ado::kBinary, ValueKind::Binary, d.args.isEmpty() || d.args.first() < 1 ? 1 : d.args.first());
  }
  if (b == u"varbinary") {
    // Only a positive length keeps the sized type; "varbinary(max)" carries -1 and goes to the
    // long type, as does a missing length.
    if (!d.args.isEmpty() && d.args.first() > 0) return make(ado::kVarBinary, ValueKind::Binary, d.args.first());
    return make(ado::kLongVarBinary, ValueKind::Binary, kUnboundedSize);
  }
  if (b == u"image" || b == u"blob") return make(ado::kLongVarBinary, ValueKind::Binary, kUnboundedSize);

  // Anything else by SQLite's affinity rules.
  if (b.contains(u"int")) return make(ado::kInteger, ValueKind::Int32, 4);
  // "varchar2(20)" matches no whole name above, is caught here through "char" and keeps its limit
  // of 20 characters.
  if (b.contains(u"char") || b.contains(u"clob") || b.contains(u"text")) {
    return textType(ado::kVarChar, d, 0, ado::kLongVarChar, kUnboundedSize);
  }
  if (b.contains(u"blob")) return make(ado::kLongVarBinary, ValueKind::Binary, kUnboundedSize);
  if (b.contains(u"real") || b.contains(u"floa") || b.contains(u"doub")) {
    return make(ado::kDouble, ValueKind::Double, 8);
  }
  // The kind stays Unknown, and coerceForColumn then accepts nothing but Empty and Null.
  return ColumnType{};
}

// Several flags may be set together, and the order of the tests decides: integers mixed with reals
// give Double, and a blob counts only when no text or number was seen.
ColumnType columnTypeFromValues(bool anyText, bool anyReal, bool anyInteger, bool beyond32Bits, bool anyBlob) {
  if (anyText) return make(ado::kVarChar, ValueKind::Text, kUnboundedSize);
  if (anyReal) return make(ado::kDouble, ValueKind::Double, 8);
  if (anyInteger) {
    return beyond32Bits ? make(ado::kBigInt, ValueKind::Int64, 8) : make(ado::kInteger, ValueKind::Int32, 4);
  }
  if (anyBlob) return make(ado::kLongVarBinary, ValueKind::Binary, kUnboundedSize);
  return make(ado::kVarChar, ValueKind::Text, kUnboundedSize);
}

// A case either returns the converted value, throws, or breaks out to the type mismatch at the
// end. Conversions run inside the try so that the catch can add the field name to their errors.
Variant coerceForColumn(const Variant& value, const ColumnType& type, const QString& fieldName) {
  if (value.isEmpty() || value.isNull()) return Variant::null();
  try {
    switch (type.kind) {
      case ValueKind::Text: {
        const QString text = value.toText();
        // A text of exactly maxChars passes; five characters for a varchar(4) raise the error
        // instead of being cut. QString counts UTF-16 units, so a character outside the basic
        // plane counts as two.
        if (type.maxChars >= 0 && text.size() > type.maxChars) {
          throw Error(errors::kTruncated,
                      QStringLiteral("Zeichenfolgen- oder Binärdaten würden abgeschnitten: Feld '%1' fasst %2 Zeichen, "
                                     "der Wert hat %3")
                          .arg(fieldName)
                          .arg(type.maxChars)
                          .arg(text.size()));
        }
        return Variant(text);
      }
      case ValueKind::Int16:
        return Variant::fromInt16(value.toInt16());
      case ValueKind::Byte: {
        // Sixteen bits hold values on both sides of the byte range, so -1 and 256 arrive here
        // intact and are refused.
        const std::int16_t v = value.toInt16();
        if (v < 0 || v > 255) overflow(fieldName, value);
        return Variant::fromInt16(v);
      }
      case ValueKind::Int32:
        return Variant(static_cast<int>(value.toInt32()));
      case ValueKind::Int64:
        return Variant(static_cast<long long>(value.toInt64()));
      case ValueKind::Single: {
        const double v = value.toDouble();
        // Only the range of a single is checked; the value stays a double and is not rounded to
        // single precision.
        if (!std::isfinite(v) || std::fabs(v) > 3.40282347e38) overflow(fieldName, value);
        return Variant(v);
      }
      case ValueKind::Double: {
        const double v = value.toDouble();
        if (!std::isfinite(v)) overflow(fieldName, value);
        return Variant(v);
      }
      case ValueKind::Currency:
        return Variant(value.toCurrency());
      case ValueKind::SmallCurrency: {
        const Currency c = value.toCurrency();
        // The limits are those of a signed 32-bit integer on the raw value, in line with the four
        // bytes reported for smallmoney.
        if (c > Currency::fromRaw(2147483647) || c < Currency::fromRaw(-2147483648LL)) overflow(fieldName, value);
        return Variant(c);
      }
      case ValueKind::Decimal: {
        const double v = value.toDouble();
        // The limit is tested after rounding, since rounding can add a digit. For decimal(5, 2)
        // the limit is 1000 and the factor 100: 999.994 becomes 999.99 and passes, 999.996 becomes
        // 1000 and overflows.
        const double limit = std::pow(10.0, type.precision - type.scale);
        const double factor = std::pow(10.0, type.scale);
        const double rounded = std::nearbyint(v * factor) / factor;
        if (!std::isfinite(rounded) || std::fabs(rounded) >= limit) overflow(fieldName, value);
        return Variant(rounded);
      }
      case ValueKind::Date:
        return Variant(value.toDateTime());
      case ValueKind::Boolean:
        return Variant(value.toBool());
      case ValueKind::Binary: {
        // Binary values read as "0x..." text; the same text writes them back.
        const QString text = value.toText();
        // Digits must come in pairs, one pair per byte; "0x" alone stands for no bytes.
        // Upper-casing also changes the prefix, so the x is put back: "0x1f" becomes "0x1F".
        static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9A-Fa-f]{2})*$"));
        if (value.type() == VarType::String && hex.match(text).hasMatch())
          return Variant(text.toUpper().replace(1, 1, u'x'));
        break;
      }
      case ValueKind::Unknown:
        break;
    }
  } catch (const Error& e) {
    // An overflow from a conversion is raised again with the field name; one from overflow()
    // already has it and passes on unchanged.
    if (e.number() == zamo::errors::kOverflow && !e.description().contains(fieldName)) overflow(fieldName, value);
    if (e.number() == zamo::errors::kTypeMismatch) {
      throw Error(e.number(), QStringLiteral("Typen unverträglich: Der Wert '%1' passt nicht zum Feld '%2'")
                                  .arg(value.toText(), fieldName));
    }
    throw;
  }
  throw Error(zamo::errors::kTypeMismatch,
              QStringLiteral("Typen unverträglich: Das Feld '%1' nimmt keine Werte dieser Art auf").arg(fieldName));
}

}  // namespace zamo::db
