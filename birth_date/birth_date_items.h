// The birth-date file as it is read: a sequence of items, each ending at a comma or at the end
// of a line (LF, CR LF or a lone CR). Blanks and tabs around an item are dropped; an item in
// double quotes is taken as it stands between them, commas included. Empty items, empty lines
// among them, are skipped, so a stray line end never wipes out the stored date. Everything else
// passes byte for byte, except a UTF-8 byte-order mark at the very start, which is dropped. A
// file that starts with a UTF-16 byte-order mark (FF FE or FE FF) is UTF-16 text: it is read as
// the 8-bit text Utf16ToLatin1 makes of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bio {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> BirthDateItems(std::string_view contents);

}  // namespace bio
