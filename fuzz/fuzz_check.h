// What the fuzz targets share: a check that reports the broken property and aborts, so libFuzzer
// keeps the input as a crash, and a copy of a text into a heap block of exactly its length, so
// AddressSanitizer sees any read past the text's end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#define BIO_FUZZ_CHECK(condition)                                                           \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace bio {

class ExactText {
 public:
  explicit ExactText(std::string_view text) : bytes_(text.begin(), text.end()) {}
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }

 private:
  std::vector<char> bytes_;
};

}  // namespace bio
