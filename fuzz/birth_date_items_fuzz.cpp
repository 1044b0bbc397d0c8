// Any bytes as the birth-date file. BirthDateItems must return exactly the items of the splitter
// below, which walks the bytes one at a time through the reader's rules: a UTF-8 byte-order mark
// at the start is dropped; after a UTF-16 one (FF FE, FE FF) the C library's iconv decodes the
// rest, each character up to U+00FF taken as its byte and any other as '?' (input that iconv
// finds no valid UTF-16 is not judged); an item ends at a comma,
// CR or LF (a CR LF pair only adds an empty item, and empty items are skipped); blanks and tabs
// around it are dropped; an item opening with a double quote is the text up to the next one
// (to the end of the contents if none follows), and the rest of that item is ignored.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "birth_date/birth_date_items.h"
#include "fuzz/fuzz_check.h"

namespace bio {
namespace {

std::vector<std::string> ReferenceItems(std::string_view contents) {
  enum class State { BeforeItem, Plain, Quoted, AfterQuote };
  std::vector<std::string> items;
  std::string item;
  State state = State::BeforeItem;
  auto finishItem = [&] {
    if (state == State::Plain) {
      while (item.ends_with(' ') || item.ends_with('\t')) {
        item.pop_back();
      }
    }
    if (!item.empty()) {
      items.push_back(item);
    }
    item.clear();
    state = State::BeforeItem;
  };

  for (char c : contents) {
    const bool endsItem = c == ',' || c == '\r' || c == '\n';
    switch (state) {
      case State::BeforeItem:
        if (c == '"') {
          state = State::Quoted;
        } else if (endsItem) {
          finishItem();
        } else if (c != ' ' && c != '\t') {
          item.push_back(c);
          state = State::Plain;
        }
        break;
      case State::Plain:
        if (endsItem) {
          finishItem();
        } else {
          item.push_back(c);
        }
        break;
      case State::Quoted:
        if (c == '"') {
          state = State::AfterQuote;
        } else {
          item.push_back(c);
        }
        break;
      case State::AfterQuote:
        if (endsItem) {
          finishItem();
        }
        break;
    }
  }
  finishItem();
  return items;
}

std::optional<std::string> ReferenceUtf16(std::string_view bytes, bool bigEndian) {
  bytes = bytes.substr(0, bytes.size() / 2 * 2);
  const iconv_t decoder = iconv_open("UTF-32LE", bigEndian ? "UTF-16BE" : "UTF-16LE");
  BIO_FUZZ_CHECK(decoder != reinterpret_cast<iconv_t>(-1));
  std::string input(bytes);
  std::string output(input.size() * 2, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t inLeft = input.size();
  std::size_t outLeft = output.size();
  const bool valid = iconv(decoder, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(decoder);
  if (!valid) {
    return std::nullopt;
  }
  std::string text;
  for (std::size_t i = 0; i + 4 <= output.size() - outLeft; i += 4) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(output[i + k]); };
    const std::uint32_t character = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    text += character <= 0xFF ? static_cast<char>(character) : '?';
  }
  return text;
}

// The text the reader splits: without a UTF-8 mark, or decoded from UTF-16.
std::optional<std::string> ReferenceText(std::string_view contents) {
  if (contents.starts_with("\xFF\xFE") || contents.starts_with("\xFE\xFF")) {
    return ReferenceUtf16(contents.substr(2), contents[0] == '\xFE');
  }
  if (contents.starts_with("\xEF\xBB\xBF")) {
    contents.remove_prefix(3);
  }
  return std::string(contents);
}

void Print(const char* title, const std::vector<std::string>& items) {
  std::fprintf(stderr, "%s (%zu):\n", title, items.size());
  for (const std::string& item : items) {
    std::fprintf(stderr, "  [");
    for (unsigned char c : item) {
      std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    }
    std::fprintf(stderr, "]\n");
  }
}

}  // namespace
}  // namespace bio

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bio;
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> text = ReferenceText(contents);
  if (!text) {
    return 0;
  }
  const std::vector<std::string> items = BirthDateItems(contents);
  const std::vector<std::string> expected = ReferenceItems(*text);
  if (items != expected) {
    Print("BirthDateItems", items);
    Print("expected", expected);
  }
  BIO_FUZZ_CHECK(items == expected);
  return 0;
}
