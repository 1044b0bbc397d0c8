// Every text box of the program as input methods and assistive tools meet it: what a box tells
// input methods it takes, every way text is written into it (an input method's commit, and a
// screen reader's, on-screen keyboard's or voice input's write through Qt's accessibility
// interface), and what such a tool reads of its text. Real boxes of the real windows, and of a
// form of the test's own for what no window has (a box without a key filter, a box for any text),
// on the offscreen platform, with accessibility on as a screen reader switches it on, each window
// built as the first of the program is; commits are sent to the focus object as Qt delivers them,
// writes and reads go through the interface Qt hands an assistive tool. Today is 13.12.2026.
#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <memory>

#include "calendar/frm_kalender.h"
#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "tests/support/test_main.h"
#include "tests/support/text_events.h"
#include "tests/support/window_fixture.h"
#include "text_box/text_box_accessible.h"

namespace bio {
namespace {

// clang-format off
constexpr ControlSpec kControls[] = {
  {.name = "Date", .kind = ControlKind::kTextBox, .left = 120, .top = 120, .width = 1500,
   .height = 285, .tabIndex = 0, .maxLength = 10, .input = TextInput::kDigitsAndFullStops},
  {.name = "Year", .kind = ControlKind::kTextBox, .left = 120, .top = 600, .width = 855,
   .height = 315, .tabIndex = 1, .maxLength = 4, .input = TextInput::kDigits},
  {.name = "Name", .kind = ControlKind::kTextBox, .left = 120, .top = 1080, .width = 1500,
   .height = 285, .tabIndex = 2},
};
// clang-format on

// "Date" has the date boxes' key filter; the others let in everything. Every KeyPress is
// recorded as raised.
class TestForm : public Form {
 public:
  TestForm() : Form({"Test", 3000, 1800}, kControls) {
    for (const char* name : {"Date", "Year", "Name"}) {
      connect(Control<TextBox>(name), &TextBox::KeyPress, this,
              [this](int& keyAscii) { keyPresses.append(keyAscii); });
    }
    connect(Control<TextBox>("Date"), &TextBox::KeyPress, this, &DateKeyFilter);
  }

  QList<int> keyPresses;
};

// How the text comes in: as an input method's commit, or as an assistive tool's write through
// the editable-text interface (insert, delete or replace, as the range and the characters ask)
// or by setting the whole text.
enum class Way { kInputMethod, kEdit, kSetText };

// A box's text with the cursor as "|" and, while text is selected, the selection's other end as
// "^": "12.|03^.1975" holds "12.03.1975" with "03" selected and the cursor before it.
QString Marked(const TextBox& box) {
  QString marked = box.Text();
  const int cursor = box.cursorPosition();
  int anchor = cursor;
  if (box.hasSelectedText()) {
    const int start = box.selectionStart();
    anchor = cursor == start ? start + static_cast<int>(box.selectedText().size()) : start;
  }
  if (anchor > cursor) {
    marked.insert(anchor, QLatin1Char('^'));
  }
  marked.insert(cursor, QLatin1Char('|'));
  if (anchor < cursor) {
    marked.insert(anchor, QLatin1Char('^'));
  }
  return marked;
}

void SetMarked(TextBox& box, const QString& marked) {
  QString text = marked;
  text.remove(QLatin1Char('^'));
  const int cursor = static_cast<int>(text.indexOf(QLatin1Char('|')));
  text.remove(QLatin1Char('|'));
  box.SetText(text);
  QString withoutCursor = marked;
  withoutCursor.remove(QLatin1Char('|'));
  const int anchor = static_cast<int>(withoutCursor.indexOf(QLatin1Char('^')));
  if (anchor < 0) {
    box.setCursorPosition(cursor);
  } else {
    box.setSelection(anchor, cursor - anchor);
  }
}

// What KeyPress left of each character code it was raised with: the character let through, "_"
// for one refused (0), "\b" for a backspace.
QString KeysText(const QList<int>& keys) {
  QString text;
  for (int key : keys) {
    text += key == 0 ? QStringLiteral("_") : QString(QChar(static_cast<char16_t>(key)));
  }
  return text;
}

QAccessibleInterface* Accessible(TextBox* box) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
  Q_ASSERT(accessible && accessible->textInterface() && accessible->editableTextInterface());
  return accessible;
}

}  // namespace
}  // namespace bio

