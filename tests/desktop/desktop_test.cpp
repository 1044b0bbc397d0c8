// The windows as they look and behave on a real desktop, which themes, fonts and scaling change
// under them: a dark theme, a large desktop font (this program runs once more under qt6ct with a
// 14-point font, and at 150 % and 200 %), captions, dates and the information text whole, the
// full stops of a date apart from its digits, the weekday header over its columns in any face,
// the year buttons' captions, and the editing keys of the calendar's year box. Real widgets on
// the offscreen platform, measured in the pixels they draw, with the faces the package brings;
// what is checked is a property (fits, aligned, readable), never one face's metrics.
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "calendar/frm_kalender.h"
#include "forms/controls.h"
#include "info/frm_info.h"
#include "main_window/frm_bio.h"
#include "model/date_text.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double Luminance(const QColor& color) {
  const auto channel = [](double value) {
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
         0.0722 * channel(color.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour inside `image` (a margin of `inset` pixels left out) that stands out most from
// `background`: the text's colour where there is text.
QColor MostContrasting(const QImage& image, const QColor& background, int inset) {
  QColor best = background;
  for (int y = inset; y < image.height() - inset; ++y) {
    for (int x = inset; x < image.width() - inset; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (Contrast(pixel, background) > Contrast(best, background)) {
        best = pixel;
      }
    }
  }
  return best;
}

// The darkest pixel of a button's caption: the pixels that differ from the same button drawn
// without its caption.
int DarkestCaptionPixel(QPushButton* button) {
  const QImage with = button->grab().toImage();
  const QString caption = button->text();
  button->setText(QString());
  const QImage without = button->grab().toImage();
  button->setText(caption);
  int darkest = 255;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (with.pixel(x, y) != without.pixel(x, y)) {
        darkest = std::min(darkest, qGray(with.pixel(x, y)));
      }
    }
  }
  return darkest;
}

// The darkest grey of column x of `image` between the rows top and bottom (excluded).
int DarkestInColumn(const QImage& image, int x, int top, int bottom) {
  int darkest = 255;
  for (int y = top; y < bottom; ++y) {
    darkest = std::min(darkest, qGray(image.pixel(x, y)));
  }
  return darkest;
}

// The horizontal centres of the words of a one-line caption on a white label, in logical pixels
// from the label's left edge: runs of inked columns, split where at least three logical pixels
// stay blank.
std::vector<double> WordCentres(const QImage& image) {
  const double ratio = image.devicePixelRatio();
  const int inset = static_cast<int>(std::ceil(ratio)) + 1;  // the border
  std::vector<bool> inked(static_cast<std::size_t>(image.width()), false);
  for (int x = inset; x < image.width() - inset; ++x) {
    for (int y = inset; y < image.height() - inset; ++y) {
      if (qGray(image.pixel(x, y)) < 192) {
        inked[static_cast<std::size_t>(x)] = true;
      }
    }
  }
  std::vector<double> centres;
  const int gap = static_cast<int>(3 * ratio);
  int first = -1;
  int last = -1;
  for (int x = 0; x <= image.width(); ++x) {
    const bool ink = x < image.width() && inked[static_cast<std::size_t>(x)];
    if (ink) {
      if (first < 0) {
        first = x;
      } else if (x - last > gap) {
        centres.push_back((first + last + 1) / 2.0 / ratio);
        first = x;
      }
      last = x;
    }
  }
  if (first >= 0) {
    centres.push_back((first + last + 1) / 2.0 / ratio);
  }
  return centres;
}

