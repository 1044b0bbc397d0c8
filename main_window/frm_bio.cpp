#include "main_window/frm_bio.h"

#include <QApplication>
#include <utility>

#include "birth_date/birth_date_store.h"
#include "calendar/frm_kalender.h"
#include "forms/fonts.h"
#include "forms/icons.h"
#include "forms/qt_text.h"
#include "info/frm_info.h"
#include "model/date_text.h"
#include "model/number_text.h"
#include "services/application.h"
#include "services/services.h"

namespace bio {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kLightCyan{192, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr FontSpec kTimes{"Times New Roman", 9.75};

constexpr FormSpec kForm{"Biorhythmus", 9690, 5175, BorderStyle::kSizable};

// How a date is typed, as the date boxes tell a screen reader.
constexpr char kDateForm[] = "Datum in der Form TT.MM.JJJJ.";

// clang-format off
constexpr ControlSpec kControls[] = {
  {.name = "Label1", .kind = ControlKind::kLabel, .caption = "&Geburtstag:",
   .left = 120, .top = 150, .width = 1095, .height = 255, .tabIndex = 0},
  {.name = "Text1", .kind = ControlKind::kTextBox, .caption = "01.01.1900",
   .left = 1080, .top = 120, .width = 975, .height = 285, .tabIndex = 1, .maxLength = 10,
   .input = TextInput::kDigitsAndFullStops,
   .accessibleName = "Geburtstag", .accessibleDescription = kDateForm},
  // Qt would read the caption's second '&' aloud.
  {.name = "Label2", .kind = ControlKind::kLabel, .caption = "Berechne für &Da&tum:",
   .left = 2200, .top = 150, .width = 1470, .height = 195, .tabIndex = 2,
   .autoSize = true, .alignment = Alignment::kRight, .accessibleName = "Berechne für Datum:"},
  {.name = "Text2", .kind = ControlKind::kTextBox, .caption = "02.01.1900",
   .left = 3780, .top = 120, .width = 975, .height = 285, .tabIndex = 3, .maxLength = 10,
   .input = TextInput::kDigitsAndFullStops, .accessibleName = "Berechne für Datum",
   .accessibleDescription = kDateForm},
  {.name = "Command1", .kind = ControlKind::kButton, .caption = "Be&rechnen",
   .left = 5280, .top = 480, .width = 375, .height = 285, .tabIndex = 4, .visible = false},
  {.name = "Command2", .kind = ControlKind::kButton, .caption = "&Beenden",
   .left = 8520, .top = 120, .width = 1095, .height = 285, .tabIndex = 5,
   .accessibleDescription = "Speichert den Geburtstag und beendet das Programm."},
  {.name = "Command3", .kind = ControlKind::kButton, .caption = "&Drucken",
   .left = 5760, .top = 480, .width = 255, .height = 285, .tabIndex = 6, .visible = false},
  {.name = "Command5", .kind = ControlKind::kButton, .caption = "&Info",
   .left = 7440, .top = 120, .width = 975, .height = 285, .tabIndex = 7,
   .accessibleDescription = "Zeigt die Theorie zum Biorhythmus."},
  {.name = "Label4", .kind = ControlKind::kLabel, .caption = "Label4",
   .left = 600, .top = 480, .width = 525, .height = 225,
   .autoSize = true, .foreColor = kRed, .font = kTimes},
  {.name = "Label6", .kind = ControlKind::kLabel, .caption = "Label6",
   .left = 1800, .top = 480, .width = 525, .height = 225,
   .autoSize = true, .foreColor = kRed, .font = kTimes},
  {.name = "Picture1", .kind = ControlKind::kPicture,
   .left = 120, .top = 1200, .width = 9495, .height = 3735,
   .backColor = kLightCyan, .accessibleName = "Biorhythmus-Diagramm"},
  {.name = "Label3", .kind = ControlKind::kLabel, .caption = "Alter:",
   .left = 120, .top = 480, .width = 450, .height = 225,
   .autoSize = true, .foreColor = kRed, .font = kTimes},
  {.name = "Command7", .kind = ControlKind::kButton, .caption = "F",
   .left = 5760, .top = 120, .width = 375, .height = 285, .tabIndex = 12,
   .accessibleName = "Farben wechseln", .accessibleDescription = "Stellt andere Farben ein."},
  {.name = "Command8", .kind = ControlKind::kButton, .caption = "H",
   .left = 4810, .top = 120, .width = 375, .height = 285, .tabIndex = 13, .visible = false,
   .accessibleName = "Heute", .accessibleDescription = "Biorhythmus für heutiges Datum."},
  {.name = "Command9", .kind = ControlKind::kButton, .caption = ">>",
   .left = 8040, .top = 840, .width = 1575, .height = 255, .tabIndex = 14,
   .accessibleName = "Einen Tag vor", .accessibleDescription = "Stellt das Datum einen Tag vor."},
  {.name = "Command10", .kind = ControlKind::kButton, .caption = "<<",
   .left = 120, .top = 840, .width = 1575, .height = 255, .tabIndex = 15,
   .accessibleName = "Einen Tag zurück",
   .accessibleDescription = "Stellt das Datum einen Tag zurück."},
  {.name = "Command11", .kind = ControlKind::kButton, .caption = "K",
   .left = 5280, .top = 120, .width = 375, .height = 285, .tabIndex = 16,
   .accessibleName = "Kalender", .accessibleDescription = "Öffnet den Kalender."},
};
// clang-format on

// The fit of the chart: the picture box keeps 315 twips of the window's outer width and 1845 of
// its height free, which leaves its designed size in the designed window.
constexpr int kPictureLeft = 120;
constexpr int kPictureTop = 1200;
constexpr int kFreeWidth = 315;
constexpr int kFreeHeight = 1845;

// The three values of Label6's line as a screen reader reads them: "Körper 0,631, Gefühl -0,975,
// Geist 0,095".
QString SpokenValues(const std::string& dayValuesLine) {
  const QStringList words = ToQString(dayValuesLine).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList values;
  for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
    values.append(words[i] + QLatin1Char(' ') + words[i + 1]);
  }
  return values.join(QStringLiteral(", "));
}

// What the chart shows, for screen readers: its 28 days around the target date and the three
// values on the target date.
QString ChartDescription(DayNumber targetDay, const std::string& dayValuesLine) {
  return QStringLiteral("%1 Tage um den %2. %3.")
      .arg(kChartDays)
      .arg(ToQString(LongDateText(targetDay)), SpokenValues(dayValuesLine));
}

// The date boxes' description: the results the labels show, then the form of a date. A screen
// reader reads it with the box it comes to, and again when it changes while the box has the
// focus, so the results are heard where a date is typed, without a stop of their own in the tab
// order.
QString DateBoxDescription(const std::string& dayCountLine, const std::string& dayValuesLine) {
  return QStringLiteral("Alter: %1 %2. %3")
      .arg(ToQString(dayCountLine), SpokenValues(dayValuesLine), QString::fromUtf8(kDateForm));
}

// The birth-date file is 8-bit text; Latin-1 gives each byte one character and back, unchanged.
QString FromFileText(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string ToFileText(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace

void DateKeyFilter(int& keyAscii) {
  const bool allowed = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == '.' || keyAscii == 8;
  if (!allowed) {
    keyAscii = 0;
  }
}

FrmBio::FrmBio(Services& services, QWidget* parent)
    : Form(kForm, kControls, parent),
      services_(services),
      Text1(Control<TextBox>("Text1")),
      Text2(Control<TextBox>("Text2")),
      Label4(Control<Label>("Label4")),
      Label6(Control<Label>("Label6")),
      Picture1(Control<PictureBox>("Picture1")),
      Command1(Control<Button>("Command1")),
      Command2(Control<Button>("Command2")),
      Command3(Control<Button>("Command3")),
      Command5(Control<Button>("Command5")),
      Command7(Control<Button>("Command7")),
      Command8(Control<Button>("Command8")),
      Command9(Control<Button>("Command9")),
      Command10(Control<Button>("Command10")),
      Command11(Control<Button>("Command11")) {
  setWindowIcon(ProgramIcon());
  // The values carry the locale's decimal separator, which the face may lack (U+066B).
  Label6->setFont(CoveringText(Label6->font(), ToQString(DecimalSeparator())));
  // The date boxes refuse Ctrl+Z: a history of their edits would only grow.
  Text1->SetUndoEnabled(false);
  Text2->SetUndoEnabled(false);
  connect(Text1, &TextBox::Change, this, &FrmBio::Text1_Change);
  connect(Text1, &TextBox::KeyPress, this, &FrmBio::Text1_KeyPress);
  connect(Text2, &TextBox::Change, this, &FrmBio::Text2_Change);
  connect(Text2, &TextBox::KeyPress, this, &FrmBio::Text2_KeyPress);
  connect(Command1, &Button::Click, this, &FrmBio::Command1_Click);
  connect(Command2, &Button::Click, this, &FrmBio::Command2_Click);
  connect(Command3, &Button::Click, this, &FrmBio::Command3_Click);
  connect(Command5, &Button::Click, this, &FrmBio::Command5_Click);
  connect(Command7, &Button::Click, this, &FrmBio::Command7_Click);
  connect(Command7, &Button::MouseMove, this, &FrmBio::Command7_MouseMove);
  connect(Command8, &Button::Click, this, &FrmBio::Command8_Click);
  connect(Command8, &Button::MouseMove, this, &FrmBio::Command8_MouseMove);
  connect(Command9, &Button::Click, this, &FrmBio::Command9_Click);
  connect(Command9, &Button::MouseMove, this, &FrmBio::Command9_MouseMove);
  connect(Command10, &Button::Click, this, &FrmBio::Command10_Click);
  connect(Command10, &Button::MouseMove, this, &FrmBio::Command10_MouseMove);
  connect(Command11, &Button::Click, this, &FrmBio::Command11_Click);
  connect(Command11, &Button::MouseMove, this, &FrmBio::Command11_MouseMove);
  connect(&clock_, &DayWatch::DayChange, this, &FrmBio::Clock_DayChange);
}

void FrmBio::Form_Load() {
  CentreOnScreen();
  // The toggle finds the light scheme and so starts the program in the dark one.
  ColorBase = kLightScheme;
  Command7_Click();
  Text2->SetText(ToQString(LongDateText(services_.Today())));
  LoadBirthDate();
  Compute();
}

void FrmBio::Form_Activate() {
  Text2->setFocus();
}

void FrmBio::Form_Resize() {
  RedrawChart();
}

void FrmBio::Form_MouseMove() {
  SetTitle(BirthTitle());
}

void FrmBio::Form_Unload() {
  if (!birthDateStore_.Save()) {
    const DirectoryPath directory = birthDateStore_.Directory();
    services_.MsgBox(
        directory.removed
            ? QStringLiteral("Das Geburtsdatum konnte nicht gespeichert werden: Der Ordner „%1“ "
                             "existiert nicht mehr.")
                  .arg(QString::fromLocal8Bit(directory.path))
            : QStringLiteral("Das Geburtsdatum konnte nicht in der Datei „%1“ gespeichert werden.")
                  .arg(QString::fromLocal8Bit(birthDateStore_.FilePath())));
  }
  for (Form* other : {static_cast<Form*>(frmInfo_), static_cast<Form*>(frmKalender_)}) {
    if (other) {
      other->Unload();
    }
  }
  QApplication::quit();
}

void FrmBio::Text1_Change() {
  birthDateStore_.Change(ToFileText(Text1->Text()));
  SetTitle(BirthTitle());
  if (Text1->Text().size() == 10) {
    Compute();
  }
}

void FrmBio::Text1_KeyPress(int& keyAscii) {
  DateKeyFilter(keyAscii);
}

void FrmBio::Text2_Change() {
  if (Text2->Text().size() == 10) {
    Compute();
  }
  ShowTodayButton();
}

void FrmBio::Text2_KeyPress(int& keyAscii) {
  DateKeyFilter(keyAscii);
}

void FrmBio::Command1_Click() {
  Compute();
}

void FrmBio::Command2_Click() {
  Unload();
}

// The print action: the chart of the last successful Compute on one page of the default printer.
// The job runs without the window, on the state of this moment; one job at a time.
void FrmBio::Command3_Click() {
  if (std::exchange(printing_, true)) {
    return;
  }
  services_.Print(
      *this,
      [state = state_](DrawingSurface& page) {
        DrawChart(page, state, PrintedChartStyle(page.InnerWidth(), page.InnerHeight()));
      },
      [this](const QString& failure) {
        printing_ = false;
        if (!failure.isEmpty()) {
          services_.MsgBox(QStringLiteral("Die Grafik wurde nicht gedruckt. ") + failure);
        }
      });
}

void FrmBio::Command5_Click() {
  ShowWindow(frmInfo_);
}

void FrmBio::Command7_Click() {
  if (ColorBase == kLightScheme) {
    ColorBase = kDarkScheme;
    Picture1->SetBackColor(ToQColor(kBlack));
  } else {
    ColorBase = kLightScheme;
    Picture1->SetBackColor(ToQColor(kLightCyan));
  }
  // A refused Compute keeps the chart, which still changes to the other colours.
  if (!Compute()) {
    RedrawChart();
  }
}

void FrmBio::Command7_MouseMove() {
  SetTitle(QStringLiteral("Stellt andere Farben ein."));
}

void FrmBio::Command8_Click() {
  Text2->SetText(ToQString(LongDateText(services_.Today())));
}

void FrmBio::Command8_MouseMove() {
  SetTitle(QStringLiteral("Biorhythmus für heutiges Datum."));
}

void FrmBio::Command9_Click() {
  StepTargetDate(+1);
}

void FrmBio::Command9_MouseMove() {
  SetTitle(QStringLiteral("1 Tag vor"));
}

void FrmBio::Command10_Click() {
  StepTargetDate(-1);
}

void FrmBio::Command10_MouseMove() {
  SetTitle(QStringLiteral("1 Tag zurück"));
}

void FrmBio::Command11_Click() {
  ShowWindow(frmKalender_, services_);
}

void FrmBio::Command11_MouseMove() {
  SetTitle(QStringLiteral("Kalender"));
}

// The target date stays where the user put it; only "H" follows the new today.
void FrmBio::Clock_DayChange() {
  ShowTodayButton();
}

bool FrmBio::Compute() {
  const std::string decimalSeparator = DecimalSeparator();
  const ComputeResult result =
      bio::Compute(Text1->Text().toStdString(), Text2->Text().toStdString(), decimalSeparator);
  if (result.outcome != ComputeOutcome::Computed) {
    ShowRefusal(result.outcome);
    return false;
  }
  state_ = result.state;
  Label4->SetCaption(ToQString(result.dayCountLine));
  ShowDayValues(result.dayValuesLine);
  Picture1->setAccessibleDescription(ChartDescription(state_.TargetDay, result.dayValuesLine));
  const QString results = DateBoxDescription(result.dayCountLine, result.dayValuesLine);
  Text1->setAccessibleDescription(results);
  Text2->setAccessibleDescription(results);
  RedrawChart();
  // Whatever ran Compute, the birth date is accepted: the store decides what to save
  // (birth_date_store.h). Only the exit tells the user of a failure; meanwhile a message would
  // only disturb.
  birthDateStore_.SaveAccepted();
  return true;
}

// A refused Compute, as the model words it.
void FrmBio::ShowRefusal(ComputeOutcome outcome) {
  services_.MsgBox(ToQString(MessageOf(outcome)));
}

void FrmBio::ShowDayValues(const std::string& dayValuesLine) {
  Label6->SetCaption(QString());
  Label6->SetCaption(ToQString(dayValuesLine));
}

void FrmBio::ShowTodayButton() {
  Command8->setVisible(Text2->Text() != ToQString(LongDateText(services_.Today())));
}

// Fits Picture1 to the window and draws the chart into its image, which every repaint shows.
void FrmBio::RedrawChart() {
  const int width =
      OuterWidth() > kFreeWidth ? OuterWidth() - kFreeWidth : ToTwips(Picture1->width());
  const int height =
      OuterHeight() > kFreeHeight ? OuterHeight() - kFreeHeight : ToTwips(Picture1->height());
  SetControlGeometry(Picture1, kPictureLeft, kPictureTop, width, height);
  Picture1->Draw([this](DrawingSurface& surface) {
    DrawChart(surface, state_,
              ScreenChartStyle(surface.InnerWidth(), surface.InnerHeight(), ColorBase));
  });
}

// The step writes the short form first, then the long one, as a date typed by hand would be
// completed; each change is computed as usual. A text that is no date cannot be stepped: the
// user is told so, as Compute would. At the ends of the supported dates the step stops.
void FrmBio::StepTargetDate(int days) {
  const std::string text = Text2->Text().toStdString();
  if (!IsDateText(text)) {
    ShowRefusal(ComputeOutcome::InvalidDate);
    return;
  }
  const DayNumber day = DayNumberOf(text) + days;
  if (day < kFirstDay || day > kLastDay) {
    return;
  }
  Text2->SetText(ToQString(ShortDateText(day)));
  Text2->SetText(ToQString(LongDateText(DayNumberOf(Text2->Text().toStdString()))));
}

void FrmBio::LoadBirthDate() {
  for (const std::string& text : birthDateStore_.Load()) {
    Text1->SetText(FromFileText(text));
    SetTitle(BirthTitle());
  }
  SetTitle(BirthTitle());
  birthDateStore_.Loaded(ToFileText(Text1->Text()));
}

// A secondary window is created when first asked for and discarded when closed; asked for while
// open, it comes to the front as it is. It opens on the monitor this window is on at that moment.
template <class Window, class... Args>
void FrmBio::ShowWindow(QPointer<Window>& window, Args&... args) {
  if (!window) {
    window = new Window(args...);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->OpenOnScreenOf(*this);
  }
  window->Show();
}

QString FrmBio::BirthTitle() const {
  return QStringLiteral("Biorhythmus für Geburtsdatum: ") + Text1->Text();
}

}  // namespace bio
