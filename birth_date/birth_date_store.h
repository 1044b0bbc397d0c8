// The birth date kept between runs: the one place that decides what is read from the birth-date
// file, when the box's text is written back, and what is left alone. How a save writes, and
// which files it never writes, is the save rule in birth_date_file.h.
//
// The main window holds one store and tells it what becomes of the birth-date box: the texts
// the file gives at start (Load, then Loaded with what the box then shows), each later change
// (Change), a complete date that Compute accepted (SaveAccepted, at once, so that the date
// outlives a kill, a crash or a lost display), and the end of the program (Save). The store keeps
// the box's text itself: the exit reads no widget.
//
// When it saves:
// - Loading saves nothing, and neither does a run in which the box never changed: a file that
//   exists keeps its bytes, whatever they are (several items, other bytes around the date, an
//   encoding or text the box cannot show), and only a missing file is made, with the box's date.
// - An accepted date is saved when it differs from the date the next start would show: the
//   one shown after loading, or the last one saved.
// - Once the box has changed, the exit writes its text, whatever it holds. The file is compared
//   as it is at the exit, so the last copy of the program to end wins.
// - A name that is no regular file, and a link that is never followed, fail every save.
// - Nothing is saved before the file has been loaded: a store that never read the file knows
//   no date to keep.
//
// The directory is opened once, at loading, and every save is made through it.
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

  // The box holds a complete date that Compute accepted: saves it now where the next start would
  // show another date. True unless a save was tried and failed.
  bool SaveAccepted();
  // The exit's save: writes the box's text where it changed or no file exists. False when it
  // failed, or when the name can never be replaced.
  bool Save();

  // How the file was found, and its name as found (the spelling a save writes back).
  StoredBirthDate::Kind Found() const { return found_.kind; }
  const std::string& FileName() const { return found_.name; }
  // The directory held, as the system names it now.
  DirectoryPath Directory() const { return PathOfDirectory(directory_.get()); }
  // The file's path in that directory; the name alone where the directory has no path within
  // PATH_MAX.
  std::string FilePath() const;

 private:
  bool Save(SaveMoment moment);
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
};

}  // namespace bio
