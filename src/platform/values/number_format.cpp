/*
 * Writes a number by a configured pattern in three steps. The pattern is split into sections and
 * the one fitting the value's sign is parsed into a list of places plus digit counts.
 * roundedDigits then turns the value into decimal digit strings, and formatSection pads, groups
 * and trims these before walking the places to write them. Rounding happens on the decimal text
 * rather than on the binary value, so the result agrees with the digits a reader sees.
 */
#include "platform/values/number_format.h"

#include <QStringList>

#include <cmath>
#include <cstdio>

#include "platform/values/number_text.h"

namespace zamo {
namespace {

// One place of a pattern section.
struct Place {
  enum Kind { Zero, Hash, Decimal, Percent, Literal } kind;
  QString text;  // the literal's text
};

// A parsed pattern section: places keeps the order of output, while the counters tell how many
// digits to produce, pad and keep.
struct Section {
  QList<Place> places;
  bool grouped = false;   // a "," between digit places of the whole part
  bool percent = false;
  int wholeZeros = 0;     // "0" places before the decimal point
  int decimals = 0;       // digit places behind it
  int decimalZeros = 0;   // of which "0"
};

// Splits the pattern at the ";" that stand outside quotes and escapes.
QStringList splitSections(const QString& pattern) {
  QStringList sections{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // Escapes and quotes are copied with their marks because parseSection interprets them later.
    // Both functions must agree on the rule that a backslash inside quotes is an ordinary
    // character.
    if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
      sections.last() += c;
      sections.last() += pattern[++i];
    } else if (c == u'"') {
      quoted = !quoted;
      sections.last() += c;
    } else if (!quoted && c == u';') {
      sections << QString();
    } else {
      sections.last() += c;
    }
  }
  return sections;
}

Section parseSection(const QString& text) {
  Section section;
  bool afterDecimal = false;
  bool digitSeen = false;
  // Joins neighbouring literal characters into one place.
  auto literal = [&](const QString& s) {
    if (!section.places.isEmpty() && section.places.last().kind == Place::Literal) {
      section.places.last().text += s;
    } else {
      section.places.append({Place::Literal, s});
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'0' || c == u'#') {
      section.places.append({c == u'0' ? Place::Zero : Place::Hash, QString()});
      digitSeen = true;
      if (afterDecimal) {
        ++section.decimals;
        if (c == u'0') ++section.decimalZeros;
      } else if (c == u'0') {
        ++section.wholeZeros;
      }
    } else if (c == u'.' && !afterDecimal) {
      afterDecimal = true;
      section.places.append({Place::Decimal, QString()});
    } else if (c == u',' && !afterDecimal && digitSeen) {
      // A comma before the first digit place or behind the decimal point does not group; it falls
      // through to the literals.
      section.grouped = true;
    } else if (c == u'%') {
      section.percent = true;
      section.places.append({Place::Percent, QString()});
    } else if (c == u'\\' && i + 1 < text.size()) {
      literal(QString(text[++i]));
    } else if (c == u'"') {
      const qsizetype end = text.indexOf(u'"', i + 1);
      // An unclosed quote takes the rest of the section as literal text. With a closing one, i
      // stops on it and the loop steps past it.
      const qsizetype stop = end < 0 ? text.size() : end;
      literal(text.mid(i + 1, stop - i - 1));
      i = stop;
    } else {
      literal(QString(c));
    }
  }
  return section;
}

// The digits of |value| rounded half away from zero to `decimals` places, taken from its 15
// significant decimal digits: the whole part (without leading zeros) and exactly `decimals`
// fraction digits.
void roundedDigits(double value, int decimals, QString* whole, QString* fraction) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  const QString text = QString::fromLatin1(buffer);
  const qsizetype e = text.indexOf(u'e');
  const int exponent = text.mid(e + 1).toInt();
  QString digits = text.left(e).remove(u'.');  // 15 digits, the first standing for 10^exponent
  // Digits before the decimal point: exponent + 1 (may be 0 or negative).
  int point = exponent + 1;
  // Small values get leading zeros so that the point sits at index 0: 0.05 has point -1, and its
  // digits "500..." become "0500...".
  if (point < 0) {
    digits = QString(-point, u'0') + digits;
    point = 0;
  }
  // Guarantees that the digit deciding the rounding exists, even where more decimals are asked for
  // than there are digits.
  if (digits.size() < point + decimals + 1) digits += QString(point + decimals + 1 - digits.size(), u'0');
  const bool up = digits[point + decimals] >= u'5';
  QString kept = digits.left(point + decimals);
  // The carry runs left through the nines. For 9.996 with two decimals, kept "999" turns to "000",
  // gets a "1" in front and point moves to 2, giving "10" and "00". An empty kept, as for 0.5
  // without decimals, becomes "1".
  if (up) {
    qsizetype i = kept.size() - 1;
    while (i >= 0 && kept[i] == u'9') kept[i--] = u'0';
    if (i >= 0) {
      kept[i] = QChar(kept[i].unicode() + 1);
    } else {
      kept.prepend(u'1');
      ++point;
    }
  }
  QString w = kept.left(point);
  while (w.startsWith(u'0')) w.remove(0, 1);
  *whole = w;
  *fraction = kept.mid(point);
}

