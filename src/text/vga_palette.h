#pragma once
// The colours the program's screens were made for: the sixteen of the VGA text palette
// (DOS colour numbers), and the four of the 320 x 200 graphics mode in its standard
// palette, as DOS colour numbers.

#include <array>
#include <cstdint>

namespace vand {

// 0xRRGGBB of DOS colours 0..15.
inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Graphics colours 0..3: black, cyan, magenta, light grey. The mode calls its fourth
// colour white, but it is the grey of the text screen's ordinary letters, not bright
// white (15).
inline constexpr std::array<std::uint8_t, 4> kGraphicsColours = {0, 3, 5, 7};

}  // namespace vand
