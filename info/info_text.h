// The information window's text: a heading and one paragraph on the theory behind the chart.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace bio {

inline constexpr std::size_t kInfoLineCount = 15;

// The lines in the order the window lists them, UTF-8, each at most 82 characters. Words broken
// across a line end carry a hyphen.
const std::array<std::string_view, kInfoLineCount>& InfoLines();

}  // namespace bio
