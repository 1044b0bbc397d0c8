#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace bio {
namespace {

// The frame a layout was designed for, in twips: border and title bar together.
QSize FrameOf(BorderStyle border) {
  return border == BorderStyle::kSizable ? QSize(120, 405) : QSize(90, 375);
}

// The form that was last made active, to tell a switch between our own windows from a return
// from another program.
Form* lastActiveForm = nullptr;

// A colour of the table as Qt's, if the table gives one.
std::optional<QColor> ToQColor(const std::optional<ColorSpec>& color) {
  if (!color) {
    return std::nullopt;
  }
  const Rgb* rgb = std::get_if<Rgb>(&*color);
  return rgb ? ToQColor(*rgb) : QApplication::palette().color(QPalette::Base);
}

Qt::Alignment ToQtAlignment(Alignment alignment) {
  switch (alignment) {
    case Alignment::kRight:
      return Qt::AlignRight;
    case Alignment::kCenter:
      return Qt::AlignHCenter;
    case Alignment::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

bool TakesFocus(ControlKind kind) {
  return kind == ControlKind::kTextBox || kind == ControlKind::kButton ||
         kind == ControlKind::kListBox;
}

// A control of the row's kind in `parent`, with its caption and colours. A fixed background
// keeps its text black, as the classic toolkit drew it: a dark theme's light text would vanish
// on it. A colour the table names wins; the rest follows the theme.
QWidget* NewControl(const ControlSpec& row, QWidget* parent) {
  const QString caption = QString::fromUtf8(row.caption);
  const std::optional<QColor> backColor = ToQColor(row.backColor);
  const bool fixedBack = row.backColor && std::holds_alternative<Rgb>(*row.backColor);
  const std::optional<QColor> foreColor =
      row.foreColor || !fixedBack ? ToQColor(row.foreColor) : QColor(Qt::black);
  switch (row.kind) {
    case ControlKind::kLabel: {
      auto* label = new Label(parent);
      label->setAlignment(ToQtAlignment(row.alignment) | Qt::AlignTop);
      label->SetBorder(row.border);
      if (backColor) {
        label->SetBackColor(*backColor);
      }
      SetPaletteColor(label, QPalette::WindowText, foreColor);
      label->SetCaption(caption);
      return label;
    }
    case ControlKind::kTextBox: {
      auto* textBox = new TextBox(parent);
      textBox->setAlignment(ToQtAlignment(row.alignment));
      textBox->SetTypingLimit(row.maxLength);
      textBox->SetInput(row.input);
      textBox->SetText(caption);
      return textBox;
    }
    case ControlKind::kButton: {
      auto* button = new Button(parent);
      button->setText(caption);
      SetPaletteColor(button, QPalette::Button, backColor);
      return button;
    }
    case ControlKind::kPicture: {
      auto* picture = new PictureBox(parent);
      if (backColor) {
        picture->SetBackColor(*backColor);
      }
      return picture;
    }
    case ControlKind::kListBox: {
      auto* list = new ListBox(parent);
      SetPaletteColor(list, QPalette::Base, backColor);
      SetPaletteColor(list, QPalette::Text, foreColor);
      return list;
    }
    case ControlKind::kFrame:
      break;
  }
  auto* frame = new QFrame(parent);
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  frame->setAutoFillBackground(backColor.has_value());
  SetPaletteColor(frame, QPalette::Window, backColor);
  return frame;
}

// Its name for Qt (an array's element as "name(index)") and what a screen reader speaks.
void NameControl(QWidget* widget, const ControlSpec& row) {
  widget->setObjectName(row.index >= 0 ? QStringLiteral("%1(%2)").arg(row.name).arg(row.index)
                                       : QString::fromLatin1(row.name));
  if (row.accessibleName) {
    widget->setAccessibleName(QString::fromUtf8(row.accessibleName));
  }
  if (row.accessibleDescription) {
    widget->setAccessibleDescription(QString::fromUtf8(row.accessibleDescription));
  }
}

}  // namespace

Form::Form(const FormSpec& form, std::span<const ControlSpec> controls, QWidget* parent)
    : QWidget(parent, Qt::Window), border_(form.border) {
  // Not the monitor at the virtual desktop's corner, which Qt would take for a window not yet
  // placed.
  setScreen(QGuiApplication::primaryScreen());
  SetTitle(QString::fromUtf8(form.title));
  setMouseTracking(true);
  setFont(ToQFont(kDefaultFont));
  if (form.backColor) {
    SetPaletteColor(this, QPalette::Window, ToQColor(*form.backColor));
    setAutoFillBackground(true);
  }
  for (const ControlSpec& row : controls) {
    controls_[{QString::fromLatin1(row.name), row.index}] = Create(row);
  }
  SetTabOrderAndBuddies(controls);

  const QSize client(ToPixels(form.clientWidth), ToPixels(form.clientHeight));
  if (form.border == BorderStyle::kFixedSingle) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(client);
  } else {
    resize(client);
  }
}

Form::~Form() {
  if (lastActiveForm == this) {
    lastActiveForm = nullptr;
  }
}

QWidget* Form::Create(const ControlSpec& row) {
  QWidget* widget = NewControl(row, row.container ? Find(row.container, -1) : this);
  NameControl(widget, row);
  if (row.font.family) {
    widget->setFont(ToQFont(row.font));
  }
  SetControlGeometry(widget, row.left, row.top, row.width, row.height);
  if (row.autoSize) {
    static_cast<Label*>(widget)->SetAutoSize(true);
  }
  if (TakesFocus(row.kind) && row.tabIndex < 0) {
    widget->setFocusPolicy(Qt::ClickFocus);
  }
  widget->setVisible(row.visible);
  return widget;
}

void Form::SetTabOrderAndBuddies(std::span<const ControlSpec> controls) {
  std::vector<std::pair<const ControlSpec*, QWidget*>> chain;
  for (const ControlSpec& row : controls) {
    if (row.tabIndex >= 0) {
      chain.emplace_back(&row, Find(row.name, row.index));
    }
  }
  std::stable_sort(chain.begin(), chain.end(), [](const auto& a, const auto& b) {
    return a.first->tabIndex < b.first->tabIndex;
  });
  QWidget* previous = nullptr;
  for (const auto& [row, widget] : chain) {
    if (!TakesFocus(row->kind)) {
      continue;
    }
    if (previous) {
      setTabOrder(previous, widget);
    }
    previous = widget;
  }
  // A label's access key, as Qt reads it, moves the focus to the control that follows it in the
  // tab order.
  for (auto it = chain.begin(); it != chain.end(); ++it) {
    if (it->first->kind != ControlKind::kLabel ||
        QKeySequence::mnemonic(QString::fromUtf8(it->first->caption)).isEmpty()) {
      continue;
    }
    const auto next = std::find_if(it + 1, chain.end(),
                                   [](const auto& entry) { return TakesFocus(entry.first->kind); });
    if (next != chain.end()) {
      static_cast<QLabel*>(it->second)->setBuddy(next->second);
    }
  }
}

QWidget* Form::Find(const char* name, int index) const {
  const auto it = controls_.find({QString::fromLatin1(name), index});
  if (it == controls_.end()) {
    NoSuchControl(name, index);
  }
  return it->second;
}

void Form::NoSuchControl(const char* name, int index) {
  qFatal("Form: no control %s(%d) of the kind asked for", name, index);
}
void Form::Show() {
  if (!loaded_) {
    loaded_ = true;
    Form_Load();
    if (unloaded_) {
      return;
    }
  }
  // An open window comes to the front; a new one is shown on top anyway.
  if (isVisible()) {
    raise();
  }
  show();
  activateWindow();
}

void Form::SetTitle(const QString& title) {
  title_ = title;
  // Qt reads "[*]" as the modified mark; doubled it shows as itself.
  setWindowTitle(QString(title).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void Form::SetControlGeometry(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

int Form::OuterWidth() const {
  return ToTwips(width()) + FrameOf(border_).width();
}
int Form::OuterHeight() const {
  return ToTwips(height()) + FrameOf(border_).height();
}

void Form::CentreOnScreen() {
  Move(std::max((ScreenWidth() - OuterWidth()) / 2, 0) + ScreenLeft(),
       std::max((ScreenHeight() - OuterHeight()) / 2, 0) + ScreenTop());
}

// In the window's own pixels, as Move takes them: each monitor keeps its place on the desktop
// whatever its scale factor.
QRect Form::ScreenArea() const {
  return screen()->availableGeometry();
}

bool Form::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && loaded_ && lastActiveForm != this) {
    lastActiveForm = this;
    Form_Activate();
  }
  const bool handled = QWidget::event(event);
  // On a screen of another pixel ratio, what the window drew is drawn anew, as on a resize.
  if (event->type() == QEvent::ScreenChangeInternal && loaded_) {
    Form_Resize();
  }
  return handled;
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (loaded_) {
    Form_Resize();
  }
}

void Form::mouseMoveEvent(QMouseEvent* event) {
  // Qt hands a move over a control on to its window; here it stays the control's.
  if (!childAt(event->position().toPoint())) {
    Form_MouseMove();
  }
  QWidget::mouseMoveEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
  if (!unloaded_) {
    unloaded_ = true;
    Form_Unload();
  }
  QWidget::closeEvent(event);
}

}  // namespace bio
