// The controls the windows are built from, each a Qt widget that behaves the way the windows'
// event rules expect rather than the way Qt does by default:
// - TextBox: text_box/text_box.h.
// - Button raises Click by mouse, Space or Enter, its access key, or Press() from code, and
//   MouseMove while the mouse moves over it. Buttons of the same colours draw with one palette
//   (forms/shared_palettes_and_icons.h), so the pictures a style caches for them serve every
//   window.
// - Label optionally sizes itself to its caption, keeping the edge it is aligned to; its colours
//   can change at any time, and its border is black around a background of its own (the theme's
//   text colour otherwise), whatever the caption's colour. It can lay the words of its caption
//   out at given positions, where a caption spaced with blanks would hang on one face's widths.
// - PictureBox keeps what was drawn on it in a backing image at the screen's pixel ratio.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <optional>
#include <vector>

#include "forms/drawing_surface.h"
#include "text_box/text_box.h"

namespace bio {

inline QColor ToQColor(Rgb color) {
  return QColor(color.r, color.g, color.b);
}

// Sets `role` of the widget's palette to `color`, if there is one.
void SetPaletteColor(QWidget* widget, QPalette::ColorRole role, const std::optional<QColor>& color);

class Button : public QPushButton {
  Q_OBJECT

 public:
  explicit Button(QWidget* parent = nullptr);

  // Presses the button from code: Click is raised before this returns, visible or not.
  void Press() { emit Click(); }

 signals:
  void Click();
  void MouseMove();

 protected:
  void initStyleOption(QStyleOptionButton* option) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);
  bool AutoSize() const { return autoSize_; }
  // An auto-sized label takes the size of its caption, keeping its right edge when its caption
  // is right-aligned; while hidden, when it is shown.
  void SetAutoSize(bool autoSize);
  // A single line around the label: black around a background of its own, else in the theme's
  // text colour; never in the caption's colour.
  void SetBorder(bool border);

  // The background fills the whole label, border included.
  void SetBackColor(const QColor& color);
  void SetForeColor(const QColor& color) { SetPaletteColor(this, QPalette::WindowText, color); }

  // Draws the caption's words (split at blanks) one by one, the ink of word i centred on
  // centres[i], in pixels from the label's left edge, rather than the caption as one line; the
  // caption, and so what a screen reader reads, stays as it is. One centre per word.
  void LayOutWords(std::vector<double> centres);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FitToCaption();
  void DrawWords();

  bool autoSize_ = false;
  bool fitPending_ = false;
  bool border_ = false;
  std::vector<double> wordCentres_;
};

class PictureBox : public QFrame {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // The colour a drawing's Clear fills with.
  void SetBackColor(QColor color) { backColor_ = color; }

  // Draws with `draw` into the backing image, at the screen's pixel ratio, then shows it; every
  // repaint shows that image and draws nothing anew. While the box is hidden, only the last
  // drawing asked for is kept and drawn at the first paint: the start-up sequence redraws a
  // window nobody sees several times.
  void Draw(const std::function<void(DrawingSurface&)>& draw);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Render(const std::function<void(DrawingSurface&)>& draw);

  QColor backColor_{Qt::white};
  QImage image_;
  std::function<void(DrawingSurface&)> pending_;
};

class ListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent = nullptr);

  void AddItem(const QString& line) { addItem(line); }
};

}  // namespace bio
