/*
 * Carries the box's text through the stages not loaded, loading and loaded, and weighs it against
 * the last saved text to decide whether a write is due. Load must run first, then Loaded; until
 * then both saves return true and write nothing. Writes use the descriptor and the spelling that
 * Load stored.
 */
#include "birth_date/birth_date_store.h"

#include <utility>

#include "birth_date/birth_date_items.h"

namespace bio {

BirthDateStore::BirthDateStore(std::string directory) : path_(std::move(directory)) {}

std::vector<std::string> BirthDateStore::Load() {
  directory_ = OpenBirthDateDirectory(path_);
  found_ = ReadBirthDateFile(directory_.get());
  stage_ = Stage::kLoading;
  if (found_.kind != StoredBirthDate::Kind::kRead) {
    return {std::string(kDefaultBirthDate)};
  }
  return BirthDateItems(found_.contents);
}

void BirthDateStore::Loaded(std::string text) {
  stage_ = Stage::kLoaded;
  changed_ = false;
  // Copied before the move below, which leaves `text` unspecified.
  saved_ = text;
  text_ = std::move(text);
}

void BirthDateStore::Change(std::string text) {
  // A file of two items changes the box twice while kLoading, and neither counts as an edit.
  changed_ = changed_ || stage_ == Stage::kLoaded;
  text_ = std::move(text);
}

bool BirthDateStore::SaveAccepted() {
  // With no file and 01.01.1900 accepted unchanged, the texts are equal, so only the exit makes
  // the file.
  return stage_ != Stage::kLoaded || saved_ == text_ || Save(SaveMoment::kEarly);
}

bool BirthDateStore::Save() {
  return Save(SaveMoment::kExit);
}

// Before loading there is no date to keep; after it, a save is needed once the box changed, or
// where there is no file.
bool BirthDateStore::Save(SaveMoment moment) {
  if (stage_ != Stage::kLoaded ||
      (!Unreplaceable() && !changed_ && found_.kind != StoredBirthDate::Kind::kAbsent)) {
    return true;
  }
  if (Unreplaceable() || !WriteBirthDateFile(directory_.get(), found_.name, text_, moment)) {
    return false;
  }
  // changed_ stays set, so the exit calls WriteBirthDateFile again even after an early save
  // succeeded.
  saved_ = text_;
  return true;
}

bool BirthDateStore::Unreplaceable() const {
  return found_.kind == StoredBirthDate::Kind::kNotAFile ||
         found_.kind == StoredBirthDate::Kind::kUnsafeLink;
}

std::string BirthDateStore::FilePath() const {
  const std::string directory = Directory().path;
  // The root directory "/" gives "/Bio.ini", without a doubled slash.
  return directory.empty() ? found_.name
                           : directory + (directory.ends_with('/') ? "" : "/") + found_.name;
}

}  // namespace bio
