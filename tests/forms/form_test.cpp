// The platform layer where Qt's defaults differ from what the windows' rules expect: a small
// form built from a table, driven with real events on the offscreen platform.
#include "forms/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <memory>

#include "forms/painter_surface.h"
#include "services/application.h"
#include "tests/support/test_main.h"
#include "tests/support/text_events.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

// clang-format off
constexpr ControlSpec kControls[] = {
  {.name = "Label1", .kind = ControlKind::kLabel, .caption = "&Name:",
   .left = 120, .top = 120, .width = 900, .height = 255, .tabIndex = 0},
  {.name = "Text1", .kind = ControlKind::kTextBox, .caption = "abc",
   .left = 1080, .top = 120, .width = 975, .height = 285, .tabIndex = 1, .maxLength = 5},
  {.name = "Label2", .kind = ControlKind::kLabel, .caption = "rechts",
   .left = 120, .top = 600, .width = 3000, .height = 255, .autoSize = true,
   .alignment = Alignment::kRight},
  {.name = "Command1", .kind = ControlKind::kButton, .caption = "&Los",
   .left = 2400, .top = 120, .width = 975, .height = 285, .tabIndex = 2},
  {.name = "Command2", .kind = ControlKind::kButton, .caption = "Versteckt",
   .left = 2400, .top = 600, .width = 975, .height = 285, .tabIndex = 3, .visible = false},
  {.name = "Cell", .kind = ControlKind::kLabel, .caption = " ",
   .left = 120, .top = 1200, .width = 350, .height = 250, .index = 0},
  {.name = "Cell", .kind = ControlKind::kLabel, .caption = " ",
   .left = 480, .top = 1440, .width = 350, .height = 250, .index = 3},
};
// clang-format on

// Records the form's events and each control's, in the order they arrive.
class TestForm : public Form {
 public:
  TestForm() : Form({"Test", 6000, 3000}, kControls) {
    connect(Control<TextBox>("Text1"), &TextBox::Change, this,
            [this] { events.append("Text1_Change " + Control<TextBox>("Text1")->Text()); });
    connect(Control<TextBox>("Text1"), &TextBox::KeyPress, this, [this](int& keyAscii) {
      events.append(QStringLiteral("Text1_KeyPress %1").arg(keyAscii));
      if (keyAscii == 'x') {
        keyAscii = 0;
      }
    });
    for (const char* name : {"Command1", "Command2"}) {
      connect(Control<Button>(name), &Button::Click, this,
              [this, name] { events.append(QString::fromLatin1(name) + "_Click"); });
    }
    connect(Control<Button>("Command1"), &Button::MouseMove, this,
            [this] { events.append("Command1_MouseMove"); });
  }

  using Form::Control;

  QStringList events;

 protected:
  void Form_Load() override { events.append(isVisible() ? "Load visible" : "Load"); }
  void Form_Activate() override { events.append("Activate"); }
  void Form_MouseMove() override { events.append("MouseMove"); }
  void Form_Unload() override { events.append("Unload"); }
};

}  // namespace

class FormTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void loadRunsOnceBeforeShowing();
  void unloadRunsOnce();
  void activateOnlyOnASwitchBetweenForms();
  void mouseMoveBelongsToTheControlUnderTheMouse();
  void changeIsRaisedBeforeTheSettingReturns();
  void keyPressComesFirstAndCanRefuse_data();
  void keyPressComesFirstAndCanRefuse();
  void editingKeysStillWork();
  void inputMethodCommitsAreTyped_data();
  void inputMethodCommitsAreTyped();
  void keysBringingSeveralCharactersTypeEach();
  void boxWithoutUndoKeepsNoHistory_data();
  void boxWithoutUndoKeepsNoHistory();
  void typingTellsAScreenReaderWhatALineEditWould_data();
  void typingTellsAScreenReaderWhatALineEditWould();
  void historyWithoutUndoNeverGrowsWithUse();
  void turningUndoOffKeepsCursorAndSelection();
  void maximumLengthLimitsTypingOnly();
  void menuPasteTypesCharacterByCharacter();
  void buttonsClickByMouseKeysAccessKeyAndCode();
  void buttonsDrawAsQtButtonsDo_data();
  void buttonsDrawAsQtButtonsDo();
  void labelAccessKeyFocusesTheNextControl();
  void tableLayoutInTwips();
  void autoSizedLabelFollowsItsCaption();
  void titleShowsItsTextAsItIs();
  void pictureKeepsItsDrawingAtThePixelRatio();
  void textIsPrintedBelowAndRightOfThePosition();

 private:
  std::unique_ptr<TestForm> form_;
};

