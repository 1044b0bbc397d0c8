// The information window, opened as the main window opens it: real widgets, offscreen.
#include "info/frm_info.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "forms/controls.h"
#include "info/info_text.h"
#include "services/application.h"
#include "tests/support/test_main.h"

namespace bio {

class FrmInfoTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheTextAndNoLineSelected();
  void okClosesAndDiscardsTheWindow();
};

void FrmInfoTest::opensWithTheTextAndNoLineSelected() {
  FrmInfo window;
  window.Show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(window.Title(), QStringLiteral("Info"));
  auto* list = window.findChild<ListBox*>(QStringLiteral("List1"));
  QCOMPARE(list->count(), 15);
  QCOMPARE(list->item(0)->text(),
           QStringLiteral("                           *** THEORIE ZUM BIORHYTHMUS ***"));
  QCOMPARE(list->item(14)->text(), QString::fromUtf8(InfoLines()[14].data()));
  QVERIFY(list->selectedItems().isEmpty());
  // Every line fits the designed width: nothing to scroll sideways.
  QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget*>(QStringLiteral("Command1")));
  // Activating again adds nothing: the lines are added once, at Load.
  window.Show();
  QCOMPARE(list->count(), 15);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QVERIFY(qAbs(window.x() + window.width() / 2 - screen.width() / 2) <= 8);
}

void FrmInfoTest::okClosesAndDiscardsTheWindow() {
  QPointer<FrmInfo> window = new FrmInfo;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("Command1")), Qt::Key_Space);
  QTRY_VERIFY(window.isNull());
}

}  // namespace bio

BIO_QTEST(bio::FrmInfoTest)

#include "frm_info_test.moc"
