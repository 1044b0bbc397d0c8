#include "forms/shared_palettes_and_icons.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bio {
namespace {

struct Shared {
  // As many as there are distinct sets of button colours: a handful per theme.
  std::vector<QPalette> buttonPalettes;
  std::map<std::string, QIcon> icons;
};

Shared* shared = nullptr;

// Made on first use; released by the QApplication's destructor.
Shared& TheShared() {
  if (!shared) {
    Q_ASSERT(QCoreApplication::instance());
    shared = new Shared;
    qAddPostRoutine([] {
      delete shared;
      shared = nullptr;
    });
  }
  return *shared;
}

}  // namespace

QPalette SharedButtonPalette(const QPalette& palette) {
  std::vector<QPalette>& palettes = TheShared().buttonPalettes;
  const auto known = std::find(palettes.begin(), palettes.end(), palette);
  QPalette result = known != palettes.end() ? *known : palettes.emplace_back(palette);
  // The group (active, inactive, disabled) is the button's state, not part of the identity.
  result.setCurrentColorGroup(palette.currentColorGroup());
  return result;
}

QIcon SharedIcon(const char* name, QIcon (*make)()) {
  QIcon& icon = TheShared().icons[name];
  if (icon.isNull()) {
    icon = make();
  }
  return icon;
}

}  // namespace bio
