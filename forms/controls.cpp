#include "forms/controls.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <utility>
#include <vector>

#include "forms/painter_surface.h"
#include "forms/shared_palettes_and_icons.h"
#include "forms/twips.h"

namespace bio {

void SetPaletteColor(QWidget* widget, QPalette::ColorRole role,
                     const std::optional<QColor>& color) {
  if (color) {
    QPalette palette = widget->palette();
    palette.setColor(role, *color);
    widget->setPalette(palette);
  }
}

Button::Button(QWidget* parent) : QPushButton(parent) {
  setMouseTracking(true);
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &Button::Click);
}

void Button::initStyleOption(QStyleOptionButton* option) const {
  QPushButton::initStyleOption(option);
  option->palette = SharedButtonPalette(option->palette);
}

void Button::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button, as Space does.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void Button::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QPushButton::mouseMoveEvent(event);
}

Label::Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // Qt would indent the caption of a bordered label by half an "x" from the edge it is aligned
  // to, the top included; the caption starts right inside the border.
  setIndent(0);
}

void Label::SetCaption(const QString& caption) {
  setText(caption);
  if (autoSize_) {
    FitToCaption();
  }
}

void Label::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_) {
    FitToCaption();
  }
}

void Label::SetBorder(bool border) {
  border_ = border;
  // The frame only reserves the border's pixel; paintEvent draws it.
  setFrameStyle(border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

void Label::LayOutWords(std::vector<double> centres) {
  Q_ASSERT(centres.size() ==
           static_cast<std::size_t>(text().split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
  wordCentres_ = std::move(centres);
  update();
}

void Label::paintEvent(QPaintEvent* event) {
  if (wordCentres_.empty()) {
    QLabel::paintEvent(event);
  } else {
    QFrame::paintEvent(event);  // the frame; the words follow
    DrawWords();
  }
  if (border_) {
    // Qt draws a plain frame in the caption's colour. The border is black around a background
    // of the label's own, as the classic toolkit drew it, and the theme's text colour otherwise.
    QPainter painter(this);
    painter.setPen(autoFillBackground() ? QColor(Qt::black)
                                        : QApplication::palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// On the line QLabel would draw the caption on (at the top of the contents), each word where
// the ink of its outline is centred, so side bearings do not shift it.
void Label::DrawWords() {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const double baseline = contentsRect().top() + QFontMetricsF(font()).ascent();
  const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < words.size() && i < static_cast<qsizetype>(wordCentres_.size()); ++i) {
    QPainterPath outline;
    outline.addText(0, 0, font(), words[i]);
    painter.drawText(QPointF(wordCentres_[i] - outline.boundingRect().center().x(), baseline),
                     words[i]);
  }
}

void Label::SetBackColor(const QColor& color) {
  SetPaletteColor(this, QPalette::Window, color);
  setAutoFillBackground(true);
}

void Label::showEvent(QShowEvent* event) {
  if (fitPending_) {
    FitToCaption();
  }
  QLabel::showEvent(event);
}

void Label::FitToCaption() {
  // Measuring a caption lays its text out. A hidden label is fitted once, when it is shown, to
  // the caption it then has: the start sequence sets some captions several times before anyone
  // sees them.
  fitPending_ = !isVisible();
  if (fitPending_) {
    return;
  }
  // A right-aligned label grows to the left, towards its caption's start.
  const int right = geometry().right();
  adjustSize();
  if (alignment() & Qt::AlignRight) {
    move(right - width() + 1, y());
  }
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  // Opaque, so drawing on it repaints it alone, not the window beneath as well.
  setAutoFillBackground(true);
}

void PictureBox::Draw(const std::function<void(DrawingSurface&)>& draw) {
  if (!isVisible()) {
    pending_ = draw;
    return;
  }
  pending_ = nullptr;
  Render(draw);
  update();
}

void PictureBox::Render(const std::function<void(DrawingSurface&)>& draw) {
  const QSize size = contentsRect().size();
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
  }
  {
    QPainter painter(&image_);
    painter.setFont(font());
    PainterSurface surface(painter, size.width(), size.height(), logicalDpiX(), backColor_);
    draw(surface);
  }
}

void PictureBox::paintEvent(QPaintEvent* event) {
  if (pending_) {
    Render(std::exchange(pending_, nullptr));
  }
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect inner = contentsRect();
  painter.setClipRect(inner);
  painter.fillRect(inner, backColor_);
  painter.drawImage(inner.topLeft(), image_);
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

}  // namespace bio
