// Windows-1252 for libxml2 through the system's own code-page table. libxml2 would otherwise
// use glibc's iconv, which refuses the five bytes the code page leaves undefined, so a document
// holding one of them would not load.

#include "platform/text/win1252.h"
#include "platform/xml/library.h"

#include <libxml/encoding.h>

namespace zamo::xml::detail {
namespace {

// Bytes to UTF-8. Converts as much as fits; every byte has a character.
int windows1252ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (in == nullptr) {
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  const int inMax = *inlen;
  const int outMax = *outlen;
  int i = 0;
  int o = 0;
  for (; i < inMax; ++i) {
    const char16_t ch = text::win1252Char(in[i]);
    const int need = ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
    if (o + need > outMax) break;
    if (need == 1) {
      out[o++] = static_cast<unsigned char>(ch);
    } else if (need == 2) {
      out[o++] = static_cast<unsigned char>(0xC0 | (ch >> 6));
      out[o++] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    } else {
      out[o++] = static_cast<unsigned char>(0xE0 | (ch >> 12));
      out[o++] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
      out[o++] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    }
  }
  *inlen = i;
  *outlen = o;
  return o;
}

// UTF-8 to bytes. A character outside the code page stops the conversion with -2 and *inlen at
// its first byte, so that libxml2 writes it as a character reference and goes on behind it.
int utf8ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (in == nullptr) {
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  const int inMax = *inlen;
  const int outMax = *outlen;
  int i = 0;
  int o = 0;
  auto stop = [&](int result) {
    *inlen = i;
    *outlen = o;
    return result;
  };
  while (i < inMax && o < outMax) {
    const unsigned char lead = in[i];
    int length;
    char32_t code;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return stop(-2);
    }
    if (i + length > inMax) break;  // the rest of the character comes with the next block
    for (int k = 1; k < length; ++k) {
      if ((in[i + k] & 0xC0) != 0x80) return stop(-2);
      code = (code << 6) | (in[i + k] & 0x3F);
    }
    const int byte = code <= 0xFFFF ? text::win1252Byte(static_cast<char16_t>(code)) : -1;
    if (byte < 0) return stop(-2);
    out[o++] = static_cast<unsigned char>(byte);
    i += length;
  }
  return stop(o);
}

}  // namespace

void registerWindows1252() {
  // libxml2 keeps the handler in its table of registered encodings for the program's life.
  xmlNewCharEncodingHandler("WINDOWS-1252", &windows1252ToUtf8, &utf8ToWindows1252);
  xmlAddEncodingAlias("WINDOWS-1252", "CP1252");
}

}  // namespace zamo::xml::detail