void FormTest::init() {
  form_ = std::make_unique<TestForm>();
}

void FormTest::cleanup() {
  form_.reset();
}

void FormTest::loadRunsOnceBeforeShowing() {
  form_->Show();
  form_->Show();
  QCOMPARE(form_->events.count("Load"), 1);
  QVERIFY(form_->isVisible());
}

void FormTest::unloadRunsOnce() {
  form_->Show();
  form_->Unload();
  form_->close();
  QCOMPARE(form_->events.count("Unload"), 1);
  QVERIFY(!form_->isVisible());
}

void FormTest::activateOnlyOnASwitchBetweenForms() {
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QCOMPARE(form_->events.count("Activate"), 1);

  // Coming back from another program activates the same window again: no Activate.
  QEvent deactivate(QEvent::WindowDeactivate);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(form_.get(), &deactivate);
  QApplication::sendEvent(form_.get(), &activate);
  QCOMPARE(form_->events.count("Activate"), 1);

  // Coming back from another window of the program does.
  TestForm other;
  other.Show();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  QCOMPARE(other.events.count("Activate"), 1);
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QCOMPARE(form_->events.count("Activate"), 2);
}

void FormTest::mouseMoveBelongsToTheControlUnderTheMouse() {
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QTest::mouseMove(form_->Control<Label>("Label1"));
  QTest::mouseMove(form_->Control<TextBox>("Text1"));
  QCOMPARE(form_->events.count("MouseMove"), 0);
  QTest::mouseMove(form_->Control<Button>("Command1"));
  QCOMPARE(form_->events.count("Command1_MouseMove"), 1);
  QCOMPARE(form_->events.count("MouseMove"), 0);
  QTest::mouseMove(form_.get(), QPoint(390, 190));
  QCOMPARE(form_->events.count("MouseMove"), 1);
}

void FormTest::changeIsRaisedBeforeTheSettingReturns() {
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->SetText(QStringLiteral("a much longer text than five"));
  QCOMPARE(form_->events, QStringList{"Text1_Change a much longer text than five"});
  text1->SetText(text1->Text());  // the same text: nothing changes, nothing is raised
  QCOMPARE(form_->events.size(), 1);
}

void FormTest::keyPressComesFirstAndCanRefuse_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("keyAscii");
  QTest::addColumn<QString>("text");
  QTest::newRow("letter") << int(Qt::Key_D) << 0 << int('d') << "abcd";
  QTest::newRow("refused by the handler") << int(Qt::Key_X) << 0 << int('x') << "abc";
  QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << 8 << "ab";
  QTest::newRow("enter") << int(Qt::Key_Return) << 0 << 13 << "abc";
  QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 27 << "abc";
  // Let through, the clipboard codes edit: the paste types "zz" through KeyPress.
  QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << 22 << "abczz";
  QTest::newRow("ctrl+x") << int(Qt::Key_X) << int(Qt::ControlModifier) << 24 << "abc";
  QTest::newRow("ctrl+a") << int(Qt::Key_A) << int(Qt::ControlModifier) << 1 << "abc";
}

void FormTest::keyPressComesFirstAndCanRefuse() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, keyAscii);
  QFETCH(QString, text);
  QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->setFocus();
  text1->setCursorPosition(3);
  QTest::keyClick(text1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QVERIFY(!form_->events.isEmpty());
  QCOMPARE(form_->events.front(), QStringLiteral("Text1_KeyPress %1").arg(keyAscii));
  QCOMPARE(text1->Text(), text);
}