Q_DECLARE_METATYPE(bio::Way)

namespace bio {

class TextBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void boxesTellWhatTheyTake_data();
  void boxesTellWhatTheyTake();
  void textIsTypedThroughKeyPress_data();
  void textIsTypedThroughKeyPress();
  void textReadsWhole_data();
  void textReadsWhole();

 private:
  TextBox* Focused(const QString& window, const QString& box);

  std::unique_ptr<WindowFixture> fixture_;
  // Switches accessibility on: Qt then asks for a box's interface while the box is being built.
  std::unique_ptr<TextEvents> screenReader_;
  std::unique_ptr<Form> window_;
};

// The window is built as the program's first is: before any box has installed the factory of
// the boxes' interface.
void TextBoxesTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
  screenReader_ = std::make_unique<TextEvents>();
  QAccessible::removeFactory(AccessibleTextBox);
}

void TextBoxesTest::cleanup() {
  window_.reset();
  screenReader_.reset();
  fixture_.reset();
}

// Opens `window` ("FrmBio", "FrmKalender" or the test's own "Test") and gives `box` the focus.
TextBox* TextBoxesTest::Focused(const QString& window, const QString& box) {
  if (window == QLatin1String("FrmBio")) {
    window_ = std::make_unique<FrmBio>(fixture_->services);
  } else if (window == QLatin1String("FrmKalender")) {
    window_ = std::make_unique<FrmKalender>(fixture_->services);
  } else {
    window_ = std::make_unique<TestForm>();
  }
  window_->Show();
  if (!QTest::qWaitForWindowActive(window_.get())) {
    return nullptr;
  }
  auto* textBox = window_->findChild<TextBox*>(box);
  Q_ASSERT(textBox);
  textBox->setFocus();
  return textBox;
}

// On-screen keyboards offer what the hints ask for: a number pad for the date and year boxes,
// with no word suggestions and no capital at the start.
void TextBoxesTest::boxesTellWhatTheyTake_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("hints");
  constexpr Qt::InputMethodHints kNoGuessing = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  const int date = int(Qt::ImhFormattedNumbersOnly | kNoGuessing);
  const int digits = int(Qt::ImhDigitsOnly | kNoGuessing);
  // clang-format off
  QTest::newRow("Geburtstag")         << "FrmBio"      << "Text1" << date;
  QTest::newRow("Berechne für Datum") << "FrmBio"      << "Text2" << date;
  QTest::newRow("Jahr")               << "FrmKalender" << "VJAHR" << digits;
  QTest::newRow("digits and full stops") << "Test"     << "Date"  << date;
  QTest::newRow("digits")             << "Test"        << "Year"  << digits;
  QTest::newRow("any text")           << "Test"        << "Name"  << int(Qt::ImhNone);
  // clang-format on
}

void TextBoxesTest::boxesTellWhatTheyTake() {
  QFETCH(QString, window);
  QFETCH(QString, box);
  QFETCH(int, hints);
  TextBox* textBox = Focused(window, box);
  QVERIFY(textBox);
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
  QApplication::sendEvent(QGuiApplication::focusObject(), &query);
  QVERIFY(query.value(Qt::ImEnabled).toBool());
  QCOMPARE(query.value(Qt::ImHints).toInt(), hints);
  QCOMPARE(textBox->inputMethodQuery(Qt::ImHints).toInt(), hints);
}

