// The main window: two date boxes, the buttons, the day-count and day-values lines and the chart.
//
// The path of a typical action: the user types the tenth character of a birth date into Text1.
// Text1_KeyPress lets only digits, the full stop and backspace through; Text1_Change puts the
// birth title into the title bar and, the text being ten characters long, runs Compute. Compute
// hands both date texts to the model, which checks them (a refusal becomes a message box and
// changes nothing) or returns the new state and the two lines; the window keeps the state,
// writes the lines into Label4 and Label6 and redraws the chart on Picture1 from that state.
//
// Start (Form_Load): centre, dark colours, today as the target date, the birth date from the
// birth-date file, Compute. Exit (Form_Unload, also by Command2, a signal or the end of the
// desktop session): save the birth date, close the other windows, end the program.
#pragma once

#include <QPointer>
#include <string>

#include "main_window/birth_date_file.h"
#include "main_window/chart.h"
#include "model/biorhythm.h"
#include "platform/form.h"

namespace bio {

class FrmInfo;
class FrmKalender;

class FrmBio : public Form {
  Q_OBJECT

 public:
  explicit FrmBio(QWidget* parent = nullptr);

  // Writes Text1 to the birth-date file as the exit sequence does, without telling the user
  // anything; false when it could not be written.
  bool SaveBirthDate();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_Paint() override;
  void Form_MouseMove() override;
  void Form_Unload() override;

 private:
  void Text1_Change();
  void Text1_KeyPress(int& keyAscii);
  void Text2_Change();
  void Text2_KeyPress(int& keyAscii);
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command5_Click();
  void Command7_Click();
  void Command7_MouseMove();
  void Command8_Click();
  void Command8_MouseMove();
  void Command9_Click();
  void Command9_MouseMove();
  void Command10_Click();
  void Command10_MouseMove();
  void Command11_Click();
  void Command11_MouseMove();

  void Compute();
  void ShowRefusal(ComputeOutcome outcome);
  void ShowDayValues(const std::string& dayValuesLine);
  void RedrawChart();
  void StepTargetDate(int days);
  void LoadBirthDate();
  QString BirthTitle() const;
  template <class Window>
  void ShowWindow(QPointer<Window>& window);

  TextBox* const Text1;
  TextBox* const Text2;
  Label* const Label4;
  Label* const Label6;
  PictureBox* const Picture1;
  Button* const Command1;
  Button* const Command2;
  Button* const Command3;
  Button* const Command5;
  Button* const Command7;
  Button* const Command8;
  Button* const Command9;
  Button* const Command10;
  Button* const Command11;

  QPointer<FrmInfo> frmInfo_;
  QPointer<FrmKalender> frmKalender_;

  // The birth-date file as found at start, and whether the user has changed Text1 since.
  StoredBirthDate storedBirthDate_;
  bool birthDateChanged_ = false;

  BioState state_;
  // The base of the curve colours: kDarkScheme or kLightScheme.
  std::int16_t ColorBase = kLightScheme;
};

}  // namespace bio
