/*
 * Builds the information window from a table of control specs, fills its list on load and lets its
 * one button close it.
 */
#include "info/frm_info.h"

#include "forms/icons.h"
#include "forms/qt_text.h"
#include "info/info_text.h"

namespace bio {
namespace {

constexpr FormSpec kForm{"Info", 6780, 4035, BorderStyle::kSizable};

// clang-format off
constexpr ControlSpec kControls[] = {
  {.name = "List1", .kind = ControlKind::kListBox,
   .left = 240, .top = 240, .width = 6255, .height = 3180, .tabIndex = 0,
   .backColor = Rgb{255, 255, 192}, .accessibleName = "Theorie zum Biorhythmus"},
  {.name = "Command1", .kind = ControlKind::kButton, .caption = "ok",
   .left = 2760, .top = 3600, .width = 1335, .height = 255, .tabIndex = 1,
   .accessibleName = "OK", .accessibleDescription = "Schließt das Fenster."},
};
// clang-format on

}  // namespace

// The base class receives kControls before these members are initialised, so each name looked up
// here must match a .name in that table.
FrmInfo::FrmInfo(QWidget* parent)
    : Form(kForm, kControls, parent),
      List1(Control<ListBox>("List1")),
      Command1(Control<Button>("Command1")) {
  setWindowIcon(ProgramIcon());
  connect(Command1, &Button::Click, this, &FrmInfo::Command1_Click);
}

// Appends to the list without emptying it first, so it relies on running once per window.
void FrmInfo::Form_Load() {
  CentreOnScreen();
  for (const std::string_view line : InfoLines()) {
    List1->AddItem(ToQString(line));
  }
  List1->clearSelection();
}

// Focus goes to the button although the list comes first in the tab order.
void FrmInfo::Form_Activate() {
  Command1->setFocus();
}

void FrmInfo::Command1_Click() {
  Unload();
}

}  // namespace bio
