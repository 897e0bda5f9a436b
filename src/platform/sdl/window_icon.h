#pragma once
// The window's icon: the program's icon (the closing figure) in pixels, 0xAARRGGBB, row by
// row. Generated at build time by tools/make_icon from the figure's own points.

#include <array>
#include <cstdint>

namespace vand {

inline constexpr int kWindowIconSize = 64;
extern const std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> kWindowIcon;

}  // namespace vand
