// Text from outside the program in any script: names of files and printers and the locale's
// decimal separator are drawn whole, with the fallback faces the machine has (WenQuanYi Micro Hei
// for Japanese and Chinese, DejaVu Sans for Arabic), in the font functions and in the
// message box the user sees; the program's own German texts keep their one face.
#include "forms/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "services/services.h"
#include "tests/support/glyph_checks.h"
#include "tests/support/test_main.h"

namespace bio {

class FontsTest : public QObject {
  Q_OBJECT

 private slots:
  void outsideTextIsDrawnWhole_data();
  void outsideTextIsDrawnWhole();
  void germanTextKeepsItsOneFace();
  void messageBoxDrawsNamesFromOutside_data();
  void messageBoxDrawsNamesFromOutside();
};

void FontsTest::outsideTextIsDrawnWhole_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("Japanese directory") << QStringLiteral("/tmp/日本語の誕生日/Bio.ini");
  QTest::newRow("Arabic decimal separator") << QStringLiteral("Körper  0٫631");
  QTest::newRow("Arabic printer") << QStringLiteral("طابعة المكتب");
  QTest::newRow("Chinese printer") << QStringLiteral("办公室打印机");
}

void FontsTest::outsideTextIsDrawnWhole() {
  QFETCH(QString, text);
  for (const FontSpec& design : {kDefaultFont, FontSpec{"Times New Roman", 9.75}}) {
    const QFont own = ToQFont(design);
    // The designed face alone cannot: the fault this guards against.
    QVERIFY(!UndrawnCharacters(text, own).isEmpty());
    QCOMPARE(UndrawnCharacters(text, CoveringText(own, text)), QString());
  }
}

// Searching fallback faces costs start-up time; a text the face covers searches none.
void FontsTest::germanTextKeepsItsOneFace() {
  const QString text = QStringLiteral("Körper  0,631 „Bio.ini“ Gefühl Geist ß");
  const QFont font = CoveringText(ToQFont(kDefaultFont), text);
  QVERIFY(font.styleStrategy() & QFont::NoFontMerging);
  QCOMPARE(UndrawnCharacters(text, font), QString());
}

void FontsTest::messageBoxDrawsNamesFromOutside_data() {
  QTest::addColumn<QString>("message");
  QTest::newRow("save failure in a Japanese directory") << QStringLiteral(
      "Das Geburtsdatum konnte nicht in der Datei „/tmp/日本語の誕生日/Bio.ini“ "
      "gespeichert werden.");
  QTest::newRow("printer with an Arabic name") << QStringLiteral(
      "Die Grafik kann nicht gedruckt werden. Der Drucker „طابعة“ ist "
      "nicht bereit.");
}

// The system's own message box, shown modal as the program shows it, read while it is open.
void FontsTest::messageBoxDrawsNamesFromOutside() {
  QFETCH(QString, message);
  QString shown;
  QString undrawn;
  QTimer reader;
  connect(&reader, &QTimer::timeout, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      return;
    }
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    shown = label->text();
    undrawn = UndrawnCharacters(label->text(), label->font());
    box->done(QMessageBox::Ok);
  });
  reader.start(10);
  SystemServices().MsgBox(message);
  QCOMPARE(shown, message);
  QCOMPARE(undrawn, QString());
}

}  // namespace bio

BIO_QTEST(bio::FontsTest)

#include "fonts_test.moc"
