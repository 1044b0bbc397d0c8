#include "platform/icons.h"

#include <QPixmap>

namespace bio {
namespace {
#include "platform/bio_icon.xpm"
}  // namespace

QIcon ProgramIcon() {
  return QIcon(QPixmap(bio_icon_xpm));
}

}  // namespace bio