void FormTest::editingKeysStillWork() {
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->setFocus();
  text1->setCursorPosition(3);
  QTest::keyClick(text1, Qt::Key_Home);
  QTest::keyClick(text1, Qt::Key_Delete);
  QTest::keyClick(text1, Qt::Key_Right);
  QTest::keyClick(text1, Qt::Key_D);
  QCOMPARE(text1->Text(), QStringLiteral("bdc"));
  QCOMPARE(form_->events.filter("KeyPress").size(), 1);  // only the letter types
  // The other paste shortcut arrives as Ctrl+V does.
  QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
  QTest::keyClick(text1, Qt::Key_Insert, Qt::ShiftModifier);
  QCOMPARE(text1->Text(), QStringLiteral("bdzzc"));
  QCOMPARE(form_->events.filter("KeyPress").mid(1, 1), QStringList{"Text1_KeyPress 22"});
}

// Dead keys and compose sequences reach a line edit as an input method's commit, whether or not
// it asks for input methods (Qt's compose support on X11). The commit is typed: each character
// through KeyPress and the typing limit, Change once for each it brings in. Text still being
// composed is no part of the box's text and is not shown.
void FormTest::inputMethodCommitsAreTyped_data() {
  QTest::addColumn<QString>("preedit");
  QTest::addColumn<QString>("commit");
  QTest::addColumn<QList<int>>("keyPresses");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("changes");
  QTest::newRow("a letter") << ""
                            << "d" << QList<int>{'d'} << "abcd" << 1;
  QTest::newRow("refused by the handler") << ""
                                          << "x" << QList<int>{'x'} << "abc" << 0;
  QTest::newRow("composed: acute and e") << ""
                                         << "é" << QList<int>{0xe9} << "abcé" << 1;
  QTest::newRow("composed: circumflex and 1") << ""
                                              << "¹" << QList<int>{0xb9} << "abc¹" << 1;
  QTest::newRow("beyond the first plane") << ""
                                          << "😀" << QList<int>{0x1f600} << "abc😀" << 1;
  QTest::newRow("several, one refused") << ""
                                        << "dxe" << QList<int>{'d', 'x', 'e'} << "abcde" << 2;
  QTest::newRow("beyond the typing limit")
      << ""
      << "defg" << QList<int>{'d', 'e', 'f', 'g'} << "abcde" << 2;
  QTest::newRow("still composing") << "´"
                                   << "" << QList<int>{} << "abc" << 0;
  QTest::newRow("control codes are no keys") << ""
                                             << "\t\r" << QList<int>{} << "abc" << 0;
}

void FormTest::inputMethodCommitsAreTyped() {
  QFETCH(QString, preedit);
  QFETCH(QString, commit);
  QFETCH(QList<int>, keyPresses);
  QFETCH(QString, text);
  QFETCH(int, changes);
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->setFocus();
  text1->setCursorPosition(3);
  // The box takes input methods, so a dead key and the key after it become one commit rather
  // than the second key typed alone (^ then 1 would type 1).
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QApplication::sendEvent(text1, &query);
  QVERIFY(query.value(Qt::ImEnabled).toBool());
  // As Qt's compose support and input methods deliver it: to the focus object.
  QCOMPARE(QGuiApplication::focusObject(), text1);
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit);
  QApplication::sendEvent(QGuiApplication::focusObject(), &event);
  QCOMPARE(text1->Text(), text);
  QCOMPARE(text1->displayText(), text);
  QStringList expected;
  for (const int keyAscii : keyPresses) {
    expected << QStringLiteral("Text1_KeyPress %1").arg(keyAscii);
  }
  QCOMPARE(form_->events.filter("KeyPress"), expected);
  QCOMPARE(form_->events.filter("Change").size(), changes);
}

// A key event can carry several characters, or a character without a key code of its own, as a
// compose sequence may send them: each is typed.
void FormTest::keysBringingSeveralCharactersTypeEach() {
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->setFocus();
  text1->setCursorPosition(3);
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("dxé"));
  QApplication::sendEvent(text1, &press);
  QCOMPARE(form_->events.filter("KeyPress"),
           (QStringList{"Text1_KeyPress 100", "Text1_KeyPress 120", "Text1_KeyPress 233"}));
  QCOMPARE(text1->Text(), QStringLiteral("abcdé"));
}

