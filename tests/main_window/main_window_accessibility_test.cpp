// The main window as a screen-reader and keyboard user meets it: the name and description of
// every control as Qt's accessibility interface reports them, the chart's and the date boxes'
// descriptions after each Compute, and every action by Tab, Space, Enter and access keys. Today is
// pinned to 13.12.2026, message boxes are recorded, and the birth-date file lives in a temporary
// directory.
#include <QApplication>
#include <QLocale>
#include <QTest>
#include <memory>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "model/date_text.h"
#include "services/application.h"
#include "tests/support/accessibility_checks.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {

class MainWindowAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void controlNames_data();
  void controlNames();
  void everyShownControlHasAName();
  void resultsDescriptions_data();
  void resultsDescriptions();
  void tabReachesEveryControl_data();
  void tabReachesEveryControl();
  void spaceAndEnterPressTheFocusedButton_data();
  void spaceAndEnterPressTheFocusedButton();
  void accessKeys_data();
  void accessKeys();

 private:
  void Start();
  QWidget* Child(const QString& name) const;
  QString Chart() const {
    return SpokenText(Child(QStringLiteral("Picture1")), QAccessible::Description);
  }
  QString State() const;

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
};

void MainWindowAccessibilityTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
}

void MainWindowAccessibilityTest::cleanup() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget != window_.get()) {
      widget->close();
    }
  }
  window_.reset();
  fixture_.reset();
}

void MainWindowAccessibilityTest::Start() {
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

QWidget* MainWindowAccessibilityTest::Child(const QString& name) const {
  QWidget* child = window_->findChild<QWidget*>(name);
  Q_ASSERT_X(child, "Child", qPrintable(name));
  return child;
}

// What a user notices of the buttons' actions: the target date, the chart's colours, the other
// windows open and whether the program still runs.
QString MainWindowAccessibilityTest::State() const {
  if (!window_->isVisible()) {
    return QStringLiteral("beendet");
  }
  const QImage chart = Shown(*Child(QStringLiteral("Picture1")));
  QStringList state{static_cast<TextBox*>(Child(QStringLiteral("Text2")))->Text(),
                    chart.pixelColor(1, 1) == QColor(Qt::black) ? "dunkel" : "hell"};
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<Form*>(widget);
    if (form && form != window_.get() && form->isVisible()) {
      state << form->Title();
    }
  }
  return state.join(QLatin1Char(' '));
}

void MainWindowAccessibilityTest::controlNames_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("description");
  const QString dateBox = QStringLiteral(
      "Alter: 46367 Tage; Körper -0,270, Gefühl -0,223, Geist 0,372. Datum in der Form "
      "TT.MM.JJJJ.");
  // clang-format off
  QTest::newRow("birth date box")  << "Text1"     << "Geburtstag"           << dateBox;
  QTest::newRow("target date box") << "Text2"     << "Berechne für Datum"   << dateBox;
  QTest::newRow("birth label")     << "Label1"    << "Geburtstag:"          << "";
  QTest::newRow("target label")    << "Label2"    << "Berechne für Datum:"  << "";
  QTest::newRow("'Beenden'")       << "Command2"  << "Beenden"
                                   << "Speichert den Geburtstag und beendet das Programm.";
  QTest::newRow("'Info'")          << "Command5"  << "Info"
                                   << "Zeigt die Theorie zum Biorhythmus.";
  QTest::newRow("'F'")             << "Command7"  << "Farben wechseln"
                                   << "Stellt andere Farben ein.";
  QTest::newRow("'H'")             << "Command8"  << "Heute"
                                   << "Biorhythmus für heutiges Datum.";
  QTest::newRow("'>>'")            << "Command9"  << "Einen Tag vor"
                                   << "Stellt das Datum einen Tag vor.";
  QTest::newRow("'<<'")            << "Command10" << "Einen Tag zurück"
                                   << "Stellt das Datum einen Tag zurück.";
  QTest::newRow("'K'")             << "Command11" << "Kalender"
                                   << "Öffnet den Kalender.";
  QTest::newRow("age label")       << "Label3"    << "Alter:"               << "";
  QTest::newRow("day count")       << "Label4"    << "46367 Tage;"          << "";
  QTest::newRow("chart")           << "Picture1"  << "Biorhythmus-Diagramm"
      << "28 Tage um den 13.12.2026. Körper -0,270, Gefühl -0,223, Geist 0,372.";
  // clang-format on
}

