// The main window: two date boxes, the buttons, the day-count and day-values lines and the chart.
//
// The path of a typical action: the user types the tenth character of a birth date into Text1.
// Text1_KeyPress lets only digits, the full stop and backspace through, whether a key, a dead
// key, an input method, a paste or an assistive tool brings them; Text1_Change puts the birth
// title into the title bar and, the text being ten characters long, runs Compute. Compute hands
// both date texts to the model, which checks them (a refusal becomes a message box and changes
// nothing) or returns the new state and the two lines; the window keeps the state, writes the
// lines into Label4 and Label6 and, for screen readers, into the date boxes' and the chart's
// descriptions, redraws the chart on Picture1 from that state and has the birth date saved.
//
// The chart is drawn into Picture1's image on Resize and after each successful Compute; a
// repaint only shows that image.
//
// The birth date is kept by a BirthDateStore, which the window tells what Text1 holds and each
// date Compute accepts; when it saves is told in birth_date_store.h, how in birth_date_file.h.
//
// Command8 ("H") is shown exactly when the target date is not today: after every change of
// Text2, and whenever the day turns while the program is open (a DayWatch tells the window).
//
// Start (Form_Load): centre on the primary monitor, dark colours, today as the target date, the
// birth date from the birth-date file, Compute. Exit (Form_Unload, also by Command2, a signal or
// the end of the desktop session): save the birth date (the user is told if that fails), close
// the other windows, end the program. The calendar and the information window open on the
// monitor this window is on.
//
// Today's date, message boxes and the printer come from the Services the window is handed (the
// system's unless a test hands in its own), and the calendar is handed the same.
#pragma once

#include <QPointer>
#include <string>

#include "birth_date/birth_date_store.h"
#include "forms/form.h"
#include "main_window/chart.h"
#include "model/biorhythm.h"
#include "services/day_watch.h"
#include "services/services.h"

namespace bio {

class FrmInfo;
class FrmKalender;

// The key filter of both date boxes: digits, the full stop and backspace go through; every other
// key is refused.
void DateKeyFilter(int& keyAscii);

class FrmBio : public Form {
  Q_OBJECT

 public:
  // Asks `services` for today, message boxes and the printer, and hands them on to the calendar.
  explicit FrmBio(Services& services = SystemServices(), QWidget* parent = nullptr);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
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
  void Clock_DayChange();

  // The Compute action; false when the dates were refused (the user has been told).
  bool Compute();
  void ShowRefusal(ComputeOutcome outcome);
  void ShowDayValues(const std::string& dayValuesLine);
  void ShowTodayButton();
  void RedrawChart();
  void StepTargetDate(int days);
  void LoadBirthDate();
  QString BirthTitle() const;
  template <class Window, class... Args>
  void ShowWindow(QPointer<Window>& window, Args&... args);

  Services& services_;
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

  DayWatch clock_{services_};

  QPointer<FrmInfo> frmInfo_;
  QPointer<FrmKalender> frmKalender_;

  // The birth date as kept in the birth-date file, and Text1's text.
  BirthDateStore birthDateStore_;

  BioState state_;
  // A print job is under way.
  bool printing_ = false;
  // The base of the curve colours: kDarkScheme or kLightScheme.
  std::int16_t ColorBase = kLightScheme;
};

}  // namespace bio