void FormTest::maximumLengthLimitsTypingOnly() {
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->setFocus();
  text1->setCursorPosition(3);
  QTest::keyClicks(text1, QStringLiteral("defg"));
  QCOMPARE(text1->Text(), QStringLiteral("abcde"));
  text1->selectAll();
  QTest::keyClick(text1, Qt::Key_Z);  // replaces the selection: within the limit
  QCOMPARE(text1->Text(), QStringLiteral("z"));
  text1->SetText(QStringLiteral("0123456789"));
  QCOMPARE(text1->Text(), QStringLiteral("0123456789"));
  text1->SetText(QString(40000, u'1'));  // beyond Qt's own default limit of 32767
  QCOMPARE(text1->Text().size(), 40000);
}

namespace {

// The edits a user makes in a box, by key and by its context menu, on "abc".
enum class Edit {
  kType,
  kTypeInside,
  kBackspace,
  kDelete,
  kTypeOver,
  kTypeOverAll,
  kPaste,
  kCut,
  kMenuCut,
  kMenuDelete
};

void MakeEdit(TestForm& form, Edit edit) {
  TextBox* box = form.Control<TextBox>("Text1");
  const auto fromMenu = [&](const char* action) {
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    menu->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    menu->close();
  };
  switch (edit) {
    case Edit::kType:
      box->setCursorPosition(3);
      QTest::keyClicks(box, QStringLiteral("de"));
      break;
    case Edit::kTypeInside:
      box->setCursorPosition(1);
      QTest::keyClick(box, Qt::Key_D);
      break;
    case Edit::kBackspace:
      box->setCursorPosition(2);
      QTest::keyClick(box, Qt::Key_Backspace);
      break;
    case Edit::kDelete:
      box->setCursorPosition(0);
      QTest::keyClick(box, Qt::Key_Delete);
      break;
    case Edit::kTypeOver:
      box->setSelection(1, 2);
      QTest::keyClick(box, Qt::Key_D);
      break;
    case Edit::kTypeOverAll:
      box->selectAll();
      QTest::keyClicks(box, QStringLiteral("de"));
      break;
    case Edit::kPaste:
      QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
      box->setCursorPosition(1);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      break;
    case Edit::kCut:
      box->setSelection(0, 2);
      QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
      break;
    case Edit::kMenuCut:
      box->setSelection(1, 2);
      fromMenu("edit-cut");
      break;
    case Edit::kMenuDelete:
      box->setSelection(0, 1);
      fromMenu("edit-delete");
      break;
  }
}

}  // namespace

// Qt would keep every edit, without limit, until the text is set by code. A box without undo
// undoes nothing and has forgotten its edits once the focus has left it, whichever way the edit
// came; the text, the cursor, Change and what a screen reader hears are those of a box with undo.
void FormTest::boxWithoutUndoKeepsNoHistory_data() {
  QTest::addColumn<Edit>("edit");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("cursor");
  QTest::newRow("typed at the end") << Edit::kType << "abcde" << 5;
  QTest::newRow("typed inside") << Edit::kTypeInside << "adbc" << 2;
  QTest::newRow("backspace") << Edit::kBackspace << "ac" << 1;
  QTest::newRow("Delete key") << Edit::kDelete << "bc" << 0;
  QTest::newRow("typed over a selection") << Edit::kTypeOver << "ad" << 2;
  QTest::newRow("typed over all") << Edit::kTypeOverAll << "de" << 2;
  QTest::newRow("pasted by Ctrl+V") << Edit::kPaste << "azzbc" << 3;
  QTest::newRow("cut by Ctrl+X") << Edit::kCut << "c" << 0;
  QTest::newRow("cut from the menu") << Edit::kMenuCut << "a" << 1;
  QTest::newRow("deleted from the menu") << Edit::kMenuDelete << "bc" << 0;
}

void FormTest::boxWithoutUndoKeepsNoHistory() {
  QFETCH(Edit, edit);
  QFETCH(QString, text);
  QFETCH(int, cursor);
  TestForm withUndo;
  const TextEvents heard;
  withUndo.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&withUndo));
  MakeEdit(withUndo, edit);
  TextBox* reference = withUndo.Control<TextBox>("Text1");
  QCOMPARE(reference->Text(), text);
  QVERIFY(reference->isUndoAvailable());

  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  TextBox* box = form_->Control<TextBox>("Text1");
  box->SetUndoEnabled(false);
  box->setFocus();
  MakeEdit(*form_, edit);
  QCOMPARE(box->Text(), text);
  QCOMPARE(box->cursorPosition(), cursor);
  QVERIFY(!box->hasSelectedText());
  const QStringList changes = form_->events.filter("Change");
  QCOMPARE(changes, withUndo.events.filter("Change"));
  QCOMPARE(heard.Of(box), heard.Of(reference));
  // Undo, let through by this form's KeyPress, does nothing.
  QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(box->Text(), text);
  QCOMPARE(box->cursorPosition(), cursor);
  QTest::keyClick(reference, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(reference->Text(), QStringLiteral("abc"));

  form_->Control<Button>("Command1")->setFocus();
  QTRY_VERIFY(!box->isUndoAvailable());
  QCOMPARE(box->Text(), text);
  QCOMPARE(form_->events.filter("Change"), changes);
}

