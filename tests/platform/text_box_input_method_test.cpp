// What a text box tells input methods, and how it takes their commits: real QInputMethodEvents
// and QInputMethodQueryEvents sent to real boxes of a form on the offscreen platform, as Qt
// delivers them to the focus object.
#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <memory>

#include "platform/form.h"
#include "tests/support/test_main.h"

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

// "Date" lets in what a date box does: digits, full stops and backspace.
class TestForm : public Form {
 public:
  TestForm() : Form({"Test", 3000, 1800}, kControls) {
    connect(Control<TextBox>("Date"), &TextBox::Change, this, [this] { ++changes; });
    connect(Control<TextBox>("Date"), &TextBox::KeyPress, this, [this](int& keyAscii) {
      keyPresses.append(keyAscii);
      const bool allowed = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == '.' || keyAscii == 8;
      if (!allowed) {
        keyAscii = 0;
      }
    });
  }

  using Form::Control;

  int changes = 0;
  QList<int> keyPresses;
};

// Sends a commit to the box as an input method does: to the focus object.
void Commit(TextBox* box, const QString& commit, int replacementStart = 0,
            int replacementLength = 0) {
  QCOMPARE(QGuiApplication::focusObject(), box);
  QInputMethodEvent event;
  event.setCommitString(commit, replacementStart, replacementLength);
  QApplication::sendEvent(QGuiApplication::focusObject(), &event);
}

}  // namespace

class TextBoxInputMethodTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void boxesTellWhatTheyTake_data();
  void boxesTellWhatTheyTake();
  void fullWidthFormsComeInAsAscii_data();
  void fullWidthFormsComeInAsAscii();
  void replacingCommitIsTypedOverWhatItReplaces_data();
  void replacingCommitIsTypedOverWhatItReplaces();
  void refusedCommitKeepsTheSelection();

 private:
  TextBox* Focused(const char* name);

  std::unique_ptr<TestForm> form_;
};

void TextBoxInputMethodTest::init() {
  form_ = std::make_unique<TestForm>();
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TextBoxInputMethodTest::cleanup() {
  form_.reset();
}

TextBox* TextBoxInputMethodTest::Focused(const char* name) {
  TextBox* box = form_->Control<TextBox>(name);
  box->setFocus();
  return box;
}

// On-screen keyboards offer what the hints ask for: a number pad for the date and year boxes,
// with no word suggestions and no capital at the start.
void TextBoxInputMethodTest::boxesTellWhatTheyTake_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("hints");
  constexpr Qt::InputMethodHints kNoGuessing = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  QTest::newRow("digits and full stops")
      << "Date" << int(Qt::ImhFormattedNumbersOnly | kNoGuessing);
  QTest::newRow("digits") << "Year" << int(Qt::ImhDigitsOnly | kNoGuessing);
  QTest::newRow("any text") << "Name" << int(Qt::ImhNone);
}

void TextBoxInputMethodTest::boxesTellWhatTheyTake() {
  QFETCH(QString, box);
  QFETCH(int, hints);
  TextBox* textBox = Focused(box.toLatin1().constData());
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
  QApplication::sendEvent(QGuiApplication::focusObject(), &query);
  QVERIFY(query.value(Qt::ImEnabled).toBool());
  QCOMPARE(query.value(Qt::ImHints).toInt(), hints);
  QCOMPARE(int(textBox->inputMethodQuery(Qt::ImHints).toInt()), hints);
}

// A Japanese input method commits full-width digits: in a box for digits they are the digits,
// through the key filter like any typed digit; a box for any text keeps them as they are.
void TextBoxInputMethodTest::fullWidthFormsComeInAsAscii_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("commit");
  QTest::addColumn<QString>("text");
  QTest::newRow("a date") << "Date"
                          << "２４．０３．１９７５"
                          << "24.03.1975";
  QTest::newRow("a year") << "Year"
                          << "２０２６"
                          << "2026";
  QTest::newRow("other full-width forms stay, and the filter refuses them") << "Date"
                                                                            << "２４／０３"
                                                                            << "2403";
  QTest::newRow("kanji numerals are no digits") << "Date"
                                                << "二四"
                                                << "";
  QTest::newRow("a box for any text keeps them") << "Name"
                                                 << "２４．"
                                                 << "２４．";
}

void TextBoxInputMethodTest::fullWidthFormsComeInAsAscii() {
  QFETCH(QString, box);
  QFETCH(QString, commit);
  QFETCH(QString, text);
  TextBox* textBox = Focused(box.toLatin1().constData());
  Commit(textBox, commit);
  QCOMPARE(textBox->Text(), text);
}

