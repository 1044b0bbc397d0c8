// Any bytes as the birth-date file, through the program's load and save on a real file system:
// start (read the file, take its items as the main window does), then exit without a change.
// The file must then hold exactly the date the window showed and a CR LF, byte for byte: the
// last item, or the designed date when the file held none. A file over the size bound must be
// left untouched. The first byte of the input picks whether it is padded past the bound.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "main_window/birth_date_file.h"
#include "main_window/birth_date_items.h"

namespace bio {
namespace {

const std::string& Directory() {
  static const std::string directory = [] {
    char name[] = "/tmp/birth_date_file_fuzz.XXXXXX";
    BIO_FUZZ_CHECK(mkdtemp(name) != nullptr);
    return std::string(name);
  }();
  return directory;
}

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  BIO_FUZZ_CHECK(file.good());
}

std::string Get(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace
}  // namespace bio

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bio;
  if (size == 0) {
    return 0;
  }
  const bool oversized = data[0] == 0xFF;
  std::string contents(reinterpret_cast<const char*>(data + 1), size - 1);
  if (oversized) {
    while (contents.size() <= kMaxBirthDateFileSize) {
      contents += contents.empty() ? std::string("7") : contents;
    }
  }
  const std::string path = Directory() + "/Bio.ini";
  Put(path, contents);

  const StoredBirthDate stored = ReadBirthDateFile(Directory());
  BIO_FUZZ_CHECK(stored.name == "Bio.ini");
  if (oversized) {
    BIO_FUZZ_CHECK(stored.kind == StoredBirthDate::Kind::kUnreadable);
    BIO_FUZZ_CHECK(Get(path) == contents);  // an unchanged date is not saved over it
    return 0;
  }
  BIO_FUZZ_CHECK(stored.kind == StoredBirthDate::Kind::kRead && stored.contents == contents);
  std::string shown = "01.01.1900";
  for (const std::string& item : BirthDateItems(stored.contents)) {
    shown = item;
  }
  BIO_FUZZ_CHECK(WriteBirthDateFile(Directory(), stored.name, shown));
  BIO_FUZZ_CHECK(Get(path) == shown + "\r\n");
  return 0;
}
