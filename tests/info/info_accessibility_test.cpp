// The information window as a screen-reader and keyboard user meets it: the list and the button
// spoken by what they are, both reached by Tab, and "ok" closing the window by Space or Enter.
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "info/frm_info.h"
#include "services/application.h"
#include "tests/support/accessibility_checks.h"
#include "tests/support/test_main.h"

namespace bio {

class InfoAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void controlNames_data();
  void controlNames();
  void tabReachesEveryControl();
  void spaceAndEnterCloseTheWindow_data();
  void spaceAndEnterCloseTheWindow();
};

void InfoAccessibilityTest::controlNames_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("description");
  QTest::newRow("list") << "List1"
                        << "Theorie zum Biorhythmus"
                        << "";
  QTest::newRow("'ok'") << "Command1"
                        << "OK"
                        << "Schließt das Fenster.";
}

void InfoAccessibilityTest::controlNames() {
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(QString, description);
  FrmInfo window;
  window.Show();
  QWidget* widget = window.findChild<QWidget*>(control);
  QVERIFY(widget);
  QCOMPARE(SpokenText(widget, QAccessible::Name), name);
  QCOMPARE(SpokenText(widget, QAccessible::Description), description);
}

void InfoAccessibilityTest::tabReachesEveryControl() {
  FrmInfo window;
  window.Show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  const QStringList visited = TabCycle(window.findChild<QWidget*>(QStringLiteral("List1")));
  QCOMPARE(visited, (QStringList{"List1", "Command1"}));
  QCOMPARE(KeyboardControls(&window), (QStringList{"Command1", "List1"}));
}

void InfoAccessibilityTest::spaceAndEnterCloseTheWindow_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Space") << static_cast<int>(Qt::Key_Space);
  QTest::newRow("Enter") << static_cast<int>(Qt::Key_Return);
}

// "ok" has the focus when the window opens; its key closes and discards the window.
void InfoAccessibilityTest::spaceAndEnterCloseTheWindow() {
  QFETCH(int, key);
  QPointer<FrmInfo> window = new FrmInfo;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Show();
  QVERIFY(QTest::qWaitForWindowActive(window));
  QWidget* focused = TabTo(window, QStringLiteral("Command1"));
  QVERIFY(focused);
  QTest::keyClick(focused, static_cast<Qt::Key>(key));
  QTRY_VERIFY(window.isNull());
}

}  // namespace bio

BIO_QTEST(bio::InfoAccessibilityTest)

#include "info_accessibility_test.moc"
