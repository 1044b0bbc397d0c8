// Tells a window that the local date has turned while it is open. A timer armed for the next
// local midnight by the services' clock catches the night; a check at least once a minute
// catches the turns no timer foresees: the clock set, the time zone changed, a resume from
// suspend (the timer's time stands still while the machine sleeps).
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

#include "services/services.h"

namespace bio {

class DayWatch : public QObject {
  Q_OBJECT

 public:
  // Watches the clock of `services` from today on, and looks at least every `period`.
  explicit DayWatch(Services& services, std::chrono::milliseconds period = std::chrono::minutes{1},
                    QObject* parent = nullptr);

 signals:
  // Today is another day than when the watch last looked.
  void DayChange();

 private:
  void Check();

  Services& services_;
  const std::chrono::milliseconds period_;
  QTimer timer_;
  DayNumber day_;
};

}  // namespace bio
