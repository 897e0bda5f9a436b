// Keys of the window as the console model knows them, and where the program shows itself.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/posix/backend_choice.h"
#include "platform/sdl/sdl_keys.h"

namespace vand {
namespace {

TEST(WindowKeys, ScancodesBecomeDosKeys) {
  struct Case {
    SDL_Scancode sc;
    std::uint16_t mod;
    std::optional<TermKey> want;
  } cases[] = {
      {SDL_SCANCODE_F1, 0, ExtendedKey(59)},       {SDL_SCANCODE_F10, 0, ExtendedKey(68)},
      {SDL_SCANCODE_F11, 0, ExtendedKey(133)},     {SDL_SCANCODE_F12, 0, ExtendedKey(134)},
      {SDL_SCANCODE_F5, KMOD_SHIFT, ExtendedKey(63)},
      {SDL_SCANCODE_UP, 0, ExtendedKey(72)},       {SDL_SCANCODE_DOWN, 0, ExtendedKey(80)},
      {SDL_SCANCODE_LEFT, 0, ExtendedKey(75)},     {SDL_SCANCODE_RIGHT, 0, ExtendedKey(77)},
      {SDL_SCANCODE_HOME, 0, ExtendedKey(71)},     {SDL_SCANCODE_END, 0, ExtendedKey(79)},
      {SDL_SCANCODE_PAGEUP, 0, ExtendedKey(73)},   {SDL_SCANCODE_PAGEDOWN, 0, ExtendedKey(81)},
      {SDL_SCANCODE_INSERT, 0, ExtendedKey(82)},   {SDL_SCANCODE_DELETE, 0, ExtendedKey(83)},
      {SDL_SCANCODE_RETURN, 0, CharKey(13)},       {SDL_SCANCODE_KP_ENTER, KMOD_NUM, CharKey(13)},
      {SDL_SCANCODE_ESCAPE, 0, CharKey(27)},       {SDL_SCANCODE_BACKSPACE, 0, CharKey(8)},
      {SDL_SCANCODE_TAB, 0, CharKey(9)},           {SDL_SCANCODE_C, KMOD_LCTRL, CharKey(3)},
      // Alt+digit stands for the function key the desktop may keep for itself.
      {SDL_SCANCODE_1, KMOD_LALT, ExtendedKey(59)}, {SDL_SCANCODE_2, KMOD_RALT, ExtendedKey(60)},
      {SDL_SCANCODE_3, KMOD_LALT, ExtendedKey(61)}, {SDL_SCANCODE_0, KMOD_LALT, ExtendedKey(68)},
      // The keypad moves while Num Lock is off, and types digits while it is on.
      {SDL_SCANCODE_KP_8, 0, ExtendedKey(72)},     {SDL_SCANCODE_KP_3, 0, ExtendedKey(81)},
      {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
      // Keys that type text, and lone modifiers, come through text input or not at all.
      {SDL_SCANCODE_1, 0, std::nullopt},           {SDL_SCANCODE_4, KMOD_LALT, std::nullopt},
      {SDL_SCANCODE_A, 0, std::nullopt},           {SDL_SCANCODE_A, KMOD_SHIFT, std::nullopt},
      {SDL_SCANCODE_SPACE, 0, std::nullopt},       {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyOfScancode(c.sc, c.mod), c.want) << "scancode " << c.sc << " mod " << c.mod;
}

TEST(WindowKeys, AltEnterAloneTogglesFullScreen) {
  struct Case {
    SDL_Scancode sc;
    std::uint16_t mod;
    bool toggles;
  } cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_LALT, true},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM, true},
      {SDL_SCANCODE_RETURN, 0, false},
      {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL, false},
      {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT, false},
      {SDL_SCANCODE_1, KMOD_LALT, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TogglesFullScreen(c.sc, c.mod), c.toggles) << "scancode " << c.sc << " mod " << c.mod;
}

TEST(BackendChoice, WindowWhenAskedOrStartedFromTheDesktop) {
  struct Case {
    bool windowAsked;
    bool inTty, outTty;
    std::map<std::string, std::string> env;
    Backend want;
  } cases[] = {
      {false, true, true, {}, Backend::Terminal},
      {false, true, true, {{"DISPLAY", ":0"}}, Backend::Terminal},  // started in a terminal on the desktop
      {true, true, true, {}, Backend::Window},
      {true, false, false, {}, Backend::Window},  // asked for: its own error without a display
      {false, false, false, {{"DISPLAY", ":0"}}, Backend::Window},  // a menu entry
      {false, false, false, {{"WAYLAND_DISPLAY", "wayland-0"}}, Backend::Window},
      {false, true, false, {{"DISPLAY", ":1"}}, Backend::Window},
      {false, false, true, {{"DISPLAY", ":1"}}, Backend::Window},
      {false, false, false, {}, Backend::Terminal},  // no display: the terminal explains itself
      {false, false, false, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, Backend::Terminal},
  };
  for (const auto& c : cases) {
    StartConditions start{c.windowAsked, c.inTty, c.outTty, [&](const char* name) -> const char* {
                            const auto it = c.env.find(name);
                            return it == c.env.end() ? nullptr : it->second.c_str();
                          }};
    EXPECT_EQ(ChooseBackend(start), c.want) << "window " << c.windowAsked << " tty " << c.inTty << c.outTty
                                            << " env " << c.env.size();
  }
}

}  // namespace
}  // namespace vand
