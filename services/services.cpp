#include "services/services.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <ctime>
#include <utility>

#include "forms/fonts.h"

namespace bio {
namespace {

class System : public Services {
 public:
  LocalTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // localtime_r reads the time zone once; tzset reads it again, so a zone the user has just
    // chosen counts.
    tzset();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second reads as the second before it.
    const int second = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
    return {DayNumberFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            static_cast<std::int32_t>(second * 1000 + now.tv_nsec / 1'000'000)};
  }

  void Print(QWidget& window, PageDrawing draw, PrintDone done) override {
    PrintOnDefaultQueue(window, std::move(draw), std::move(done));
  }

 protected:
  void ShowMessage(const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A message may name a file or a printer, in any script.
    box.setFont(CoveringText(box.font(), text));
    box.exec();
  }
};

}  // namespace

Services& SystemServices() {
  static System system;
  return system;
}

}  // namespace bio
