#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Status flags stored behind a shop order id: "<shop order id>|<seven flag characters>". Flag
// character k (from 1, left to right) is "1" when the flag of value 2 to the power k-1 is set, so
// the flag values are 1, 2, 4, ..., 64 and a set of flags is their sum (0 to 127). None of these
// functions fails on any text.

// The part before the first "|"; the whole text when it holds none.
QString gsFlagText(const QString& text);

// The flags behind the first "|" (gnTextToBits); 0 when the text holds no "|".
std::int16_t gnFlagBits(const QString& text);

// Seven characters "0" or "1" for the flags of values 1 to 64; higher bits are not shown.
QString gsBitsToText(std::int16_t flags);

// The sum of the flag values whose positions 1 to 7 hold "1"; any other character, and a position
// beyond the end of the text, counts as unset; characters after the seventh are ignored.
std::int16_t gnTextToBits(const QString& text);

// gsBitsToText with every "0" as "_", for SQL LIKE patterns in which "_" matches any character.
QString gsFlagBitsDisplay(std::int16_t flags);

// The text with the flag set (set true) or cleared (set false): the shop order id, "|" and seven
// flag characters, also for a text that had no "|" before. Meant for single flag values; a value
// of several bits sets or clears all of them.
QString gsSetFlagBit(const QString& text, std::int16_t flag, bool set);

// The text without the leading ShopID when ShopID is not empty and the text begins with it (letter
// case counts); otherwise the text unchanged.
QString gsStripShopID(const QString& text);

}  // namespace zamo
