#include "birth_date/birth_date_store.h"

#include <utility>

#include "birth_date/birth_date_items.h"

namespace bio {

BirthDateStore::BirthDateStore(std::string directory) : directory_(std::move(directory)) {}

std::vector<std::string> BirthDateStore::Load() {
  found_ = ReadBirthDateFile(directory_);
  stage_ = Stage::kLoading;
  if (found_.kind != StoredBirthDate::Kind::kRead) {
    return {std::string(kDefaultBirthDate)};
  }
  return BirthDateItems(found_.contents);
}

void BirthDateStore::Loaded(std::string text) {
  stage_ = Stage::kLoaded;
  changed_ = false;
  saved_ = text;
  text_ = std::move(text);
}

void BirthDateStore::Change(std::string text) {
  changed_ = changed_ || stage_ == Stage::kLoaded;
  text_ = std::move(text);
}

bool BirthDateStore::SaveAccepted() {
  return !SaveNeeded() || saved_ == text_ || Write();
}

bool BirthDateStore::Save() {
  return !SaveNeeded() || Write();
}

bool BirthDateStore::SaveNeeded() const {
  return stage_ == Stage::kLoaded &&
         (found_.kind != StoredBirthDate::Kind::kUnreadable || changed_);
}

bool BirthDateStore::Write() {
  failed_ = !WriteBirthDateFile(directory_, found_.name, text_);
  if (!failed_) {
    saved_ = text_;
  }
  return !failed_;
}

}  // namespace bio
