#pragma once
// Fixed-width numbers: a picture of "#" digit positions with at most one "." that places
// the decimal point, as in "###.#", "##", "#.##" or "#########.######".
//
// The value is taken as its shortest decimal form that reads back as the same value
// (so 2.675f counts as 2.675, not as its binary neighbour 2.67499995..., and 1e23 as a
// one with 23 zeros, not as the double's exact 99999999999999991611392) and rounded
// half away from zero to as many decimals as the picture has "#" after the point. The
// decimals are written in full, trailing zeros included; a picture without "." gets
// none, one ending in "." keeps its point. The integer part stands right-aligned in the
// positions before the point, blanks on its left; below 1 in magnitude it is one "0"
// when a position is free for it, else nothing (-0.5 with "#.##" gives "-.50"). A
// negative value gets "-" just before its first digit, and the minus takes a position.
// A value that rounds to zero is written without a minus (-0.04 with "###.#" gives
// "  0.0"). The text then has exactly the length of the picture.
//
// When the integer digits and the minus need more positions than the picture offers,
// the text is "%" followed by the whole number (minus, every integer digit, point and
// decimals) and is longer than the picture: 100 with "##" gives "%100", 9.995 with
// "#.##" gives "%10.00". Infinities and NaN, which fit no picture, give "%INF",
// "%-INF" and "%NAN".

#include <string>
#include <string_view>

namespace vand {

// Uses the shortest decimal form of the double.
std::string NumberPicture(double value, std::string_view picture);
// Uses the shortest decimal form of the float itself, not of its widened double.
std::string NumberPicture(float value, std::string_view picture);
// Whole numbers (hours and the like), so that an int argument is not ambiguous.
std::string NumberPicture(int value, std::string_view picture);

}  // namespace vand