// A dark theme as a desktop sets it: light text on dark backgrounds.
QPalette DarkPalette() {
  QPalette palette;
  const QColor window(53, 53, 53);
  const QColor base(42, 42, 42);
  const QColor text(238, 238, 236);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(21, 83, 158));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void fixedBackgroundsKeepReadableTextInADarkTheme();
  void everyCaptionAndDateIsWhole();
  void informationTextIsWhole();
  void fullStopsOfADateStandApart();
  void weekdaysStandOverTheirColumns_data();
  void weekdaysStandOverTheirColumns();
  void yearButtonCaptionsAreAsDarkAsOthers();
  void yearBoxKeepsTheEditingKeys();

 private:
  template <class T>
  static T* Child(QWidget* window, const QString& name) {
    T* child = window->findChild<T*>(name);
    Q_ASSERT_X(child, "Child", qPrintable(name));
    return child;
  }
  template <class Window>
  Window* Open() {
    Window* window = nullptr;
    if constexpr (std::is_constructible_v<Window, Services&>) {
      window = new Window(fixture_->services);
    } else {
      window = new Window;
    }
    windows_.emplace_back(window);
    window->Show();
    if (!QTest::qWaitForWindowExposed(window)) {
      qFatal("window not shown");
    }
    return window;
  }

  std::unique_ptr<WindowFixture> fixture_;
  std::vector<std::unique_ptr<QWidget>> windows_;
  QPalette themePalette_;
  QFont themeFont_;
};

void DesktopTest::initTestCase() {
  // A desktop theme hands Qt its font in one of two ways: qt6ct up to 0.9 sets it on the running
  // program once the event loop runs, after the program set its own; qt6ct 0.10 gives it only as
  // the font the program starts with (Qt's system font), which the program's own then replaces.
  // Qt reports it as the system font with both. Set on the program as the older versions do, it
  // meets the windows after they set their own fonts, whichever version runs.
  QCoreApplication::processEvents();
  const QByteArray desktopPoints = qgetenv("BIO_DESKTOP_FONT_POINTS");
  if (!desktopPoints.isEmpty()) {
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QCOMPARE(desktop.pointSizeF(), desktopPoints.toDouble());
    QApplication::setFont(desktop);
  }
  themePalette_ = QApplication::palette();
  themeFont_ = QApplication::font();
}

void DesktopTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
  fixture_->services.today = DayNumberFromParts(2024, 3, 15);
}

