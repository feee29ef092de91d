#include "foundation/payment_data_mask.h"

#include <QList>

namespace zamo {
namespace {

constexpr int kKeep = 4;
constexpr int kShortestCard = 13;
constexpr int kLongestCard = 19;
constexpr int kShortestIban = 15;
constexpr int kLongestIban = 34;

OrderPaymentData& currentOrderData() {
  static OrderPaymentData data;
  return data;
}

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiAlnum(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); }

// Whether position `i` of the text is a letter or digit (false outside the text).
bool alnumAt(const QString& text, qsizetype i) { return i >= 0 && i < text.size() && text.at(i).isLetterOrNumber(); }

struct Span {
  qsizetype start;
  qsizetype end;  // one past the last character
};

// Masks the matches found in the original text on a copy of it; a match within a kept span (the
// order's TransactionID) is left alone.
class Masker {
 public:
  explicit Masker(const QString& text) : m_text(text), m_result(text) {}

  void keep(Span span) { m_kept << span; }

  void mask(Span span) {
    for (const Span& kept : m_kept) {
      if (kept.start <= span.start && span.end <= kept.end) return;
    }
    int keep = kKeep;
    for (qsizetype i = span.end - 1; i >= span.start; --i) {
      if (!m_text.at(i).isLetterOrNumber()) continue;
      if (keep > 0) {
        --keep;
      } else {
        m_result[i] = u'*';
      }
    }
  }

  const QString& text() const { return m_text; }
  const QString& result() const { return m_result; }

 private:
  const QString& m_text;
  QString m_result;
  QList<Span> m_kept;
};

// Every occurrence of the TransactionID, widened over the letters and digits glued to it.
void keepTransactionId(Masker& masker, const QString& id) {
  if (id.isEmpty()) return;
  const QString& text = masker.text();
  for (qsizetype at = text.indexOf(id); at >= 0; at = text.indexOf(id, at + 1)) {
    Span span{at, at + id.size()};
    while (alnumAt(text, span.start - 1)) --span.start;
    while (alnumAt(text, span.end)) ++span.end;
    masker.keep(span);
  }
}

// The forms in which the bank step and the log lines quote a payment value.
QStringList formsOf(const QString& value) {
  const QString given = value.trimmed();
  QString joined;
  QString digits;
  for (const QChar c : given) {
    if (c != u' ' && c != u'-') joined += c;
    if (isAsciiDigit(c)) digits += c;
  }
  qsizetype zeros = 0;
  while (zeros < digits.size() && digits.at(zeros) == u'0') ++zeros;
  QStringList forms;
  for (const QString& form : {given, joined, digits, digits.mid(zeros)}) {
    if (form.size() > kKeep && !forms.contains(form)) forms << form;
  }
  return forms;
}

void maskValue(Masker& masker, const QString& value) {
  const QString& text = masker.text();
  for (const QString& form : formsOf(value)) {
    for (qsizetype at = text.indexOf(form, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(form, at + 1, Qt::CaseInsensitive)) {
      const qsizetype end = at + form.size();
      if (!alnumAt(text, at - 1) && !alnumAt(text, end)) masker.mask({at, end});
    }
  }
}

// The value of a letter in the IBAN check: A is 10, ..., Z is 35.
int ibanDigitValue(QChar c) {
  return isAsciiDigit(c) ? c.unicode() - u'0' : QChar::toUpper(c.unicode()) - u'A' + 10;
}

// ISO 7064 mod 97 over the IBAN with its first four characters moved to the end.
bool passesIbanCheck(const QString& iban) {
  const QString moved = iban.mid(4) + iban.left(4);
  int rest = 0;
  for (const QChar c : moved) {
    const int v = ibanDigitValue(c);
    rest = (v >= 10 ? rest * 100 + v : rest * 10 + v) % 97;
  }
  return rest == 1;
}

// Searches from `start` (two letters and two digits, nothing alphanumeric before) for the longest
// stretch of single-blank separated letters and digits that ends at a group's end and passes the
// IBAN check; its end, or -1.
qsizetype ibanEnd(const QString& text, qsizetype start) {
  QString compact;
  QList<qsizetype> ends;     // where a group ends, in the order found
  QList<qsizetype> lengths;  // letters and digits up to each of those ends
  qsizetype i = start;
  while (i < text.size() && compact.size() < kLongestIban) {
    if (isAsciiAlnum(text.at(i))) {
      compact += text.at(i);
      ++i;
      if (i == text.size() || !isAsciiAlnum(text.at(i))) {
        ends << i;
        lengths << compact.size();
      }
    } else if (text.at(i) == u' ' && i + 1 < text.size() && isAsciiAlnum(text.at(i + 1))) {
      ++i;
    } else {
      break;
    }
  }
  // Only a group's end can end the IBAN: a stretch cut off inside a group would stand glued to the
  // next letter or digit.
  for (qsizetype k = ends.size() - 1; k >= 0; --k) {
    if (lengths.at(k) < kShortestIban) break;
    if (passesIbanCheck(compact.left(lengths.at(k)))) return ends.at(k);
  }
  return -1;
}

void maskIbans(Masker& masker) {
  const QString& text = masker.text();
  for (qsizetype i = 0; i + 4 <= text.size(); ++i) {
    if (i > 0 && isAsciiAlnum(text.at(i - 1))) continue;
    if (!isAsciiLetter(text.at(i)) || !isAsciiLetter(text.at(i + 1)) || !isAsciiDigit(text.at(i + 2)) ||
        !isAsciiDigit(text.at(i + 3))) {
      continue;
    }
    const qsizetype end = ibanEnd(text, i);
    if (end < 0) continue;
    masker.mask({i, end});
    i = end;
  }
}

bool passesLuhnCheck(const QString& digits) {
  int sum = 0;
  bool twice = false;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    int d = digits.at(i).unicode() - u'0';
    if (twice) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

void maskCards(Masker& masker) {
  const QString& text = masker.text();
  qsizetype i = 0;
  while (i < text.size()) {
    if (!isAsciiDigit(text.at(i))) {
      ++i;
      continue;
    }
    // A separator followed by a digit always continues the run, so every run is taken whole.
    const qsizetype start = i;
    QString digits;
    while (i < text.size()) {
      if (isAsciiDigit(text.at(i))) {
        digits += text.at(i++);
      } else if ((text.at(i) == u' ' || text.at(i) == u'-') && i + 1 < text.size() && isAsciiDigit(text.at(i + 1))) {
        ++i;
      } else {
        break;
      }
    }
    if (digits.size() >= kShortestCard && digits.size() <= kLongestCard && passesLuhnCheck(digits)) {
      masker.mask({start, i});
    }
  }
}

}  // namespace

QString maskPaymentData(const QString& text) {
  if (text.isEmpty()) return text;
  const OrderPaymentData& order = currentOrderData();
  Masker masker(text);
  keepTransactionId(masker, order.transactionId);
  for (const QString& value : order.values) maskValue(masker, value);
  maskIbans(masker);
  maskCards(masker);
  return masker.result();
}

QString maskPaymentValue(const QString& value) {
  Masker masker(value);
  masker.mask({0, value.size()});
  return masker.result();
}

void setOrderPaymentData(const OrderPaymentData& data) { currentOrderData() = data; }

const OrderPaymentData& orderPaymentData() { return currentOrderData(); }

}  // namespace zamo
