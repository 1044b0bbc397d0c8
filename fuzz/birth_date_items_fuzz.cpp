// Any bytes as the birth-date file. BirthDateItems must return exactly the items of the splitter
// below, which walks the bytes one at a time through the reader's rules: a UTF-8 byte-order mark
// at the start is dropped; an item ends at a comma,
// CR or LF (a CR LF pair only adds an empty item, and empty items are skipped); blanks and tabs
// around it are dropped; an item opening with a double quote is the text up to the next one
// (to the end of the contents if none follows), and the rest of that item is ignored.
#include <cstdint>
#include <cstdio>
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

  if (contents.starts_with("\xEF\xBB\xBF")) {
    contents.remove_prefix(3);
  }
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
  const std::vector<std::string> items = BirthDateItems(contents);
  const std::vector<std::string> expected = ReferenceItems(contents);
  if (items != expected) {
    Print("BirthDateItems", items);
    Print("expected", expected);
  }
  BIO_FUZZ_CHECK(items == expected);
  return 0;
}
