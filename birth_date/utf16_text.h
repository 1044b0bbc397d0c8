// UTF-16 text, as Windows editors save "Unicode" text, read as the 8-bit text the birth-date
// file holds otherwise.
#pragma once

#include <string>
#include <string_view>

namespace bio {

inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// UTF-16 text (without its mark) as 8-bit text: each character up to U+00FF as its Latin-1 byte,
// every other one (a pair of surrogates counts as one, as does a lone surrogate) as '?'. A last
// odd byte is dropped.
std::string Utf16ToLatin1(std::string_view bytes, bool bigEndian);

}  // namespace bio
