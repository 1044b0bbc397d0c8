// The date boxes as input methods meet them: real QInputMethodQueryEvents and QInputMethodEvents
// sent to the real window's boxes on the offscreen platform, as Qt delivers them to the focus
// object. Today is 13.12.2026.
#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <memory>

#include "main_window/frm_bio.h"
#include "platform/controls.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {

class DateBoxesInputMethodTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void boxesAskForDigitsWithoutGuessing_data();
  void boxesAskForDigitsWithoutGuessing();
  void commitsAreTypedThroughTheKeyFilter_data();
  void commitsAreTypedThroughTheKeyFilter();

 private:
  TextBox* Focused(const QString& name);

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
};

void DateBoxesInputMethodTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void DateBoxesInputMethodTest::cleanup() {
  window_.reset();
  fixture_.reset();
}

TextBox* DateBoxesInputMethodTest::Focused(const QString& name) {
  auto* box = window_->findChild<TextBox*>(name);
  Q_ASSERT(box);
  box->setFocus();
  return box;
}

void DateBoxesInputMethodTest::boxesAskForDigitsWithoutGuessing_data() {
  QTest::addColumn<QString>("box");
  QTest::newRow("Geburtstag") << "Text1";
  QTest::newRow("Berechne für Datum") << "Text2";
}

void DateBoxesInputMethodTest::boxesAskForDigitsWithoutGuessing() {
  QFETCH(QString, box);
  Focused(box);
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
  QApplication::sendEvent(QGuiApplication::focusObject(), &query);
  QVERIFY(query.value(Qt::ImEnabled).toBool());
  QCOMPARE(query.value(Qt::ImHints).toInt(),
           int(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase));
}

// A Japanese input method's full-width date, and commits that replace the text around the
// cursor: what the key filter lets in is computed as a typed date is; what it refuses leaves the
// box, the title and the chart as they were, with no message.
void DateBoxesInputMethodTest::commitsAreTypedThroughTheKeyFilter_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("replacementStart");  // from the end of the text, where the cursor is
  QTest::addColumn<int>("replacementLength");
  QTest::addColumn<QString>("commit");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("dayCount");
  QTest::newRow("full-width birth date") << "Text1"
                                         << "" << 0 << 0 << "２４．０３．１９７５"
                                         << "24.03.1975"
                                         << "18892 Tage;";
  QTest::newRow("a year corrected") << "Text1"
                                    << "24.03.1957" << -2 << 2 << "75"
                                    << "24.03.1975"
                                    << "18892 Tage;";
  QTest::newRow("a year written in kanji, refused whole")
      << "Text1"
      << "24.03.1975" << -4 << 4 << "千九百七十五"
      << "24.03.1975"
      << "18892 Tage;";
  QTest::newRow("a target day replaced") << "Text2"
                                         << "13.12.2026" << -10 << 2 << "１４"
                                         << "14.12.2026"
                                         << "46368 Tage;";
  QTest::newRow("a target day replaced by letters, refused whole")
      << "Text2"
      << "13.12.2026" << -10 << 2 << "xx"
      << "13.12.2026"
      << "46367 Tage;";
}

void DateBoxesInputMethodTest::commitsAreTypedThroughTheKeyFilter() {
  QFETCH(QString, box);
  QFETCH(QString, before);
  QFETCH(int, replacementStart);
  QFETCH(int, replacementLength);
  QFETCH(QString, commit);
  QFETCH(QString, after);
  QFETCH(QString, dayCount);
  TextBox* date = Focused(box);
  date->SetText(before);
  date->end(false);
  QInputMethodEvent event;
  event.setCommitString(commit, replacementStart, replacementLength);
  QApplication::sendEvent(QGuiApplication::focusObject(), &event);
  QCOMPARE(date->Text(), after);
  const QString birth = window_->findChild<TextBox*>(QStringLiteral("Text1"))->Text();
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: ") + birth);
  QCOMPARE(window_->findChild<Label*>(QStringLiteral("Label4"))->Caption(), dayCount);
  QCOMPARE(fixture_->services.MessageTexts(), QStringList{});
}

}  // namespace bio

BIO_QTEST(bio::DateBoxesInputMethodTest)

#include "date_boxes_input_method_test.moc"
