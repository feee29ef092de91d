/*
 * Packs up to seven yes/no flags into the text behind a shop order id and reads them back. Reading
 * splits at the first bar and turns the characters into bits. Changing a flag decodes the bits,
 * alters them and writes the whole text anew, so the flag part comes out normalized to seven
 * characters.
 */
#include "foundation/shop_order_flags.h"

#include "foundation/settings.h"

namespace zamo {
namespace {

constexpr int kFlagCount = 7;

}  // namespace

QString gsFlagText(const QString& text) {
  const qsizetype bar = text.indexOf(u'|');
  return bar < 0 ? text : text.left(bar);
}

std::int16_t gnFlagBits(const QString& text) {
  const qsizetype bar = text.indexOf(u'|');
  return bar < 0 ? 0 : gnTextToBits(text.mid(bar + 1));
}

QString gsBitsToText(std::int16_t flags) {
  QString result(kFlagCount, u'0');
  for (int i = 0; i < kFlagCount; ++i) {
    if (flags & (1 << i)) result[i] = u'1';
  }
  return result;
}

std::int16_t gnTextToBits(const QString& text) {
  std::int16_t flags = 0;
  for (int i = 0; i < kFlagCount && i < text.size(); ++i) {
    if (text[i] == u'1') flags = static_cast<std::int16_t>(flags | (1 << i));
  }
  return flags;
}

QString gsFlagBitsDisplay(std::int16_t flags) { return gsBitsToText(flags).replace(u'0', u'_'); }

QString gsSetFlagBit(const QString& text, std::int16_t flag, bool set) {
  const std::int16_t flags = gnFlagBits(text);
  // With "A1|1000000" and flag 4 to set, the bits go from 1 to 5 and the result is "A1|1010000".
  const auto changed = static_cast<std::int16_t>(set ? (flags | flag) : (flags & ~flag));
  return gsFlagText(text) + u'|' + gsBitsToText(changed);
}

QString gsStripShopID(const QString& text) {
  if (!cfg.ShopID.isEmpty() && text.startsWith(cfg.ShopID, Qt::CaseSensitive)) return text.mid(cfg.ShopID.size());
  return text;
}

}  // namespace zamo