// A commit that replaces the text around the cursor (a correction, a reconversion, an
// on-screen keyboard's word completion) is typed over that text: each character through
// KeyPress and the typing limit, the text going with the first one let in. A commit the box
// lets nothing of in leaves the text, the cursor and the selection as they were.
void TextBoxInputMethodTest::replacingCommitIsTypedOverWhatItReplaces_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<int>("replacementStart");  // from the cursor
  QTest::addColumn<int>("replacementLength");
  QTest::addColumn<QString>("commit");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("cursorAfter");
  QTest::addColumn<QList<int>>("keyPresses");
  QTest::addColumn<int>("changes");
  QTest::newRow("the two digits before the cursor")
      << "12.03.1975" << 2 << -2 << 2 << "24"
      << "24.03.1975" << 2 << QList<int>{'2', '4'} << 2;
  QTest::newRow("the two digits after the cursor")
      << "12.03.1975" << 0 << 0 << 2 << "24"
      << "24.03.1975" << 2 << QList<int>{'2', '4'} << 2;
  QTest::newRow("full-width digits") << "12.03.1975" << 10 << -2 << 2 << "８０"
                                     << "12.03.1980" << 10 << QList<int>{'8', '0'} << 2;
  QTest::newRow("letters are refused whole") << "12.03.1975" << 2 << -2 << 2 << "ab"
                                             << "12.03.1975" << 2 << QList<int>{'a', 'b'} << 0;
  QTest::newRow("kanji numerals are refused whole")
      << "12.03.1975" << 10 << -4 << 4 << "千九百七十五"
      << "12.03.1975" << 10 << QList<int>{0x5343, 0x4e5d, 0x767e, 0x4e03, 0x5341, 0x4e94} << 0;
  QTest::newRow("a refused character between let-in ones")
      << "12.03.1975" << 2 << -2 << 2 << "2x4"
      << "24.03.1975" << 2 << QList<int>{'2', 'x', '4'} << 2;
  QTest::newRow("no characters: removed as by backspace") << "12.03.1975" << 10 << -4 << 4 << ""
                                                          << "12.03." << 6 << QList<int>{8} << 1;
  QTest::newRow("a range beyond the text is cut to it")
      << "12.03.1975" << 10 << -2 << 5 << "80"
      << "12.03.1980" << 10 << QList<int>{'8', '0'} << 2;
  QTest::newRow("a range before the text is cut to it")
      << "12.03.1975" << 1 << -2 << 3 << "24"
      << "24.03.1975" << 2 << QList<int>{'2', '4'} << 2;
  QTest::newRow("an insertion away from the cursor") << "12.03.975" << 9 << -3 << 0 << "1"
                                                     << "12.03.1975" << 7 << QList<int>{'1'} << 1;
  QTest::newRow("the typing limit stops the rest")
      << "12.03.1975" << 10 << -1 << 1 << "456"
      << "12.03.1974" << 10 << QList<int>{'4', '5', '6'} << 1;
}

void TextBoxInputMethodTest::replacingCommitIsTypedOverWhatItReplaces() {
  QFETCH(QString, before);
  QFETCH(int, cursor);
  QFETCH(int, replacementStart);
  QFETCH(int, replacementLength);
  QFETCH(QString, commit);
  QFETCH(QString, after);
  QFETCH(int, cursorAfter);
  QFETCH(QList<int>, keyPresses);
  QFETCH(int, changes);
  TextBox* date = Focused("Date");
  date->SetText(before);
  date->setCursorPosition(cursor);
  form_->changes = 0;
  Commit(date, commit, replacementStart, replacementLength);
  QCOMPARE(date->Text(), after);
  QCOMPARE(date->cursorPosition(), cursorAfter);
  QVERIFY(!date->hasSelectedText());
  QCOMPARE(form_->keyPresses, keyPresses);
  QCOMPARE(form_->changes, changes);
}

void TextBoxInputMethodTest::refusedCommitKeepsTheSelection() {
  TextBox* date = Focused("Date");
  date->SetText(QStringLiteral("12.03.1975"));
  date->setSelection(5, -2);  // "03", the cursor at its start
  Commit(date, QStringLiteral("ab"), 2, 4);
  QCOMPARE(date->Text(), QStringLiteral("12.03.1975"));
  QCOMPARE(date->selectionStart(), 3);
  QCOMPARE(date->selectedText(), QStringLiteral("03"));
  QCOMPARE(date->cursorPosition(), 3);
}

}  // namespace bio

BIO_QTEST(bio::TextBoxInputMethodTest)

#include "text_box_input_method_test.moc"