void DesktopTest::cleanup() {
  windows_.clear();
  QApplication::setPalette(themePalette_);
  QApplication::setFont(themeFont_);
  const QStringList messages = fixture_->services.MessageTexts();
  fixture_.reset();
  QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

// White cells, the white weekday header and the light yellow information text keep black text
// under a dark theme; controls the design leaves to the theme follow it.
void DesktopTest::fixedBackgroundsKeepReadableTextInADarkTheme() {
  QApplication::setPalette(DarkPalette());
  auto* calendar = Open<FrmKalender>();
  auto* header = Child<Label>(calendar, QStringLiteral("Label2"));
  const QColor headerText = MostContrasting(header->grab().toImage(), Qt::white, 3);
  QVERIFY2(Contrast(headerText, Qt::white) >= 4.5, qPrintable(headerText.name()));
  for (const int cell : {8, 9, 10, 11, 12}) {  // Monday 4 to Friday 8 March 2024
    auto* label = Child<Label>(calendar, QStringLiteral("Label1(%1)").arg(cell));
    const QImage image = label->grab().toImage();
    const QColor text = MostContrasting(image, Qt::white, 3);
    QVERIFY2(Contrast(text, Qt::white) >= 4.5, qPrintable(label->Caption() + " " + text.name()));
    QCOMPARE(image.pixelColor(0, image.height() / 2), QColor(Qt::black));  // the border
  }

  auto* info = Open<FrmInfo>();
  auto* list = Child<QListWidget>(info, QStringLiteral("List1"));
  const QColor paper(255, 255, 192);
  const QColor infoText = MostContrasting(list->viewport()->grab().toImage(), paper, 0);
  QVERIFY2(Contrast(infoText, paper) >= 4.5, qPrintable(infoText.name()));

  // "Geburtstag:" has no colours of its own: light on the theme's dark window.
  auto* main = Open<FrmBio>();
  auto* label1 = Child<Label>(main, QStringLiteral("Label1"));
  const QColor window = DarkPalette().color(QPalette::Window);
  const QColor themeText = MostContrasting(label1->grab().toImage(), window, 0);
  QVERIFY2(Luminance(themeText) > 0.5, qPrintable(themeText.name()));
}

// Every caption fits its control and each date box shows a whole date, each with at least a
// pixel to spare, whatever font the desktop sets; the controls keep the sizes the design gives
// them. A label that sizes itself to its caption fits it by its size.
void DesktopTest::everyCaptionAndDateIsWhole() {
  auto* main = Open<FrmBio>();
  std::vector<QWidget*> windows{main, Open<FrmKalender>(), Open<FrmInfo>()};
  // As qt6ct does once the program runs: the desktop's font replaces the application's.
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  QCoreApplication::processEvents();
  for (const char* name : {"Text1", "Text2"}) {
    auto* box = Child<TextBox>(main, QString::fromLatin1(name));
    box->SetText(QString::fromLatin1(name) == "Text1" ? QStringLiteral("24.03.1975")
                                                      : QStringLiteral("28.08.2026"));
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    // QLineEdit keeps two pixels free on either side of its text.
    const int room =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).width() - 4;
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->Text()) + 1 <= room,
             qPrintable(QStringLiteral("%1: %2 px").arg(name).arg(room)));
    QCOMPARE(box->font().pointSizeF(), 8.25);
  }
  for (QWidget* window : windows) {
    for (auto* button : window->findChildren<Button*>()) {
      if (!button->isVisibleTo(window)) {
        continue;
      }
      QStyleOptionButton option;
      option.initFrom(button);
      option.rect = button->rect();
      option.text = button->text();
      const QRect room =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      const QString caption = QString(button->text()).remove(QLatin1Char('&'));
      QVERIFY2(button->fontMetrics().horizontalAdvance(caption) + 1 <= room.width(),
               qPrintable(button->objectName() + ": " + caption));
    }
    for (auto* label : window->findChildren<Label*>()) {
      const QString caption = QString(label->Caption()).remove(QLatin1Char('&'));
      const int spare = label->AutoSize() ? 0 : 1;
      const QRect room = label->contentsRect();
      QVERIFY2(label->fontMetrics().horizontalAdvance(caption) + spare <= room.width(),
               qPrintable(label->objectName() + ": " + caption));
      QVERIFY2(label->fontMetrics().height() + spare <= room.height(),
               qPrintable(label->objectName() + ": " + caption));
    }
  }
  QCOMPARE(Child<Label>(main, QStringLiteral("Label1"))->font().pointSizeF(), 8.25);
  QCOMPARE(Child<Button>(main, QStringLiteral("Command2"))->font().pointSizeF(), 8.25);
}

// The 15 lines of the information window are all shown whole, nothing to scroll, with at least a
// pixel to spare below the last line and right of the longest.
void DesktopTest::informationTextIsWhole() {
  auto* info = Open<FrmInfo>();
  auto* list = Child<QListWidget>(info, QStringLiteral("List1"));
  QCOMPARE(list->count(), 15);
  QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(list->verticalScrollBar()->maximum(), 0);
  const QSize viewport = list->viewport()->size();
  // A list draws an item's text a focus frame's margin and a pixel in from either side.
  const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  for (int row = 0; row < list->count(); ++row) {
    const QString line = list->item(row)->text();
    const int width = list->fontMetrics().horizontalAdvance(line) + 2 * margin;
    QVERIFY2(
        width + 1 <= viewport.width(),
        qPrintable(QStringLiteral("%1 of %2 px: %3").arg(width).arg(viewport.width()).arg(line)));
  }
  const QRect last = list->visualItemRect(list->item(list->count() - 1));
  QVERIFY2(last.bottom() + 1 + 1 <= viewport.height(),
           qPrintable(QStringLiteral("last line ends at %1 of %2 px")
                          .arg(last.bottom() + 1)
                          .arg(viewport.height())));
}