// A screen reader speaks text inserted into the focused box: each typed key is told once, as a
// plain line edit tells it, in a box with undo and without. Typed over a selection, the removed
// text is told first.
void FormTest::typingTellsAScreenReaderWhatALineEditWould_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("keys");  // "<" Backspace, "[" select all, others typed
  QTest::addColumn<QStringList>("told");
  QStringList eachKey;
  for (int i = 0; i < 8; ++i) {
    eachKey << QStringLiteral("insert %1 %2").arg(i).arg(QStringLiteral("24121985")[i]);
  }
  QTest::newRow("into an empty box") << ""
                                     << "24121985" << eachKey;
  QTest::newRow("over the whole date")
      << "13.12.2026"
      << "[24121985" << QStringList{"remove 0 13.12.2026"} + eachKey;
  QTest::newRow("after the last character deleted")
      << "1"
      << "<24121985" << QStringList{"remove 0 1"} + eachKey;
  QTest::newRow("the year deleted and typed again")
      << "13.12.2026"
      << "<<<<2027" << QStringList{"remove 9 6", "remove 8 2", "remove 7 0", "remove 6 2",
                                   "insert 6 2", "insert 7 0", "insert 8 2", "insert 9 7"};
}

void FormTest::typingTellsAScreenReaderWhatALineEditWould() {
  QFETCH(QString, start);
  QFETCH(QString, keys);
  QFETCH(QStringList, told);
  QWidget window;
  QLineEdit lineEdit(start, &window);
  TextBox withUndo(&window);
  TextBox withoutUndo(&window);
  withoutUndo.SetUndoEnabled(false);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  TextEvents heard;
  for (QLineEdit* box :
       {&lineEdit, static_cast<QLineEdit*>(&withUndo), static_cast<QLineEdit*>(&withoutUndo)}) {
    box->setText(start);
    box->setFocus();
    heard.Clear();
    for (const QChar key : keys) {
      if (key == u'<') {
        QTest::keyClick(box, Qt::Key_Backspace);
      } else if (key == u'[') {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      } else {
        QTest::keyClick(box, key.toLatin1());
      }
    }
    QCOMPARE(heard.Of(box), told);
  }
}

// However long the user types without leaving the box, it remembers no more than the text typed
// since the box was last empty or all its text was typed over: undo, turned on afterwards, goes
// back no further than that text's first character.
void FormTest::historyWithoutUndoNeverGrowsWithUse() {
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  TextBox* box = form_->Control<TextBox>("Text1");
  box->SetUndoEnabled(false);
  box->setFocus();
  for (const char* typed : {"one", "two", "three", "four"}) {
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(box, QString::fromLatin1(typed));
  }
  box->SetUndoEnabled(true);
  for (int i = 0; i < 20; ++i) {
    box->undo();
  }
  QVERIFY2(QStringLiteral("four").startsWith(box->Text()) && !box->Text().isEmpty(),
           qPrintable(box->Text()));

  box->SetUndoEnabled(false);
  QTest::keyClicks(box, QStringLiteral("ive"));
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(box, Qt::Key_Backspace);
  }
  QTest::keyClicks(box, QStringLiteral("six"));
  box->SetUndoEnabled(true);
  for (int i = 0; i < 20; ++i) {
    box->undo();
  }
  QVERIFY2(QStringLiteral("six").startsWith(box->Text()) && !box->Text().isEmpty(),
           qPrintable(box->Text()));
}

