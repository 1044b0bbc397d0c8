#include "birth_date/birth_date_items.h"

#include "birth_date/utf16_text.h"

namespace bio {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool EndsLine(char c) {
  return c == '\n' || c == '\r';
}
bool EndsItem(char c) {
  return c == ',' || EndsLine(c);
}

std::vector<std::string> Items(std::string_view contents) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = contents.size();
  while (i < n) {
    while (i < n && IsBlank(contents[i])) {
      ++i;
    }
    std::string item;
    if (i < n && contents[i] == '"') {
      const std::size_t close = contents.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? n : close;
      item.assign(contents.substr(i + 1, end - i - 1));
      i = end == n ? n : end + 1;
      // Whatever follows the closing quote up to the item's end is not part of it.
      while (i < n && !EndsItem(contents[i])) {
        ++i;
      }
    } else {
      const std::size_t start = i;
      while (i < n && !EndsItem(contents[i])) {
        ++i;
      }
      std::size_t end = i;
      while (end > start && IsBlank(contents[end - 1])) {
        --end;
      }
      item.assign(contents.substr(start, end - start));
    }
    if (i < n) {
      // A CR LF pair ends one line, not two.
      const bool crlf = contents[i] == '\r' && i + 1 < n && contents[i + 1] == '\n';
      i += crlf ? 2 : 1;
    }
    if (!item.empty()) {
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace

std::vector<std::string> BirthDateItems(std::string_view contents) {
  // Windows editors save "Unicode" text as UTF-16 with a byte-order mark.
  for (const bool bigEndian : {false, true}) {
    if (contents.starts_with(bigEndian ? kUtf16BigEndianMark : kUtf16LittleEndianMark)) {
      return Items(Utf16ToLatin1(contents.substr(2), bigEndian));
    }
  }
  // Editors may open a file with a UTF-8 byte-order mark; it is no part of the date.
  return Items(
      contents.substr(contents.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0));
}

}  // namespace bio
