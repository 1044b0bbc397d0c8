// The model's texts are UTF-8; Qt's are QString.
#pragma once

#include <QString>
#include <string_view>

namespace bio {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace bio
