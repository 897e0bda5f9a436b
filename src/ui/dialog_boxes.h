#pragma once
// The two dialogue boxes of the kit: the prompt box that asks for one line of text, and
// the alert box, yellow on red with a four-tone signal, that the caller writes its two
// message lines into; WrongInputAlert is the alert box for a rejected answer.

#include <string>
#include <string_view>

#include "errors/explanations.h"
#include "ui/program_state.h"
#include "ui/screen_kit.h"

namespace vand {

// The colours of a prompt box: its frame lines on the frame background, the prompt and
// the answer in black on the text background, which the shadow is given as well.
struct BoxColours {
  DosColour frameBackground;
  DosColour frameForeground;
  DosColour textBackground;
};

// Magenta lines on light grey, the question on cyan: every prompt box of the program.
inline constexpr BoxColours kPromptBoxColours{DosColour::LightGrey, DosColour::Magenta, DosColour::Cyan};

// Draws a framed box with a shadow, the prompt inside it, and reads a line after the
// prompt. The box is laid out for a height of 3: one row of text between the frame
// lines. F1, F2, F3 and F10 deliver their marker and end the line at once. Returns the
// line exactly as typed; the box stays on the screen and the colour pair is left at
// black on the text background.
std::string PromptBox(ProgramState& m, const BoxColours& colours, const Rect& box, std::string_view prompt);

// Sounds the four tones and draws the box on rows 11 to 15, columns 19 to 62, with its
// message rows blank; leaves the colour pair at 14 on 12 and reads no key.
void AlertBox(ProgramState& m);

// The alert box with the wrong-input message; returns after a key, the box still shown.
void WrongInputAlert(ProgramState& m);

// A failure's explanation in the alert box, English on row 12 and Russian on row 13 at
// the row's columns; returns after a key, the box still shown. A `detail` (CP866, at most
// 80 characters), such as the reason a device gave in its own words, stands centred on
// row 24 in the box's colours.
void ExplainFailure(ProgramState& m, const ErrorExplanation& row, std::string_view detail = {});

}  // namespace vand