// In "01.01.1900" each full stop stands apart from the digits on either side: between the stop's
// ink and a digit's lies at least one column of screen pixels of (nearly) the box's background.
void DesktopTest::fullStopsOfADateStandApart() {
  auto* main = Open<FrmBio>();
  auto* box = Child<TextBox>(main, QStringLiteral("Text1"));
  box->SetText(QStringLiteral("01.01.1900"));
  box->deselect();
  main->setFocus();  // no cursor in the text
  const QImage image = box->grab().toImage();
  const double ratio = image.devicePixelRatio();
  // The text cursor before character `position`: where the character begins, and the height of
  // the line of text.
  const auto cursor = [&](int position) {
    box->setCursorPosition(position);
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  };
  const int top = static_cast<int>(cursor(0).top() * ratio);
  const int bottom = static_cast<int>(std::ceil(cursor(0).bottom() * ratio));
  // The screen column where character `position` begins.
  const auto start = [&](int position) {
    return static_cast<int>(std::lround(cursor(position).center().x() * ratio));
  };
  // The first and last columns of a character's ink (its darkest strokes), within its advance.
  const auto ink = [&](int position) {
    int first = -1;
    int last = -1;
    for (int x = start(position); x < start(position + 1); ++x) {
      if (DarkestInColumn(image, x, top, bottom) < 128) {
        first = first < 0 ? x : first;
        last = x;
      }
    }
    return std::pair{first, last};
  };
  // The lightest column between two columns of ink.
  const auto lightestBetween = [&](int left, int right) {
    int lightest = 0;
    for (int x = left + 1; x < right; ++x) {
      lightest = std::max(lightest, DarkestInColumn(image, x, top, bottom));
    }
    return lightest;
  };
  for (const int stop : {2, 5}) {
    const int digitBefore = ink(stop - 1).second;
    const auto [first, last] = ink(stop);
    const int digitAfter = ink(stop + 1).first;
    QVERIFY(digitBefore >= 0 && first >= 0 && digitAfter >= 0);
    const int left = lightestBetween(digitBefore, first);
    const int right = lightestBetween(last, digitAfter);
    QVERIFY2(left >= 230 && right >= 230,
             qPrintable(QStringLiteral("%1 at %2x: the lightest columns beside the stop at %3: "
                                       "%4 and %5 of 255")
                            .arg(box->font().family())
                            .arg(ratio)
                            .arg(stop)
                            .arg(left)
                            .arg(right)));
  }
}

// Each weekday of the header stands centred over its column of day cells, within a pixel, in the
// window's own face and in others a desktop may give (another sans serif, a serif, a larger
// size), while the header keeps its caption as the design writes it for screen readers.
void DesktopTest::weekdaysStandOverTheirColumns_data() {
  QTest::addColumn<QString>("family");  // empty: the window's own font
  QTest::addColumn<double>("points");
  QTest::newRow("the window's own") << QString() << 0.0;
  QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans") << 8.25;
  QTest::newRow("Nimbus Sans") << QStringLiteral("Nimbus Sans") << 8.25;
  QTest::newRow("Nimbus Roman") << QStringLiteral("Nimbus Roman") << 9.75;
  QTest::newRow("Liberation Sans, larger") << QStringLiteral("Liberation Sans") << 10.0;
}