void MainWindowAccessibilityTest::controlNames() {
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(QString, description);
  Start();
  QCOMPARE(SpokenText(Child(control), QAccessible::Name), name);
  QCOMPARE(SpokenText(Child(control), QAccessible::Description), description);
}

// Nothing a screen reader can land on is read as silence: every shown control has a name.
void MainWindowAccessibilityTest::everyShownControlHasAName() {
  Start();
  QTest::keyClick(Child(QStringLiteral("Command9")), Qt::Key_Space);  // shows "H" as well
  QStringList unnamed;
  for (QWidget* widget : window_->findChildren<QWidget*>()) {
    if (!widget->objectName().isEmpty() && widget->isVisibleTo(window_.get()) &&
        SpokenText(widget, QAccessible::Name).trimmed().isEmpty()) {
      unnamed << widget->objectName();
    }
  }
  QCOMPARE(unnamed, QStringList{});
}

void MainWindowAccessibilityTest::resultsDescriptions_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("birth");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  const QLocale german(QLocale::German, QLocale::Germany);
  const QString atStart =
      QStringLiteral("28 Tage um den 13.12.2026. Körper -0,270, Gefühl -0,223, Geist 0,372.");
  // clang-format off
  QTest::newRow("new birth date")
      << german << "24.03.1975" << "13.12.2026" << atStart
      << "28 Tage um den 13.12.2026. Körper 0,631, Gefühl -0,975, Geist 0,095.";
  QTest::newRow("new target date")
      << german << "24.03.1975" << "01.01.2027" << atStart
      << "28 Tage um den 01.01.2027. Körper 0,979, Gefühl 0,623, Geist 0,372.";
  QTest::newRow("one day lived")
      << german << "12.12.2026" << "13.12.2026" << atStart
      << "28 Tage um den 13.12.2026. Körper 0,270, Gefühl 0,223, Geist 0,189.";
  QTest::newRow("invalid birth date: unchanged")
      << german << "31.04.1999" << "13.12.2026" << atStart << atStart;
  QTest::newRow("birth after target: unchanged")
      << german << "14.12.2026" << "13.12.2026" << atStart << atStart;
  QTest::newRow("English locale: decimal point")
      << QLocale(QLocale::English, QLocale::UnitedStates) << "24.03.1975" << "13.12.2026"
      << "28 Tage um den 13.12.2026. Körper -0.270, Gefühl -0.223, Geist 0.372."
      << "28 Tage um den 13.12.2026. Körper 0.631, Gefühl -0.975, Geist 0.095.";
  // clang-format on
}

// Every successful Compute describes the chart anew, with the values Label6 shows, and the date
// boxes with the day count and the values, which a screen reader so reads with either box, where
// the dates are typed; a refused one leaves the descriptions as they were.
void MainWindowAccessibilityTest::resultsDescriptions() {
  QFETCH(QLocale, locale);
  QFETCH(QString, birth);
  QFETCH(QString, target);
  QFETCH(QString, before);
  QFETCH(QString, after);
  QLocale::setDefault(locale);
  Start();
  QCOMPARE(Chart(), before);
  static_cast<TextBox*>(Child(QStringLiteral("Text2")))->SetText(target);
  static_cast<TextBox*>(Child(QStringLiteral("Text1")))->SetText(birth);
  QCOMPARE(Chart(), after);
  // Only a refused Compute leaves the description, and it tells the user why.
  QCOMPARE(fixture_->services.messages.isEmpty(), before != after);
  // The values as Label6 shows them: "Körper  0,631      Gefühl  -0,975      Geist   0,095".
  QString values = after.mid(after.indexOf(QStringLiteral(". ")) + 2);
  values.chop(1);
  const QString results =
      QStringLiteral("Alter: %1 %2. Datum in der Form TT.MM.JJJJ.")
          .arg(static_cast<Label*>(Child(QStringLiteral("Label4")))->Caption(), values);
  for (const QString& box : {QStringLiteral("Text1"), QStringLiteral("Text2")}) {
    QCOMPARE(SpokenText(Child(box), QAccessible::Description), results);
  }
  QCOMPARE(values.replace(QStringLiteral(", "), QStringLiteral(" ")),
           static_cast<Label*>(Child(QStringLiteral("Label6")))->Caption().simplified());
}

