/*
 * Shifts each character within a fixed alphabet by an amount that depends on its position and the
 * key; scrambling subtracts the shift, unscrambling adds it. A marker in front tells scrambled
 * text from plain, so plain text passes through unscrambling unchanged.
 */
#include "foundation/password_scrambler.h"

namespace zamo {
namespace {

// 72 distinct characters; no blank, since trailing blanks are trimmed from INI values.
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&()*+-.";
constexpr qsizetype kAlphabetSize = 72;
static_assert(sizeof(kAlphabet) / sizeof(char16_t) - 1 == kAlphabetSize);

constexpr char16_t kDefaultKey[] = u"q7Xm2Tz9Kp";
constexpr qsizetype kKeySize = 10;
static_assert(sizeof(kDefaultKey) / sizeof(char16_t) - 1 == kKeySize);

const QString& alphabet() {
  static const QString a = QString::fromUtf16(kAlphabet, kAlphabetSize);
  return a;
}

}  // namespace

// An override of the wrong length or with a character outside the alphabet is ignored whole. Text
// comes back only under the key that scrambled it.
QString passwordScrambleKey() {
  const QString fromEnvironment = qEnvironmentVariable("ZAMO_SCRAMBLE_KEY");
  bool usable = fromEnvironment.size() == kKeySize;
  for (const QChar c : fromEnvironment) usable = usable && alphabet().contains(c);
  return usable ? fromEnvironment : QString::fromUtf16(kDefaultKey, kKeySize);
}

QString gsScramblePassword(const QString& text, bool unscramble) {
  const QString marker = QLatin1String(kScrambledPasswordMarker);
  QString input = text;
  if (unscramble) {
    if (!input.startsWith(marker)) return text;
    input.remove(0, marker.size());
  }

  const QString key = passwordScrambleKey();
  const QString& abc = alphabet();
  QString out;
  out.reserve(input.size());
  qsizetype k = 1;  // key position, 1 to 11: the eleventh character shifts by 1
  for (const QChar c : input) {
    const qsizetype p = abc.indexOf(c) + 1;
    if (p > 0) {
      const qsizetype shift = k <= kKeySize ? abc.indexOf(key[k - 1]) + 1 : 1;
      // One wrap is enough, as p and shift both lie in 1 to 72. At k = 11, "A" (p = 1) scrambles
      // to 0, wrapped to 72, "."; back, 73 wraps to 1.
      qsizetype q = unscramble ? p + shift : p - shift;
      if (q > kAlphabetSize) q -= kAlphabetSize;
      if (q < 1) q += kAlphabetSize;
      out += abc[q - 1];
    } else {
      out += c;
    }
    // Characters outside the alphabet also use up a key position, which keeps both directions in
    // step.
    k = k > kKeySize ? 1 : k + 1;
  }
  if (unscramble || out.isEmpty()) return out;
  return marker + out;
}

}  // namespace zamo