void DesktopTest::weekdaysStandOverTheirColumns() {
  QFETCH(QString, family);
  QFETCH(double, points);
  auto* calendar = Open<FrmKalender>();
  auto* header = Child<Label>(calendar, QStringLiteral("Label2"));
  if (!family.isEmpty()) {
    QFont font(family);
    font.setPointSizeF(points);
    header->setFont(font);
    // Measured in a stand-in, the row would not test the face it names. (Qt adds the foundry,
    // "Nimbus Sans [urw]", where two offer the family.)
    QVERIFY2(QFontInfo(header->font()).family().startsWith(family),
             qPrintable(QFontInfo(header->font()).family()));
  }
  QCOMPARE(header->Caption(), QStringLiteral(" So    Mo    Di     Mi    Do   Fr   Sa"));
  const std::vector<double> words = WordCentres(header->grab().toImage());
  QCOMPARE(words.size(), 7u);
  QString offsets;
  double worst = 0;
  for (int column = 0; column < 7; ++column) {
    const QRect cell = Child<Label>(calendar, QStringLiteral("Label1(%1)").arg(column))->geometry();
    const double offset = words[column] - (cell.x() + cell.width() / 2.0 - header->x());
    offsets += QStringLiteral(" %1").arg(offset, 0, 'f', 1);
    worst = std::max(worst, std::abs(offset));
  }
  const QString report = QStringLiteral("%1 at %2x:%3")
                             .arg(QFontInfo(header->font()).family())
                             .arg(header->devicePixelRatioF())
                             .arg(offsets);
  qInfo("%s", qPrintable(report));
  QVERIFY2(worst <= 1.0, qPrintable(report));
}

// "<<", "<", ">" and ">>" (a serif face) read as dark as the sans-serif "J" of the month button.
void DesktopTest::yearButtonCaptionsAreAsDarkAsOthers() {
  auto* calendar = Open<FrmKalender>();
  const int reference = DarkestCaptionPixel(Child<Button>(calendar, QStringLiteral("Command1(0)")));
  for (const char* name : {"Command4", "Command2", "Command3", "Command5"}) {
    auto* button = Child<Button>(calendar, QString::fromLatin1(name));
    const int darkest = DarkestCaptionPixel(button);
    QVERIFY2(darkest <= reference + 16, qPrintable(QStringLiteral("%1 \"%2\": %3 against %4")
                                                       .arg(name, button->text())
                                                       .arg(darkest)
                                                       .arg(reference)));
  }
}

// The year box has no key filter: copy, cut, paste, undo and select all work there, and a paste
// types through the four-character limit and raises Change as typing does.
void DesktopTest::yearBoxKeepsTheEditingKeys() {
  auto* calendar = Open<FrmKalender>();
  auto* year = Child<TextBox>(calendar, QStringLiteral("VJAHR"));
  auto* caption = Child<Label>(calendar, QStringLiteral("lblMon"));
  QClipboard* clipboard = QApplication::clipboard();
  year->setFocus();
  QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(year->selectedText(), QStringLiteral("2024"));
  clipboard->clear();
  QTest::keyClick(year, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("2024"));
  QTest::keyClick(year, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(year->Text(), QString());

  clipboard->setText(QStringLiteral("19995\n"));
  QTest::keyClick(year, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(year->Text(), QStringLiteral("1999"));
  QCOMPARE(caption->Caption(), QStringLiteral("1999 März"));
  QCOMPARE(Child<Label>(calendar, QStringLiteral("Label1(1)"))->Caption(), QStringLiteral(" 1"));

  // Qt's undo takes back the whole edit since the text was last set: the cut and the paste.
  QTest::keyClick(year, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(year->Text(), QStringLiteral("2024"));
  QCOMPARE(caption->Caption(), QStringLiteral("2024 März"));
  year->selectAll();
  QTest::keyClicks(year, QStringLiteral("20"));
  QTest::keyClick(year, Qt::Key_Insert, Qt::ShiftModifier);  // the other paste key
  QCOMPARE(year->Text(), QStringLiteral("2019"));
  QCOMPARE(caption->Caption(), QStringLiteral("2019 März"));
}

}  // namespace bio

BIO_QTEST(bio::DesktopTest)

#include "desktop_test.moc"