// Turned off, undo forgets what the box kept so far; the cursor and the selection stay.
void FormTest::turningUndoOffKeepsCursorAndSelection() {
  TextBox* box = form_->Control<TextBox>("Text1");
  box->setCursorPosition(3);
  QTest::keyClick(box, Qt::Key_D);
  box->setCursorPosition(3);
  QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
  const int changes = form_->events.filter("Change").size();
  box->SetUndoEnabled(false);
  QVERIFY(!box->isUndoAvailable());
  QCOMPARE(box->Text(), QStringLiteral("abcd"));
  QCOMPARE(box->selectedText(), QStringLiteral("bc"));
  QCOMPARE(box->cursorPosition(), 1);
  QCOMPARE(form_->events.filter("Change").size(), changes);
}

void FormTest::menuPasteTypesCharacterByCharacter() {
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  TextBox* text1 = form_->Control<TextBox>("Text1");
  text1->setCursorPosition(3);
  QGuiApplication::clipboard()->setText(QStringLiteral("dxefgh"));
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                              text1->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(text1, &menuEvent);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY(menu);
  QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
  QVERIFY(paste);
  QStringList names;
  for (const QAction* action : menu->actions()) {
    names.append(action->objectName());
  }
  // No undo: it could bring back a text that no key would have let in.
  QCOMPARE(names,
           (QStringList{"edit-cut", "edit-copy", "edit-paste", "edit-delete", "", "select-all"}));
  paste->trigger();
  menu->close();
  // 'x' is refused by the handler, and the limit of five stops the rest.
  QCOMPARE(text1->Text(), QStringLiteral("abcde"));
  QCOMPARE(form_->events.filter("KeyPress").size(), 6);
}

void FormTest::buttonsClickByMouseKeysAccessKeyAndCode() {
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  Button* command1 = form_->Control<Button>("Command1");
  QTest::mouseClick(command1, Qt::LeftButton);
  command1->setFocus();
  QTest::keyClick(command1, Qt::Key_Space);
  QTest::keyClick(command1, Qt::Key_Return);
  QCOMPARE(form_->events.filter("Command1_Click").size(), 3);
  QTest::keyClick(form_.get(), Qt::Key_L, Qt::AltModifier);
  QTRY_COMPARE(form_->events.filter("Command1_Click").size(), 4);

  form_->Control<Button>("Command2")->Press();  // hidden, from code: raised before Press returns
  QCOMPARE(form_->events.back(), QStringLiteral("Command2_Click"));
}

// Buttons of the same colours draw with one shared palette; each still in the colours of its own
// state, whichever button drew first.
void FormTest::buttonsDrawAsQtButtonsDo_data() {
  QTest::addColumn<bool>("enabled");
  QTest::newRow("enabled") << true;
  QTest::newRow("disabled") << false;
}

void FormTest::buttonsDrawAsQtButtonsDo() {
  QFETCH(bool, enabled);
  QWidget window;
  Button first(&window);
  first.setText(QStringLiteral("Los"));
  first.grab();
  Button button(&window);
  QPushButton qtButton(&window);
  for (QPushButton* each : {static_cast<QPushButton*>(&button), &qtButton}) {
    each->setText(QStringLiteral("Los"));
    each->setEnabled(enabled);
    each->resize(80, 24);
  }
  QCOMPARE(button.grab().toImage(), qtButton.grab().toImage());
}

void FormTest::labelAccessKeyFocusesTheNextControl() {
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  form_->Control<Button>("Command1")->setFocus();
  QTest::keyClick(form_.get(), Qt::Key_N, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), form_->Control<TextBox>("Text1"));
  // Tab order: Text1, Command1; the hidden Command2 is skipped.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->Control<Button>("Command1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->Control<TextBox>("Text1"));
}

void FormTest::tableLayoutInTwips() {
  QCOMPARE(form_->size(), QSize(400, 200));  // 6000 x 3000 twips
  QCOMPARE(form_->OuterWidth(), 6000 + 120);
  QCOMPARE(form_->OuterHeight(), 3000 + 405);
  QCOMPARE(form_->Control<TextBox>("Text1")->geometry(), QRect(72, 8, 65, 19));
  // Elements of a control array, found by name and index.
  QCOMPARE(form_->Control<Label>("Cell", 0)->geometry(), QRect(8, 80, 23, 17));
  QCOMPARE(form_->Control<Label>("Cell", 3)->geometry(), QRect(32, 96, 23, 17));
  QCOMPARE(form_->Control<Label>("Cell", 3)->objectName(), QStringLiteral("Cell(3)"));
}