// Text comes in as typed, whatever brings it: each character through KeyPress and the typing
// limit, the full-width digits and full stops a Japanese input method commits as the ASCII ones
// (a box for any text keeps them), over the range it replaces as over a selection, that range
// going with the first character let in; a write of no characters removes the range as a
// backspace would. What the box lets nothing of in leaves the text, the cursor and the selection
// as they were, and the window as it was. What is let in is computed as a typed date is, with no
// message. An input method's range lies around the cursor; an assistive tool names its offsets.
void TextBoxesTest::textIsTypedThroughKeyPress_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("box");
  QTest::addColumn<Way>("way");
  QTest::addColumn<QString>("before");  // marked as Marked() shows it
  QTest::addColumn<int>("start");       // the range replaced, in the text before
  QTest::addColumn<int>("end");
  QTest::addColumn<QString>("characters");
  QTest::addColumn<QString>("after");
  // The codes KeyPress was raised with, as KeysText() shows them: on the test form as raised, on
  // the windows as their handlers left them.
  QTest::addColumn<QString>("keys");
  QTest::addColumn<int>("changes");
  QTest::addColumn<QString>(
      "label");  // a label of the window that shows the result, and its caption
  QTest::addColumn<QString>("caption");
  const struct {
    const char* name;
    const char* window;
    const char* box;
    const char* before;
    int start;
    int end;
    const char* characters;
    const char* after;
    const char* keys;
    int changes;
    const char* label;
    const char* caption;
  } rows[] = {
      // The boxes alone.
      {"a full-width date", "Test", "Date", "|", 0, 0, "２４．０３．１９７５", "24.03.1975|",
       "24.03.1975", 10, "", ""},
      {"a full-width year", "Test", "Year", "|", 0, 0, "２０２６", "2026|", "2026", 4, "", ""},
      {"ideographic full stops", "Test", "Date", "|", 0, 0, "２４。０３。１９７５", "24.03.1975|",
       "24.03.1975", 10, "", ""},
      {"other full-width forms stay, and the filter refuses them", "Test", "Date", "|", 0, 0,
       "２４／０３", "2403|", "24／03", 4, "", ""},
      {"kanji numerals are no digits", "Test", "Date", "|", 0, 0, "二四", "|", "二四", 0, "", ""},
      {"a box for any text keeps them", "Test", "Name", "|", 0, 0, "２４．。", "２４．。|",
       "２４．。", 4, "", ""},
      {"the two digits before the cursor", "Test", "Date", "12|.03.1975", 0, 2, "24", "24|.03.1975",
       "24", 2, "", ""},
      {"the two digits after the cursor", "Test", "Date", "|12.03.1975", 0, 2, "24", "24|.03.1975",
       "24", 2, "", ""},
      {"full-width digits", "Test", "Date", "12.03.1975|", 8, 10, "８０", "12.03.1980|", "80", 2,
       "", ""},
      {"letters are refused whole", "Test", "Date", "12|.03.1975", 0, 2, "ab", "12|.03.1975", "ab",
       0, "", ""},
      {"kanji numerals are refused whole", "Test", "Date", "12.03.1975|", 6, 10, "千九百七十五",
       "12.03.1975|", "千九百七十五", 0, "", ""},
      {"a refused character between let-in ones", "Test", "Date", "12|.03.1975", 0, 2, "2x4",
       "24|.03.1975", "2x4", 2, "", ""},
      {"no characters: removed as by backspace", "Test", "Date", "12.03.1975|", 6, 10, "",
       "12.03.|", "\b", 1, "", ""},
      {"a range beyond the text is cut to it", "Test", "Date", "12.03.1975|", 8, 13, "80",
       "12.03.1980|", "80", 2, "", ""},
      {"a range before the text is cut to it", "Test", "Date", "1|2.03.1975", -1, 2, "24",
       "24|.03.1975", "24", 2, "", ""},
      {"an insertion away from the cursor", "Test", "Date", "12.03.975|", 6, 6, "1", "12.03.1|975",
       "1", 1, "", ""},
      {"the typing limit stops the rest", "Test", "Date", "12.03.1975|", 9, 10, "456",
       "12.03.1974|", "456", 1, "", ""},
      {"a refused write keeps the selection", "Test", "Date", "12.|03^.1975", 5, 9, "ab",
       "12.|03^.1975", "ab", 0, "", ""},
      // The windows' boxes, with their key filters and what they compute.
      {"a full-width birth date", "FrmBio", "Text1", "|", 0, 0, "２４．０３．１９７５",
       "24.03.1975|", "24.03.1975", 10, "Label4", "18892 Tage;"},
      {"a year corrected", "FrmBio", "Text1", "24.03.1957|", 8, 10, "75", "24.03.1975|", "75", 2,
       "Label4", "18892 Tage;"},
      {"a year written in kanji, refused whole", "FrmBio", "Text1", "24.03.1975|", 6, 10,
       "千九百七十五", "24.03.1975|", "______", 0, "Label4", "18892 Tage;"},
      {"letters over the birth date, refused whole", "FrmBio", "Text1", "24.12.1985|", 0, 10, "abc",
       "24.12.1985|", "___", 0, "Label4", "14964 Tage;"},
      {"a letter and a digit into a whole birth date", "FrmBio", "Text1", "24.12.1985|", 2, 2, "x1",
       "24.12.1985|", "_1", 0, "Label4", "14964 Tage;"},
      {"a target day replaced", "FrmBio", "Text2", "13.12.2026|", 0, 2, "１４", "14|.12.2026", "14",
       2, "Label4", "46368 Tage;"},
      {"a target day replaced by letters, refused whole", "FrmBio", "Text2", "13.12.2026|", 0, 2,
       "xx", "13.12.2026|", "__", 0, "Label4", "46367 Tage;"},
      {"a target date with ideographic full stops", "FrmBio", "Text2", "|", 0, 0,
       "１４。１２。２０２６", "14.12.2026|", "14.12.2026", 10, "Label4", "46368 Tage;"},
      {"a full-width year over the year", "FrmKalender", "VJAHR", "2026|", 0, 4, "２０２５",
       "2025|", "2025", 4, "lblMon", "2025 Dezember"},
  };
  for (const auto& row : rows) {
    QString text = QString::fromUtf8(row.before);
    const auto size = text.remove(QLatin1Char('|')).remove(QLatin1Char('^')).size();
    QList<std::pair<const char*, Way>> ways{{"input method", Way::kInputMethod},
                                            {"accessible edit", Way::kEdit}};
    if (row.start <= 0 && row.end >= size) {
      ways.append({"accessible text set", Way::kSetText});
    }
    for (const auto& [wayName, way] : ways) {
      QTest::addRow("%s, %s", wayName, row.name)
          << row.window << row.box << way << QString::fromUtf8(row.before) << row.start << row.end
          << QString::fromUtf8(row.characters) << QString::fromUtf8(row.after)
          << QString::fromUtf8(row.keys) << row.changes << row.label
          << QString::fromUtf8(row.caption);
    }
  }
}

