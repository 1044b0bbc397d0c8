// A window built from a table of controls in twips, with the events its rules are written
// against. The table is the window's design: positions, sizes, captions, colours, fonts,
// visibility and tab order read as in the window's layout; the events arrive as virtual
// handlers named like the window's rules (Form_Load, Form_Activate, ...). A window looks its
// controls up by name (and array index) in its constructor, typed: a name the table lacks ends
// the program there, in every build. There is no Paint handler: what a window draws is kept in
// its picture boxes, which repaint themselves.
//
// Where Qt's defaults differ from what the windows expect, Form and its controls adapt them:
// - Load runs once, before the window is first shown (Show), so a message box raised there
//   appears before the window does.
// - Activate runs when the window becomes the active one of this program, not again when the
//   user merely returns from another program.
// - MouseMove runs only while the mouse is over the window's own background; over a control it
//   belongs to that control (Qt would pass it on to the window).
// - Unload runs once, whether the window is closed by its close box or by code.
// - Resize also runs when the window moves to another screen, whose pixel ratio may differ.
// - Controls without a font of their own take kDefaultFont, set on every window, not the
//   desktop's font, so a desktop font (which replaces the application's font) cannot change the
//   layout.
// - The outer size is the client area plus the frame the layout was designed for (120 x 405
//   twips for a sizable window), whatever the window manager draws, so a layout that fills the
//   window fits its client area on every desktop.
// - A window opens on the primary monitor, or on the monitor of the window that opens it, and
//   places itself on that monitor's available area, whatever the monitors' positions around it.
//   On Wayland the compositor places windows and Move does nothing.
#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "forms/controls.h"
#include "forms/drawing_surface.h"
#include "forms/fonts.h"
#include "forms/twips.h"

namespace bio {

enum class ControlKind { kLabel, kTextBox, kButton, kPicture, kListBox, kFrame };
enum class Alignment { kLeft, kRight, kCenter };
enum class BorderStyle { kSizable, kFixedSingle };

// The theme's background of text boxes and lists (white in most themes), resolved when the
// control is created.
struct ThemeBase {};
inline constexpr ThemeBase kThemeBase{};

// A control's colour: fixed, or the theme's.
using ColorSpec = std::variant<Rgb, ThemeBase>;

struct ControlSpec {
  const char* name;
  ControlKind kind;
  const char* caption = "";  // '&' marks the access key
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int tabIndex = -1;  // order of focus; -1 keeps the control out of the tab order
  bool visible = true;
  bool autoSize = false;
  bool border = false;
  Alignment alignment = Alignment::kLeft;
  int maxLength = 0;  // text boxes: characters that typing may bring in; 0 for no limit
  TextInput input = TextInput::kText;  // text boxes: what input methods are told they take
  std::optional<ColorSpec> foreColor{};
  std::optional<ColorSpec> backColor{};
  FontSpec font{};
  const char* container = nullptr;  // the frame the control lies in, positioned relative to it
  // 0 or more: an element of the control array `name`, found by name and index and shown to Qt
  // as "name(index)"; the elements share their handlers.
  int index = -1;
  // What a screen reader speaks: the name (nullptr: the caption, or a label's text) and a
  // longer description (nullptr: none).
  const char* accessibleName = nullptr;
  const char* accessibleDescription = nullptr;
};

struct FormSpec {
  const char* title;
  int clientWidth;
  int clientHeight;
  BorderStyle border = BorderStyle::kSizable;
  std::optional<Rgb> backColor{};
};

class Form : public QWidget {
  Q_OBJECT

 public:
  Form(const FormSpec& form, std::span<const ControlSpec> controls, QWidget* parent = nullptr);
  ~Form() override;

  // Loads the window the first time, then shows it modeless and makes it the active window.
  void Show();
  // Closes the window; Unload runs once.
  void Unload() { close(); }

  QString Title() const { return title_; }
  void SetTitle(const QString& title);

  // Geometry in twips; the outer size includes the designed frame.
  void Move(int left, int top) { move(ToPixels(left), ToPixels(top)); }
  // Left = (screen width - outer width) / 2 + the screen's left, top likewise. A window larger
  // than the screen keeps its top-left corner, and so its title bar, on it.
  void CentreOnScreen();
  int OuterWidth() const;
  int OuterHeight() const;

  // The screen is the available area (without panels) of the monitor the window opens on, in
  // twips: the primary monitor, unless OpenOnScreenOf chose another.
  int ScreenLeft() const { return ToTwips(ScreenArea().left()); }
  int ScreenTop() const { return ToTwips(ScreenArea().top()); }
  int ScreenWidth() const { return ToTwips(ScreenArea().width()); }
  int ScreenHeight() const { return ToTwips(ScreenArea().height()); }
  // The window opens on the monitor that `other` is on at this moment. Call before Show.
  void OpenOnScreenOf(const Form& other) { setScreen(other.screen()); }

 protected:
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Resize() {}
  virtual void Form_MouseMove() {}
  virtual void Form_Unload() {}

  // The control of the table with this name (and array index), of kind T; a name the table does
  // not hold, or a control of another kind, ends the program (see above).
  template <class T>
  T* Control(const char* name, int index = -1) const {
    T* control = qobject_cast<T*>(Find(name, index));
    if (!control) {
      NoSuchControl(name, index);
    }
    return control;
  }

  // Size and position in twips of a control.
  void SetControlGeometry(QWidget* control, int left, int top, int width, int height);
  int ToPixels(int twips) const { return TwipsToPixels(twips, logicalDpiX()); }
  int ToTwips(int pixels) const { return PixelsToTwips(pixels, logicalDpiX()); }

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* Create(const ControlSpec& row);
  QWidget* Find(const char* name, int index) const;
  [[noreturn]] static void NoSuchControl(const char* name, int index);
  QRect ScreenArea() const;
  void SetTabOrderAndBuddies(std::span<const ControlSpec> controls);

  BorderStyle border_;
  std::map<std::pair<QString, int>, QWidget*> controls_;
  QString title_;
  bool loaded_ = false;
  bool unloaded_ = false;
};

}  // namespace bio