QString grouped(const QString& digits) {
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A dot goes in wherever a multiple of three digits remains: "1234567" gives "1.234.567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u'.';
    out += digits[i];
  }
  return out;
}

QString formatSection(double value, const Section& section, QString sign) {
  if (section.percent) value *= 100.0;
  QString whole;
  QString fraction;
  roundedDigits(value, section.decimals, &whole, &fraction);
  // Tested after rounding, so -0.004 with "0.00" gives "0,00" without a sign.
  if (whole.isEmpty() && fraction.count(u'0') == fraction.size()) sign.clear();
  // Padding comes before grouping, so added zeros are grouped too: 12 with "0,000" becomes "0012",
  // then "0.012".
  if (whole.size() < section.wholeZeros) whole = QString(section.wholeZeros - whole.size(), u'0') + whole;
  if (section.grouped) whole = grouped(whole);
  // "#" places behind the point drop trailing zeros, down to the "0" places.
  while (fraction.size() > section.decimalZeros && fraction.endsWith(u'0')) fraction.chop(1);

  QString out = sign;
  bool wholeWritten = false;
  bool afterDecimal = false;
  for (const Place& place : section.places) {
    switch (place.kind) {
      case Place::Zero:
      case Place::Hash:
        // The first digit place writes the complete whole part; later ones before the point write
        // nothing.
        if (!afterDecimal && !wholeWritten) {
          out += whole;
          wholeWritten = true;
        }
        break;
      case Place::Decimal:
        // A pattern such as ".00" has no digit place before the point, so the whole part is
        // written here.
        if (!wholeWritten) {
          out += whole;
          wholeWritten = true;
        }
        afterDecimal = true;
        // The comma depends on remaining digits: 3 with "0.##" gives "3".
        if (!fraction.isEmpty()) out += u',' + fraction;
        break;
      case Place::Percent:
        out += u'%';
        break;
      case Place::Literal:
        out += place.text;
        break;
    }
  }
  return out;
}

}  // namespace

QString formatNumberPattern(double value, const QString& pattern) {
  // Infinities and NaN must leave here, as their printed form has no exponent for roundedDigits to
  // read.
  if (pattern.isEmpty() || !std::isfinite(value)) return formatGermanDouble(value);
  const QStringList sections = splitSections(pattern);
  // An empty section counts as absent, and the value falls back to the first section.
  if (value == 0.0 && sections.size() >= 3 && !sections[2].isEmpty()) {
    return formatSection(0.0, parseSection(sections[2]), QString());
  }
  if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
    // The section's own text marks the negative value: -5 with "0.00;(0.00)" gives "(5,00)".
    return formatSection(-value, parseSection(sections[1]), QString());
  }
  return formatSection(value, parseSection(sections[0]), value < 0 ? QStringLiteral("-") : QString());
}

}  // namespace zamo
