#include "foundation/payment_data_mask.h"

#include <QRegularExpression>

namespace zamo {
namespace {

// Replaces every letter and digit of the match except the last four by "*".
void maskMatch(QString& text, qsizetype start, qsizetype length) {
  int keep = 4;
  for (qsizetype i = start + length - 1; i >= start; --i) {
    const QChar ch = text[i];
    if (!ch.isLetterOrNumber()) continue;
    if (keep > 0) {
      --keep;
    } else {
      text[i] = QLatin1Char('*');
    }
  }
}

void maskAll(QString& text, const QRegularExpression& pattern) {
  QRegularExpressionMatchIterator it = pattern.globalMatch(text);
  // Masking keeps the length, so the offsets of later matches stay right.
  QString masked = text;
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    maskMatch(masked, match.capturedStart(), match.capturedLength());
  }
  text = masked;
}

}  // namespace

QString maskPaymentData(const QString& text) {
  static const QRegularExpression iban(
      QStringLiteral("(?<![A-Za-z0-9])[A-Za-z]{2}[0-9]{2}(?: ?[A-Za-z0-9]){11,30}(?![A-Za-z0-9])"));
  // A separator that is followed by a digit always continues the run, so every match is a whole run.
  static const QRegularExpression card(QStringLiteral("(?<![0-9])[0-9](?:[ -]?[0-9]){12,}(?![0-9])"));

  QString result = text;
  maskAll(result, iban);
  maskAll(result, card);
  return result;
}

}  // namespace zamo
