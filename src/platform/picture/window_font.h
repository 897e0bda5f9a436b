#pragma once
// The 8 x 16 glyphs of the window, one for each code of code page 866, generated at build
// time from the packaged console font. A row is a byte, its high bit the leftmost pixel.

#include <array>
#include <cstdint>

namespace vand {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

using Glyph = std::array<std::uint8_t, kGlyphHeight>;
using GlyphTable = std::array<Glyph, 256>;

extern const GlyphTable kWindowFont;

}  // namespace vand