void TextBoxesTest::textIsTypedThroughKeyPress() {
  QFETCH(QString, window);
  QFETCH(QString, box);
  QFETCH(Way, way);
  QFETCH(QString, before);
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(QString, characters);
  QFETCH(QString, after);
  QFETCH(QString, keys);
  QFETCH(int, changes);
  QFETCH(QString, label);
  QFETCH(QString, caption);
  TextBox* textBox = Focused(window, box);
  QVERIFY(textBox);
  SetMarked(*textBox, before);
  QCOMPARE(Marked(*textBox), before);
  auto* testForm = dynamic_cast<TestForm*>(window_.get());
  QList<int> keyPresses;
  connect(textBox, &TextBox::KeyPress, this,
          [&keyPresses](int& keyAscii) { keyPresses << keyAscii; });
  if (testForm) {
    testForm->keyPresses.clear();
  }
  int changed = 0;
  connect(textBox, &TextBox::Change, this, [&changed] { ++changed; });
  switch (way) {
    case Way::kInputMethod: {
      QCOMPARE(QGuiApplication::focusObject(), textBox);
      QInputMethodEvent event;
      event.setCommitString(characters, start - textBox->cursorPosition(), end - start);
      QApplication::sendEvent(QGuiApplication::focusObject(), &event);
      break;
    }
    case Way::kEdit: {
      QAccessibleEditableTextInterface* edit = Accessible(textBox)->editableTextInterface();
      if (start == end) {
        edit->insertText(start, characters);
      } else if (characters.isEmpty()) {
        edit->deleteText(start, end);
      } else {
        edit->replaceText(start, end, characters);
      }
      break;
    }
    case Way::kSetText:
      Accessible(textBox)->setText(QAccessible::Value, characters);
      break;
  }
  QCOMPARE(Marked(*textBox), after);
  QCOMPARE(KeysText(testForm ? testForm->keyPresses : keyPresses), keys);
  QCOMPARE(changed, changes);
  if (!label.isEmpty()) {
    QCOMPARE(window_->findChild<Label*>(label)->Caption(), caption);
  }
  if (window == QLatin1String("FrmBio")) {
    const QString birth = window_->findChild<TextBox*>(QStringLiteral("Text1"))->Text();
    QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: ") + birth);
  }
  QCOMPARE(fixture_->services.MessageTexts(), QStringList{});
}

