// The information window: the theory behind the chart, as a list of fixed lines. Modeless and
// without state; closing it discards it.
#pragma once

#include "forms/form.h"

namespace bio {

class FrmInfo : public Form {
  Q_OBJECT

 public:
  explicit FrmInfo(QWidget* parent = nullptr);

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void Command1_Click();

  ListBox* const List1;
  Button* const Command1;
};

}  // namespace bio
