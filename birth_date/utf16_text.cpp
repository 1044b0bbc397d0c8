/*
 * Turns UTF-16 bytes into 8-bit text in one pass, reading two bytes at a time.
 */
#include "birth_date/utf16_text.h"

namespace bio {
namespace {

bool IsHighSurrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string Utf16ToLatin1(std::string_view bytes, bool bigEndian) {
  std::string text;
  const auto unitAt = [&](std::size_t i) -> unsigned {
    // Without unsigned char, a byte such as E4 could turn negative and fill the higher bits.
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? first << 8 | second : second << 8 | first;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = unitAt(i);
    if (unit <= 0xFF) {
      text += static_cast<char>(unit);
      continue;
    }
    // A pair of surrogates is one character.
    if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
      // Skips the low half; the loop's step skips the high one. D83D DE00 gives "?", D83D 0041
      // gives "?A".
      i += 2;
    }
    text += '?';
  }
  return text;
}

}  // namespace bio
