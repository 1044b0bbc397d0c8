// The birth date kept between runs: the one place that decides what is read from the birth-date
// file, when the box's text is written back, and what is left alone.
//
// The main window holds one store and tells it what becomes of the birth-date box: the texts
// the file gives at start (Load, then Loaded with what the box then shows), each later change
// (Change), a complete date that Compute accepted (SaveAccepted, at once, so that the date
// outlives a kill, a crash or a lost display), and the end of the program (Save). The store keeps
// the box's text itself: the exit reads no widget.
//
// The rules:
// - Loading saves nothing: a file of several items, or one with other bytes around the date,
//   stays as it is until the exit writes it.
// - An accepted date is saved when it differs from the date the next start would show: the
//   one shown after loading, or the last one saved. Nothing is saved while loading.
// - The exit writes the box's text, whatever it holds, except over a file that could not be
//   read while the box has not changed since loading (it shows the default date, not the
//   file's). A file that already holds that text is left as it is, and the save is done: an
//   unchanged run ends quietly even where nothing can be written. The file is compared as it
//   is at the exit, so the last copy of the program to end wins.
// - A name that is no regular file (a directory, device, FIFO, a link to none) or a link that
//   another user placed in a shared directory is never replaced: every save that would write
//   fails.
// - A file the user may not write is never replaced either; where the directory will not take
//   a new file, the file is written in place (see birth_date_file.h).
// - Nothing is saved before the file has been loaded: a store that never read the file knows
//   no date to keep.
//
// The directory is opened once, at loading, and every save is made through it.
//
// Standard library and POSIX only, in the birth-date file's library (bio_birth_date).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "birth_date/birth_date_file.h"

namespace bio {

// What the box shows when the file gives no date.
inline constexpr std::string_view kDefaultBirthDate = "01.01.1900";

class BirthDateStore {
 public:
  // The file in `directory`, the working directory unless a test names another.
  explicit BirthDateStore(std::string directory = ".");

  // Opens the directory and reads the file. Returns the texts the box takes in turn, the last one
  // staying: the file's items, none for a file without any, or kDefaultBirthDate when the file is
  // missing or could not be read. What the box is told until Loaded is part of loading, not a
  // change.
  std::vector<std::string> Load();
  // Loading has ended with the box holding `text`.
  void Loaded(std::string text);

  // The box now holds `text`; after loading, that is a change.
  void Change(std::string text);

  // The box holds a complete date that Compute accepted: saves it now if a save is needed and
  // the next start would show another date. True unless a save was tried and failed.
  bool SaveAccepted();
  // The exit's save: writes the box's text if a save is needed. False when it failed, or when
  // the name can never be replaced.
  bool Save();

  // Whether Save would write: after loading, unless the name is no regular file, or the file
  // could not be read and the box has not changed since.
  bool SaveNeeded() const;
  // Whether the last save tried failed.
  bool Failed() const { return failed_; }

  // How the file was found, and its name as found (the spelling a save writes back).
  StoredBirthDate::Kind Found() const { return found_.kind; }
  const std::string& FileName() const { return found_.name; }

 private:
  bool Write();
  // Whether the name found can never be replaced.
  bool Unreplaceable() const;

  enum class Stage { kNotLoaded, kLoading, kLoaded };

  std::string path_;
  Descriptor directory_;
  Stage stage_ = Stage::kNotLoaded;
  StoredBirthDate found_;
  std::string text_;
  bool changed_ = false;
  // The date the next start would show: the text shown after loading, or the last one saved.
  std::string saved_;
  bool failed_ = false;
};

}  // namespace bio