void MainWindowAccessibilityTest::tabReachesEveryControl_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QStringList>("cycle");
  QTest::newRow("today: 'H' hidden")
      << "13.12.2026" << QStringList{"Text1",    "Text2",    "Command2",  "Command5",
                                     "Command7", "Command9", "Command10", "Command11"};
  QTest::newRow("another day: 'H' shown")
      << "14.12.2026" << QStringList{"Text1",    "Text2",    "Command2",  "Command5", "Command7",
                                     "Command8", "Command9", "Command10", "Command11"};
}

// Tab visits every shown button and box once, in the window's tab order, and comes round again;
// the hidden buttons of Compute and printing are never visited.
void MainWindowAccessibilityTest::tabReachesEveryControl() {
  QFETCH(QString, target);
  QFETCH(QStringList, cycle);
  Start();
  static_cast<TextBox*>(Child(QStringLiteral("Text2")))->SetText(target);
  const QStringList visited = TabCycle(Child(QStringLiteral("Text1")));
  QCOMPARE(visited, cycle);
  QStringList sorted = visited;
  sorted.sort();
  QCOMPARE(sorted, KeyboardControls(window_.get()));
}

void MainWindowAccessibilityTest::spaceAndEnterPressTheFocusedButton_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("state");
  const struct {
    const char* name;
    const char* target;
    const char* button;
    const char* state;
  } rows[] = {
      {"'F'", "13.12.2026", "Command7", "13.12.2026 hell"},
      {"'H'", "01.12.2026", "Command8", "13.12.2026 dunkel"},
      {"'>>'", "13.12.2026", "Command9", "14.12.2026 dunkel"},
      {"'<<'", "13.12.2026", "Command10", "12.12.2026 dunkel"},
      {"'K'", "13.12.2026", "Command11", "13.12.2026 dunkel Kalender"},
      {"'Info'", "13.12.2026", "Command5", "13.12.2026 dunkel Info"},
      {"'Beenden'", "13.12.2026", "Command2", "beendet"},
  };
  for (const auto& row : rows) {
    for (const auto& [keyName, key] :
         {std::pair{"Space", Qt::Key_Space}, std::pair{"Enter", Qt::Key_Return}}) {
      QTest::addRow("%s, %s", row.name, keyName)
          << row.target << row.button << static_cast<int>(key) << row.state;
    }
  }
}

// A keyboard user tabs to each button and presses it with Space or Enter; it acts as a click.
void MainWindowAccessibilityTest::spaceAndEnterPressTheFocusedButton() {
  QFETCH(QString, target);
  QFETCH(QString, button);
  QFETCH(int, key);
  QFETCH(QString, state);
  Start();
  static_cast<TextBox*>(Child(QStringLiteral("Text2")))->SetText(target);
  QCOMPARE(State(), target + QStringLiteral(" dunkel"));
  QWidget* focused = TabTo(window_.get(), button);
  QVERIFY(focused);
  QTest::keyClick(focused, static_cast<Qt::Key>(key));
  QCOMPARE(State(), state);
  QVERIFY(fixture_->services.messages.isEmpty());
}

void MainWindowAccessibilityTest::accessKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("state");
  QTest::newRow("Alt+I: 'Info'") << static_cast<int>(Qt::Key_I) << "13.12.2026 dunkel Info";
  QTest::newRow("Alt+B: 'Beenden'") << static_cast<int>(Qt::Key_B) << "beendet";
}

// The shown buttons with an access key act on Alt and their letter, wherever the focus is.
void MainWindowAccessibilityTest::accessKeys() {
  QFETCH(int, key);
  QFETCH(QString, state);
  Start();
  QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), Qt::AltModifier);
  // Qt shows the press for a moment before the click arrives.
  QTRY_COMPARE(State(), state);
}

}  // namespace bio

BIO_QTEST(bio::MainWindowAccessibilityTest)

#include "main_window_accessibility_test.moc"
