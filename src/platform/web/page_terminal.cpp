#include "platform/web/page_terminal.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/messages.h"
#include "platform/picture/window_picture.h"
#include "platform/web/page_keys.h"
#include "platform/web/page_probe.h"
#include "text/vga_palette.h"

namespace vand {

namespace {

constexpr double kTickSeconds = 1 / 18.2;

// The page's side (page.js): whether there is one, the picture's changed rectangle onto
// the canvas, the next key its events gave, a wait for one, the speaker.
EM_JS(int, PageThere, (), { return Module.vandPage ? 1 : 0; });
EM_JS(void, PageShow, (const std::uint8_t* rgba, int x, int y, int w, int h),
      { Module.vandPage.show(HEAPU8, rgba, x, y, w, h); });
EM_JS(int, PageNextKey, (), { return Module.vandPage.nextKey(); });
EM_ASYNC_JS(void, PageWaitKey, (double timeoutMs), { await Module.vandPage.waitKey(timeoutMs); });
EM_JS(void, PageTone, (double hertz, double seconds), { Module.vandPage.tone(hertz, seconds); });
EM_JS(void, PageScreenShown, (int text, int restRow, int typing), { Module.vandPage.screenShown(text, restRow, typing); });

// A key as the page queues it: -1 none, -2 a character the code page lacks, else the
// extended flag in bit 8 and the code below it.
constexpr int kNoKey = -1, kRefusedKey = -2;

int Encoded(const PageKeyResult& r) {
  switch (r.kind) {
    case PageKeyResult::Kind::Key: return (r.key.extended ? 0x100 : 0) | r.key.code;
    case PageKeyResult::Kind::Refused: return kRefusedKey;
    case PageKeyResult::Kind::NotOurs: return kNoKey;
  }
  return kNoKey;
}

// The key and code of an event, written by the page before it calls vand_page_key.
char gKeyText[2][64];

}  // namespace

struct PageTerminal::State {
  Picture picture{};
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kPictureWidth * kPictureHeight * 4, 255);
  std::vector<PictureRect> parts;
  bool drawnKnown = false;
  TextPage drawnPage{};
  DisplayState drawn;
};

PageTerminal::PageTerminal() {
  if (!PageThere()) throw ScreenUnavailable(MessageText("no page to show the screen on"));
  s_ = std::make_unique<State>();
}

PageTerminal::~PageTerminal() {
  probe::Forget();
  EM_ASM({ Module.vandPage.ended = true; });
}

void PageTerminal::Present(const DisplayState& display) {
  State& s = *s_;
  s.parts.clear();
  DrawPicture(display, s.picture, s.drawnKnown ? &s.drawn : nullptr, &s.parts);
  s.drawnKnown = display.mode == DisplayMode::Text && display.text != nullptr;
  if (s.drawnKnown) {
    s.drawnPage = *display.text;
    s.drawn = display;
    s.drawn.text = &s.drawnPage;
  }
  probe::Shown(display);
  if (s.parts.empty()) return;
  // One rectangle around every part drawn: the canvas takes it in one call.
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;
  for (const PictureRect& r : s.parts) {
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t rgb = kVgaPalette[s.picture[static_cast<std::size_t>(y * kPictureWidth + x)] & 15];
      std::uint8_t* p = &s.rgba[static_cast<std::size_t>((y * kPictureWidth + x) * 4)];
      p[0] = static_cast<std::uint8_t>(rgb >> 16), p[1] = static_cast<std::uint8_t>(rgb >> 8),
      p[2] = static_cast<std::uint8_t>(rgb);
    }
  PageShow(s.rgba.data(), x0, y0, x1 - x0, y1 - y0);
  // The text of the screen for a screen reader, with the row the program asks to be
  // looked at; a prompt that waits for typing asks for the device's own keyboard.
  const bool text = display.mode == DisplayMode::Text;
  PageScreenShown(text, text && (display.cursorRests || display.cursorVisible) ? display.cursorRow : 0,
                  text && display.cursorVisible);
}

std::optional<TermKey> PageTerminal::NextKey(double timeoutMs) {
  const double deadline = emscripten_get_now() + timeoutMs;
  for (;;) {
    if (const int sig = PendingStopSignal()) throw StopRequested(sig);
    const int key = PageNextKey();
    if (key == kRefusedKey) {
      Bell();
      continue;
    }
    if (key >= 0) return TermKey{(key & 0x100) != 0, static_cast<std::uint8_t>(key & 0xFF)};
    if (timeoutMs == 0) return std::nullopt;
    if (timeoutMs < 0) {
      PageWaitKey(-1);
      continue;
    }
    const double left = deadline - emscripten_get_now();
    if (left <= 0) return std::nullopt;
    PageWaitKey(left);
  }
}

std::optional<TermKey> PageTerminal::ReadKey(bool wait) { return NextKey(wait ? -1 : 0); }

std::optional<TermKey> PageTerminal::ReadKeyWithin(std::chrono::microseconds timeout) {
  return NextKey(timeout.count() <= 0 ? 0 : static_cast<double>(timeout.count()) / 1000.0);
}

bool PageTerminal::KeyWaiting() { return EM_ASM_INT({ return Module.vandPage.keyWaiting() ? 1 : 0; }) != 0; }

void PageTerminal::Bell() { PageTone(800, 0.1); }

void PageTerminal::Tone(int hertz, int ticks, bool) {
  if (hertz < 37 || hertz > 32767 || ticks <= 0) return;
  PageTone(hertz, ticks * kTickSeconds);
}

}  // namespace vand

// Called by the page at a keydown (key and code in the buffers it was given) or for each
// character an on-screen keyboard types; answers what the page queues, so that it knows
// at once whether the browser is to have the key.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* vand_page_key_text(int which) { return vand::gKeyText[which != 0 ? 1 : 0]; }
EMSCRIPTEN_KEEPALIVE int vand_page_key(int modifiers) {
  const vand::PageKey e{vand::gKeyText[0], vand::gKeyText[1], (modifiers & 1) != 0, (modifiers & 2) != 0,
                        (modifiers & 4) != 0};
  return vand::Encoded(vand::KeyOfPageKey(e));
}
}
