// A fresh temporary directory for the tests of the birth-date file, and reading and writing in
// it byte for byte.
#pragma once

#include <QTemporaryDir>
#include <string>
#include <string_view>

namespace bio {

// Writes `contents` to `path`, replacing what was there; a failure fails the running test.
void PutFile(const std::string& path, std::string_view contents);

struct Scratch {
  std::string Path(const char* name) const { return directory_ + '/' + name; }
  void Put(const char* name, std::string_view contents) const { PutFile(Path(name), contents); }
  // The file's bytes, or "<missing>".
  std::string Get(const char* name) const;
  // The directory's entries, sorted byte by byte and joined for readable failures.
  std::string Names() const { return NamesIn(directory_); }
  // The same for any directory.
  static std::string NamesIn(const std::string& directory);

  QTemporaryDir temporary_;
  std::string directory_ = temporary_.path().toStdString();
};

}  // namespace bio
