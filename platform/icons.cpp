#include "platform/icons.h"

#include <QPixmap>

namespace bio {
namespace {
#include "platform/bio_icon.xpm"
#include "platform/calendar_icon.xpm"
}  // namespace

QIcon ProgramIcon() {
  return QIcon(QPixmap(bio_icon_xpm));
}

QIcon CalendarIcon() {
  return QIcon(QPixmap(calendar_icon_xpm));
}

}  // namespace bio