// An auto-sized, right-aligned label keeps its right edge and takes its caption's width: set
// while the window is hidden, from its showing on; once shown, at once.
void FormTest::autoSizedLabelFollowsItsCaption() {
  Label* label2 = form_->Control<Label>("Label2");
  const int right = label2->geometry().right();
  label2->SetCaption(QStringLiteral("ein sehr viel längerer Text"));
  label2->SetCaption(QStringLiteral("ein längerer Text"));
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QCOMPARE(label2->geometry().right(), right);
  QCOMPARE(label2->width(), label2->sizeHint().width());
  const int longer = label2->width();
  label2->SetCaption(QStringLiteral("kurz"));
  QCOMPARE(label2->geometry().right(), right);
  QCOMPARE(label2->width(), label2->sizeHint().width());
  QVERIFY(label2->width() < longer);
}

void FormTest::titleShowsItsTextAsItIs() {
  form_->SetTitle(QStringLiteral("Geburtsdatum: [*]1.1.1900"));
  QCOMPARE(form_->Title(), QStringLiteral("Geburtsdatum: [*]1.1.1900"));
  // What the window system is given to show: Qt would have dropped the "[*]".
  form_->Show();
  QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Geburtsdatum: [*]1.1.1900"));
}

void FormTest::pictureKeepsItsDrawingAtThePixelRatio() {
  PictureBox picture;
  picture.resize(104, 54);  // a 2-pixel border around 100 x 50
  picture.SetBackColor(QColor(0, 0, 0));
  int innerWidth = 0;
  int innerHeight = 0;
  int drawings = 0;
  // While hidden, a drawing is only kept: the last one asked for is drawn once, when shown.
  picture.Draw([&](DrawingSurface&) { ++drawings; });
  picture.Draw([&](DrawingSurface& surface) {
    ++drawings;
    innerWidth = surface.InnerWidth();
    innerHeight = surface.InnerHeight();
    surface.Clear();
    surface.SetForeColor({255, 0, 0});
    surface.SetDrawWidth(2);
    surface.Line(0, 375, 1500, 375);
  });
  QCOMPARE(drawings, 0);
  const QImage image = Shown(picture);
  QCOMPARE(drawings, 1);
  QCOMPARE(innerWidth, 1500);
  QCOMPARE(innerHeight, 750);
  QCOMPARE(image.size(), QSize(100, 50) * image.devicePixelRatio());
  const int ratio = qRound(image.devicePixelRatio());
  QCOMPARE(image.pixelColor(10 * ratio, 25 * ratio), QColor(255, 0, 0));
  QCOMPARE(image.pixelColor(10 * ratio, 10 * ratio), QColor(0, 0, 0));
}

void FormTest::textIsPrintedBelowAndRightOfThePosition() {
  QImage image(200, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  PainterSurface surface(painter, 200, 100, 96, QColor(Qt::white));
  surface.Clear();
  surface.SetForeColor({0, 0, 0});
  surface.SetForeColor({255, 255, 255});
  surface.Line(0, 0, 750, 750);  // the current position is now (50, 50) in pixels
  surface.SetForeColor({255, 0, 0});
  surface.Print("Körper");
  painter.end();
  int inkAboveOrLeft = 0;
  int inkBelowRight = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (image.pixelColor(x, y) != QColor(Qt::white)) {
        ++(x >= 50 && y >= 50 ? inkBelowRight : inkAboveOrLeft);
      }
    }
  }
  QVERIFY(inkBelowRight > 20);
  QCOMPARE(inkAboveOrLeft, 0);
}

// A lookup by a name the table does not hold, or of the wrong kind, ends the program where the
// window is made, in release builds too.
TEST(FormDeathTest, WrongControlNameOrKindEndsTheProgram) {
  EXPECT_DEATH(TestForm().Control<TextBox>("Text9"), "no control Text9");
  EXPECT_DEATH(TestForm().Control<Button>("Text1"), "no control Text1");
  EXPECT_DEATH(TestForm().Control<Label>("Cell", 1), "no control Cell\\(1\\)");
}

}  // namespace bio

BIO_QTEST(bio::FormTest)

#include "form_test.moc"
