#include "platform/values/number_text.h"

#include <cmath>

#include "platform/values/error.h"

namespace zamo {

double leadingNumber(const QString& text) {
  QString digits;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skipBlanks = [&] {
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  };
  skipBlanks();
  // Blanks after the sign are passed over by the loop below, so "- 5" reads -5.
  if (i < n && (text[i] == u'-' || text[i] == u'+')) digits += text[i++];
  bool any = false, point = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c == u' ' || c == u'\t') continue;
    if (c.isDigit() && c.unicode() < 128) {
      digits += c;
      any = true;
    } else if (c == u'.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any) return 0.0;
  // Exponent: "E" or "D" followed by optional sign and digits.
  if (i < n && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
    // j runs ahead of i, so an exponent without digits is dropped and the number before it stays:
    // "5E+" reads 5, while "2D3" becomes "2e3" and reads 2000.
    qsizetype j = i + 1;
    QString exp = QStringLiteral("e");
    if (j < n && (text[j] == u'-' || text[j] == u'+')) exp += text[j++];
    bool expDigits = false;
    while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
      exp += text[j++];
      expDigits = true;
    }
    if (expDigits) digits += exp;
  }
  bool ok = false;
  const double v = digits.toDouble(&ok);
  return ok ? v : 0.0;
}

std::optional<double> parseGermanNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  QString plain;
  qsizetype i = 0;
  if (t[i] == u'-' || t[i] == u'+') plain += t[i++];
  bool intDigits = false, fracDigits = false, comma = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c.isDigit() && c.unicode() < 128) {
      plain += c;
      (comma ? fracDigits : intDigits) = true;
    } else if (c == u',' && !comma) {
      plain += u'.';
      comma = true;
    } else {
      break;
    }
  }
  if (!intDigits && !fracDigits) return std::nullopt;
  if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
    plain += u'e';
    ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) plain += t[i++];
    bool expDigits = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
      plain += t[i++];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  // Unlike in leadingNumber, leftover characters reject the whole text: "12 km" and "1.5" both
  // give nullopt.
  if (i != t.size()) return std::nullopt;
  bool ok = false;
  const double v = plain.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

double readNumber(const QString& text) {
  if (text.isEmpty()) return 0.0;
  if (text.contains(u'.')) return leadingNumber(text);
  const auto v = parseGermanNumber(text);
  // A text of blanks alone raises here, because only the truly empty text has already returned 0.
  if (!v) errors::typeMismatch();
  return *v;
}

QString formatInvariantDouble(double value) {
  if (value == 0.0) return QStringLiteral("0");  // also -0
  // 15 digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3".
  QString s = QString::number(value, 'g', 15);
  const qsizetype e = s.indexOf(u'e');
  if (e >= 0) {
    // "1e+20" -> "1E+20", "1.5e-07" -> "1.5E-07"
    QString mantissa = s.left(e), exponent = s.mid(e + 1);
    QChar sign = u'+';
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) {
      sign = exponent[0];
      exponent.remove(0, 1);
    }
    while (exponent.size() > 2 && exponent.startsWith(u'0')) exponent.remove(0, 1);
    s = mantissa + u'E' + sign + exponent.rightJustified(2, u'0');
  }
  return s;
}

QString formatGermanDouble(double value) {
  QString s = formatInvariantDouble(value);
  s.replace(u'.', u',');
  return s;
}

}  // namespace zamo
