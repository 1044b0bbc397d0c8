// Any bytes as the birth-date file, through the store's load and saves on a real file system:
// start (read the file, hand its texts to the box as the main window does), then the box's date
// accepted as it stands, then exit without a change: the file must stay byte for byte through
// all of it, whatever it holds. Then a date typed and the exit again: the file must then hold
// exactly that date and a CR LF. The first byte of the input picks whether the file is padded
// past the size bound.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "birth_date/birth_date_file.h"
#include "birth_date/birth_date_store.h"
#include "fuzz/fuzz_check.h"

namespace bio {
namespace {

// A directory of the run's own in TMPDIR (the build tree, as a test), removed when the run ends.
const std::string& Directory();

void RemoveDirectory() {
  std::remove((Directory() + "/Bio.ini").c_str());
  rmdir(Directory().c_str());
}

const std::string& Directory() {
  static const std::string directory = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : "/tmp") +
                       "/birth_date_file_fuzz.XXXXXX";
    BIO_FUZZ_CHECK(mkdtemp(name.data()) != nullptr);
    return name;
  }();
  // Registered once the directory's name is made, so it runs before the name is destroyed.
  static const bool removedAtExit = std::atexit(RemoveDirectory) == 0;
  BIO_FUZZ_CHECK(removedAtExit);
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

  BirthDateStore store(Directory());
  std::string shown(kDefaultBirthDate);
  for (const std::string& text : store.Load()) {
    store.Change(text);
    shown = text;
  }
  store.Loaded(shown);
  BIO_FUZZ_CHECK(store.FileName() == "Bio.ini");
  BIO_FUZZ_CHECK(store.SaveAccepted() && Get(path) == contents);
  BIO_FUZZ_CHECK(store.Found() ==
                 (oversized ? StoredBirthDate::Kind::kUnreadable : StoredBirthDate::Kind::kRead));
  BIO_FUZZ_CHECK(store.Save() && Get(path) == contents);
  store.Change("01.02.1980");
  BIO_FUZZ_CHECK(store.Save() && Get(path) == "01.02.1980\r\n");
  return 0;
}