void TextBoxesTest::textReadsWhole_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::newRow("Geburtstag") << "FrmBio"
                              << "Text1"
                              << "24.12.1985";
  QTest::newRow("Berechne für Datum") << "FrmBio"
                                      << "Text2"
                                      << "15.12.2025";
  QTest::newRow("Jahr") << "FrmKalender"
                        << "VJAHR"
                        << "2025";
  QTest::newRow("any text") << "Test"
                            << "Name"
                            << "Zwei Wörter";
}

// A screen reader coming to a box by Tab reads its whole text, selected, whichever way it asks:
// the text, the value, the selection, the line at any offset, and the runs of text attributes,
// from which Orca builds the line it speaks: one run covers the whole text wherever it asks.
// The characters lie within the box on the screen, each found again at its place.
void TextBoxesTest::textReadsWhole() {
  QFETCH(QString, window);
  QFETCH(QString, box);
  QFETCH(QString, text);
  TextBox* textBox = Focused(window, box);
  QVERIFY(textBox);
  textBox->SetText(text);
  textBox->clearFocus();
  textBox->setFocus(Qt::TabFocusReason);
  QAccessibleInterface* accessible = Accessible(textBox);
  QAccessibleTextInterface* reading = accessible->textInterface();
  const int size = static_cast<int>(text.size());
  QCOMPARE(accessible->text(QAccessible::Value), text);
  QCOMPARE(reading->characterCount(), size);
  QCOMPARE(reading->text(0, size), text);
  QCOMPARE(reading->selectionCount(), 1);
  int start = -1;
  int end = -1;
  reading->selection(0, &start, &end);
  QCOMPARE(QPair(start, end), QPair(0, size));
  const QRect onScreen(textBox->mapToGlobal(QPoint()), textBox->size());
  for (int offset = 0; offset <= size; ++offset) {
    QCOMPARE(reading->attributes(offset, &start, &end), QString());
    QCOMPARE(QPair(start, end), QPair(0, size));
    QCOMPARE(reading->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), text);
    QCOMPARE(QPair(start, end), QPair(0, size));
    if (offset < size) {
      const QRect character = reading->characterRect(offset);
      QVERIFY2(onScreen.contains(character), qPrintable(QString::number(offset)));
      QVERIFY(
          QList<int>({offset, offset + 1}).contains(reading->offsetAtPoint(character.center())));
    }
  }
}

}  // namespace bio

BIO_QTEST(bio::TextBoxesTest)

#include "text_boxes_test.moc"
