#include "platform/sdl/sdl_window.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <SDL_syswm.h>

#include "platform/posix/terminal_signals.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window_probe.h"
#include "platform/sdl/window_icon.h"
#include "platform/picture/window_picture.h"
#include "platform/shared/stop_signal.h"
#include "text/cp866.h"
#include "text/vga_palette.h"

namespace vand {

namespace {

// The write end of the pipe that wakes a wait for a key on a stop signal.
std::atomic<int> gWakeFd{-1};

// A stop signal, taken at the next wait for a key (or of a file or of lp): the program
// then leaves through its own way out, as from a terminal that is told to stop.
void OnWindowStop(int sig) {
  if (const int fd = gWakeFd.load(); fd >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(fd, "", 1);
    errno = saved;
  }
  if (stop_signal::Note(sig) != 0) {
    // Asked twice: the program is not getting to its next wait, so leave now.
    terminal_signals::TakeDefaultAction(sig);
    return;
  }
}

// SDL wakes its own wait by sending an event to the window from a second connection to
// the X server. Sent just as the window closes, it can reach the server after the window
// is gone, and Xlib's default answer to that error is to print it and end the program
// there. That one error is harmless and is passed over. Any other request that finds no
// window (or nothing to draw on) means that another client destroyed ours: the next wait
// then ends the program as the close button does. Every other error goes on as before.
XErrorHandler gPreviousXErrorHandler = nullptr;
std::atomic<bool> gWindowDestroyed{false};

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    gWindowDestroyed.store(true);
    return 0;
  }
  return gPreviousXErrorHandler != nullptr ? gPreviousXErrorHandler(display, error) : 0;
}

// libX11 is SDL's, loaded by it for the x11 driver (nothing is loaded here otherwise).
// Taken once before the video system starts (TakeXErrors), the handler is also what the
// video system puts back when it closes its connections, whose late errors (those of a
// window destroyed by another client among them) then reach it too.
void* TakeXErrors() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return nullptr;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) {
    const XErrorHandler previous = set(OnXError);
    if (previous != OnXError) gPreviousXErrorHandler = previous;
  }
  return x11;
}

void PassOverStaleWakeups() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) {
    const XErrorHandler previous = set(OnXError);
    if (previous != OnXError) gPreviousXErrorHandler = previous;
  }
  dlclose(x11);
}

// The changed rows of the window's surface sent to the X display without SDL's round trip:
// SDL waits for the display's answer after each update of the surface, a second wakeup
// for every frame of the saver. The rows are put as the surface holds them, in the
// window's own visual, and flushed; nothing waits for an answer.
struct XRowSender {
  using CreateGcFn = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
  using FreeGcFn = int (*)(Display*, GC);
  using CreateImageFn = XImage* (*)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int);
  using PutImageFn = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int);
  using FlushFn = int (*)(Display*);
  using AttributesFn = Status (*)(Display*, Window, XWindowAttributes*);
  using EventsQueuedFn = int (*)(Display*, int);

  void* x11 = nullptr;
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  FreeGcFn freeGc = nullptr;
  CreateImageFn createImage = nullptr;
  PutImageFn putImage = nullptr;
  FlushFn flush = nullptr;
  EventsQueuedFn eventsQueued = nullptr;

  bool Open(Display* d, Window w) {
    x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) return false;
    const auto createGc = reinterpret_cast<CreateGcFn>(dlsym(x11, "XCreateGC"));
    const auto attributes = reinterpret_cast<AttributesFn>(dlsym(x11, "XGetWindowAttributes"));
    freeGc = reinterpret_cast<FreeGcFn>(dlsym(x11, "XFreeGC"));
    createImage = reinterpret_cast<CreateImageFn>(dlsym(x11, "XCreateImage"));
    putImage = reinterpret_cast<PutImageFn>(dlsym(x11, "XPutImage"));
    flush = reinterpret_cast<FlushFn>(dlsym(x11, "XFlush"));
    eventsQueued = reinterpret_cast<EventsQueuedFn>(dlsym(x11, "XEventsQueued"));
    XWindowAttributes a{};
    if (!createGc || !attributes || !freeGc || !createImage || !putImage || !flush || !eventsQueued ||
        !attributes(d, w, &a)) {
      Close();
      return false;
    }
    display = d, window = w, visual = a.visual, depth = a.depth;
    gc = createGc(d, w, 0, nullptr);
    if (gc == nullptr) Close();
    return gc != nullptr;
  }
  void Close() {
    if (gc != nullptr) freeGc(display, gc);
    gc = nullptr;
    if (x11 != nullptr) dlclose(x11);
    x11 = nullptr;
  }
  // Events that Xlib has read already and holds, which no wait on the connection would
  // show. Asked of memory only: no call to the display.
  bool EventsHeld() const { return gc != nullptr && eventsQueued(display, QueuedAlready) > 0; }
  // False where the surface is not one the display takes as it is (32 bits a pixel in
  // the window's visual): SDL then sends it. XFlush reads whatever the display has sent
  // meanwhile into Xlib's queue, where EventsHeld finds it.
  bool Send(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) const {
    if (gc == nullptr || surface->format->BitsPerPixel != 32 || depth < 24) return false;
    XImage* image = createImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                                static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) return false;
    if (image->bits_per_pixel != 32) {
      image->data = nullptr;
      image->f.destroy_image(image);  // what XDestroyImage does
      return false;
    }
    for (const SDL_Rect& r : rects)
      putImage(display, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    flush(display);
    image->data = nullptr;  // the surface's own pixels
    image->f.destroy_image(image);  // what XDestroyImage does
    return true;
  }
};

// SDL's and ALSA's own messages would land on the standard error of a program that
// explains itself: a machine without sound is simply silent.
void SayNothing(void*, int, SDL_LogPriority, const char*) {}

// ALSA's error handler takes a format and its arguments; it is told to say nothing.
extern "C" void AlsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}

// libasound is loaded here only where it is installed, as SDL would load it for the
// sound, so that its handler is set before SDL opens a card.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaSaysNothing);
  // Kept loaded: SDL's audio thread uses the same library.
}

// Where the display's connection is unknown (not X11): how long a wait for a key sleeps
// in SDL before it looks at the stop signal again.
constexpr int kWaitSliceMs = 100;
// The bell: a short tone, as the speaker's beep.
constexpr int kBellHertz = 800;
constexpr double kBellSeconds = 0.12;
constexpr double kTickSeconds = 1 / 18.2;
constexpr std::int16_t kToneAmplitude = 6000;

// Samples of a square wave of the given frequency (silence for none) and length.
void AppendSquareWave(std::vector<std::int16_t>& out, int hertz, double seconds, int rate) {
  const auto count = static_cast<std::size_t>(seconds * rate + 0.5);
  out.reserve(out.size() + count);
  for (std::size_t n = 0; n < count; ++n) {
    if (hertz <= 0) {
      out.push_back(0);
      continue;
    }
    // Which half of its period the sample falls in.
    const auto half = 2LL * hertz * static_cast<long long>(n) / rate;
    out.push_back(half % 2 == 0 ? kToneAmplitude : static_cast<std::int16_t>(-kToneAmplitude));
  }
}

}  // namespace

struct SdlWindow::State {
  SdlLibrary sdl;
  SDL_Window* window = nullptr;
  Picture picture{};
  // What the window shows, where it is known: after a resize or an exposure it is drawn
  // whole again.
  Picture shown{};
  bool shownKnown = false;
  // The text display the picture was last drawn from.
  TextPage drawnPage{};
  DisplayState drawn{};
  bool drawnKnown = false;
  std::vector<PictureRect> drawnParts;  // what the last drawing of the picture changed
  std::deque<TermKey> pending;
  bool suppressText = false;  // the key just pressed was taken whole; its text, if any, is not typed
  SDL_Rect windowed{};  // where the window was, and its size, before it took the whole screen
  SDL_AudioDeviceID audio = 0;
  bool audioTried = false;
  struct sigaction oldActions[4]{};
  void* x11 = nullptr;  // libX11 held for the x11 driver, see TakeXErrors
  XRowSender rows;
  // A wait sleeps on the display's connection and on this pipe, which a stop signal
  // writes to; -1 where the display's connection is unknown.
  int displayFd = -1;
  int wake[2] = {-1, -1};
  // SDL is to read the display's events before the next wait: the connection was ready,
  // or SDL talked to the display and may hold what it read. Between frames of the saver
  // nothing is due, and a wait that ends at its deadline asks the display nothing.
  bool pumpDue = true;
  // Where the cursor rests (row and column from 1, 0 where it rests nowhere), and the caret
  // given to SDL for it, whose input methods and accessibility follow it.
  int caretRow = 0, caretColumn = 0;
  SDL_Rect caret{};
  bool caretGiven = false;

  // Tells SDL where the cursor's cell is now, after a new screen or a new window size.
  void PlaceCaret() {
    if (caretRow == 0) return;
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    const Placement place = PlacePicture(surface->w, surface->h);
    constexpr int kCellWidth = kPictureWidth / kColumns, kCellHeight = kPictureHeight / kRows;
    SDL_Rect r{place.left + (caretColumn - 1) * kCellWidth * place.scale,
               place.top + (caretRow - 1) * kCellHeight * place.scale, kCellWidth * place.scale,
               kCellHeight * place.scale};
    if (caretGiven && r.x == caret.x && r.y == caret.y && r.w == caret.w && r.h == caret.h) return;
    sdl.SDL_SetTextInputRect(&r);
    caret = r, caretGiven = true;
  }

  // The speaker, opened at the first sound; 0 when there is none, and the program stays
  // silent.
  SDL_AudioDeviceID Speaker() {
    if (audioTried) return audio;
    audioTried = true;
    QuietAlsa();
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    audio = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio) sdl.SDL_PauseAudioDevice(audio, 0);
    return audio;
  }

  void Play(int hertz, double seconds) {
    const SDL_AudioDeviceID device = Speaker();
    if (!device || seconds <= 0) return;
    std::vector<std::int16_t> samples;
    AppendSquareWave(samples, hertz, seconds, kAudioRate);
    sdl.SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * sizeof samples[0]));
  }
};

SdlWindow::SdlWindow() : s_(std::make_unique<State>()) {
  auto& sdl = s_->sdl;
  sdl.SDL_LogSetOutputFunction(SayNothing, nullptr);
  // The program owns its stop signals; the desktop keeps its screen saver.
  sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The picture is drawn into the window's own pixels: no OpenGL, which would load the
  // graphics driver's libraries for a 640 x 400 screen.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only a desktop's display: left to itself, SDL would fall back on drivers that open no
  // window anyone sees (the console's framebuffer, an offscreen one) and wait there.
  std::vector<const char*> drivers;
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) drivers.push_back(chosen);
  else {
    // Set but empty, SDL would take it over the hint below and try every driver.
    unsetenv("SDL_VIDEODRIVER");
    if (const char* d = std::getenv("DISPLAY"); d && *d) drivers.push_back("x11");
    if (const char* d = std::getenv("WAYLAND_DISPLAY"); d && *d) drivers.push_back("wayland");
  }
  if (drivers.empty())
    throw WindowUnavailable("no display for the window: neither DISPLAY nor WAYLAND_DISPLAY is set", {}, true);
  std::string why;
  bool open = false;
  for (const char* driver : drivers) {
    if (std::string_view(driver) == "x11" && s_->x11 == nullptr) s_->x11 = TakeXErrors();
    sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (sdl.SDL_Init(SDL_INIT_VIDEO) == 0) {
      open = true;
      break;
    }
    why += std::string(why.empty() ? "" : "; ") + driver + ": " + sdl.SDL_GetError();
    sdl.SDL_Quit();
  }
  if (!open) throw WindowUnavailable("no display for the window ({1})", why, true);
  SDL_Rect usable{};
  const bool usableKnown = sdl.SDL_GetDisplayUsableBounds(0, &usable) == 0;
  const int scale = usableKnown ? OpeningScale(usable.w, usable.h, kUntoldFrame) : 1;
  s_->window = sdl.SDL_CreateWindow("Вандорисема", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    kPictureWidth * scale, kPictureHeight * scale, SDL_WINDOW_RESIZABLE);
  if (s_->window == nullptr) {
    const std::string why = sdl.SDL_GetError();
    sdl.SDL_Quit();
    throw WindowUnavailable("the window cannot be opened: {1}", why);
  }
  // Shown, the window has the frame its manager gave it (none told: no manager, or one that
  // does not say); where that frame does not fit with the picture, or leaves room for a
  // larger one, the window takes the scale the real frame allows.
  WindowFrame frame;
  if (usableKnown && sdl.SDL_GetWindowBordersSize(s_->window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
      frame.top + frame.left + frame.bottom + frame.right > 0) {
    if (const int framed = OpeningScale(usable.w, usable.h, frame); framed != scale) {
      sdl.SDL_SetWindowSize(s_->window, kPictureWidth * framed, kPictureHeight * framed);
      sdl.SDL_SetWindowPosition(s_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  // Smaller, the key bar and the screen's right-hand side would be cut off.
  sdl.SDL_SetWindowMinimumSize(s_->window, kPictureWidth, kPictureHeight);
  // The surface only borrows the pixels, which live for the whole run.
  if (SDL_Surface* icon = sdl.SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<std::uint32_t*>(kWindowIcon.data()), kWindowIconSize, kWindowIconSize, 32,
          kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
    sdl.SDL_SetWindowIcon(s_->window, icon);
    sdl.SDL_FreeSurface(icon);
  }
  sdl.SDL_StartTextInput();
  gWindowDestroyed.store(false);
  PassOverStaleWakeups();

  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (sdl.SDL_GetWindowWMInfo(s_->window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      pipe2(s_->wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    s_->displayFd = ConnectionNumber(info.info.x11.display);
    s_->rows.Open(info.info.x11.display, info.info.x11.window);
    gWakeFd.store(s_->wake[1]);
  }

  stop_signal::Clear();
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnWindowStop;
  const int sigs[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &sa, &s_->oldActions[i]);
}

SdlWindow::~SdlWindow() {
  auto& sdl = s_->sdl;
  if (s_->audio) sdl.SDL_CloseAudioDevice(s_->audio);
  s_->rows.Close();
  if (s_->window) sdl.SDL_DestroyWindow(s_->window);
  sdl.SDL_Quit();
  if (s_->x11) dlclose(s_->x11);
  const int sigs[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &s_->oldActions[i], nullptr);
  gWakeFd.store(-1);
  for (const int fd : s_->wake)
    if (fd >= 0) close(fd);
}

namespace {

// Shows the picture in the window, scaled and centred on black. Returns false when the
// window has no surface (a display that went away). Given what the window shows already
// (`shown`), only the pixels that changed are converted and sent to the display, and
// nothing at all where none did; `shown` then holds the picture. `drawn`: the only parts of
// the picture that can differ from `shown` (none: any part can). `bySdl` is set where SDL
// sent the pixels: SDL then waited for the display's answer, and may have read its events.
bool Show(SdlLibrary& sdl, SDL_Window* window, const Picture& picture, Picture* shown = nullptr,
          const XRowSender* rows = nullptr, const std::vector<PictureRect>* drawn = nullptr,
          bool* bySdl = nullptr) {
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
  const int bpp = surface->format->BytesPerPixel;
  if (bpp < 1 || bpp > 4) return false;
  std::uint32_t colour[16];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = kVgaPalette[i];
    colour[i] = sdl.SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                               static_cast<Uint8>(rgb));
  }
  const std::uint32_t black = sdl.SDL_MapRGB(surface->format, 0, 0, 0);
  if (SDL_MUSTLOCK(surface) && sdl.SDL_LockSurface(surface) != 0) return false;
  const Placement place = PlacePicture(surface->w, surface->h);
  // Too small for the whole picture: the notice, never a cut-off part of the screen.
  const bool tooSmall = surface->w < kPictureWidth || surface->h < kPictureHeight;
  const std::vector<std::uint8_t> notice = tooSmall ? NoticePicture(surface->w, surface->h) : std::vector<std::uint8_t>{};
  std::vector<std::uint32_t> row(static_cast<std::size_t>(surface->w));
  // Window row y, columns [from, to), into the surface in its own format.
  const auto put = [&](int y, int from, int to) {
    const int py = y - place.top;
    const int sy = py >= 0 ? py / place.scale : -1;
    if (tooSmall) {
      for (int x = from; x < to; ++x) row[x] = colour[notice[static_cast<std::size_t>(y) * surface->w + x]];
    } else if (sy < 0 || sy >= kPictureHeight) {
      std::fill(row.begin() + from, row.begin() + to, black);
    } else {
      const std::uint8_t* source = &picture[sy * kPictureWidth];
      for (int x = from; x < to; ++x) {
        const int px = x - place.left;
        const int sx = px >= 0 ? px / place.scale : -1;
        row[x] = (sx < 0 || sx >= kPictureWidth) ? black : colour[source[sx] & 15];
      }
    }
    auto* out = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    if (bpp == 4) {
      std::memcpy(out + from * 4, row.data() + from, static_cast<std::size_t>(to - from) * 4);
    } else {
      for (int x = from; x < to; ++x) {
        const std::uint32_t v = row[x];
        if (bpp == 1) out[x] = static_cast<std::uint8_t>(v);
        else if (bpp == 2) std::memcpy(out + x * 2, &v, 2);  // little-endian host
        else out[x * 3] = v & 255, out[x * 3 + 1] = v >> 8 & 255, out[x * 3 + 2] = v >> 16 & 255;
      }
    }
  };
  if (shown == nullptr || tooSmall) {
    for (int y = 0; y < surface->h; ++y) put(y, 0, surface->w);
    if (SDL_MUSTLOCK(surface)) sdl.SDL_UnlockSurface(surface);
    sdl.SDL_UpdateWindowSurface(window);
    if (bySdl != nullptr) *bySdl = true;
    if (shown != nullptr) *shown = picture;
    return true;
  }
  static const std::vector<PictureRect> kWhole = {{0, 0, kPictureWidth, kPictureHeight}};
  std::vector<SDL_Rect> changed;
  for (const PictureRect& part : drawn != nullptr ? *drawn : kWhole) {
    for (int sy = part.y; sy < part.y + part.h; ++sy) {
      // The pixels of the line that differ from what the window shows, first to last.
      const std::uint8_t* now = &picture[sy * kPictureWidth];
      std::uint8_t* was = &(*shown)[sy * kPictureWidth];
      int first = part.x, last = part.x + part.w;
      while (first < last && now[first] == was[first]) ++first;
      if (first == last) continue;
      while (now[last - 1] == was[last - 1]) --last;
      std::memcpy(was + first, now + first, static_cast<std::size_t>(last - first));
      const int x0 = std::max(0, place.left + first * place.scale);
      const int x1 = std::min(surface->w, place.left + last * place.scale);
      const int y0 = std::max(0, place.top + sy * place.scale);
      const int y1 = std::min(surface->h, place.top + (sy + 1) * place.scale);
      if (x0 >= x1 || y0 >= y1) continue;
      for (int y = y0; y < y1; ++y) put(y, x0, x1);
      // Lines one under the other whose changes overlap go as one rectangle: the pixels
      // it takes in besides are the ones the window shows already.
      SDL_Rect& back = changed.empty() ? changed.emplace_back() : changed.back();
      if (back.w > 0 && back.y + back.h == y0 && x0 < back.x + back.w && back.x < x1) {
        const int left = std::min<int>(back.x, x0), right = std::max<int>(back.x + back.w, x1);
        back.x = left, back.w = right - left, back.h = y1 - back.y;
      } else if (back.w == 0) {
        back = {x0, y0, x1 - x0, y1 - y0};
      } else {
        changed.push_back({x0, y0, x1 - x0, y1 - y0});
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) sdl.SDL_UnlockSurface(surface);
  if (!changed.empty() && (rows == nullptr || !rows->Send(surface, changed))) {
    sdl.SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
    if (bySdl != nullptr) *bySdl = true;
  }
  return true;
}

// The picture drawn whole again into a window whose size may have changed.
void ShowWhole(SdlLibrary& sdl, SDL_Window* window, const Picture& picture, Picture& shown, bool& shownKnown,
               bool& pumpDue) {
  shownKnown = Show(sdl, window, picture);
  shown = picture;
  pumpDue = true;
}

}  // namespace

int OpeningScale(int usableWidth, int usableHeight, const WindowFrame& frame) {
  return LargestScale(usableWidth - frame.left - frame.right, usableHeight - frame.top - frame.bottom);
}

void SdlWindow::Present(const DisplayState& display) {
  DrawPicture(display, s_->picture, s_->drawnKnown ? &s_->drawn : nullptr, &s_->drawnParts);
  s_->drawnKnown = display.mode == DisplayMode::Text && display.text != nullptr;
  if (s_->drawnKnown) {
    s_->drawnPage = *display.text;
    s_->drawn = display;
    s_->drawn.text = &s_->drawnPage;
  }
  bool bySdl = false;
  if (s_->shownKnown) {
    // Where the window could not be drawn, what it shows is no longer known.
    s_->shownKnown = Show(s_->sdl, s_->window, s_->picture, &s_->shown, &s_->rows, &s_->drawnParts, &bySdl);
  } else if (Show(s_->sdl, s_->window, s_->picture, nullptr, nullptr, nullptr, &bySdl)) {
    s_->shown = s_->picture;
    s_->shownKnown = true;
  }
  if (bySdl) s_->pumpDue = true;
  if (display.mode == DisplayMode::Text && (display.cursorRests || display.cursorVisible)) {
    s_->caretRow = display.cursorRow, s_->caretColumn = display.cursorColumn;
    s_->PlaceCaret();
  }
}

std::optional<TermKey> SdlWindow::ReadKey(bool wait) {
  return wait ? NextKey(std::nullopt) : NextKey(std::chrono::steady_clock::now());
}

std::optional<TermKey> SdlWindow::ReadKeyWithin(std::chrono::microseconds timeout) {
  return NextKey(std::chrono::steady_clock::now() + timeout);
}

// The next key, waiting in SDL until the deadline (none: for ever), looking at the stop
// flag at least every slice.
std::optional<TermKey> SdlWindow::NextKey(std::optional<std::chrono::steady_clock::time_point> deadline) {
  auto& sdl = s_->sdl;
  for (;;) {
    if (const int sig = PendingStopSignal()) throw StopRequested(sig);
    if (gWindowDestroyed.load()) throw StopRequested(0);
    if (!s_->pending.empty()) {
      const TermKey key = s_->pending.front();
      s_->pending.pop_front();
      return key;
    }
    SDL_Event e;
    if (s_->displayFd >= 0) {
      // SDL's own queue first, taken without a call to the display.
      if (sdl.SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
        if (s_->pumpDue || s_->rows.EventsHeld()) {
          s_->pumpDue = false;
          sdl.SDL_PumpEvents();
          continue;
        }
        // Nothing queued: sleep on the display's connection and the wake pipe until an
        // event, a stop signal or the deadline, with no timeout while nothing is due.
        int timeoutMs = -1;
        if (deadline) {
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
          if (left.count() <= 0) return std::nullopt;
          timeoutMs = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        }
        pollfd fds[2] = {{s_->displayFd, POLLIN, 0}, {s_->wake[0], POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        // Whatever the connection shows, an event, its end or an error, SDL reads it.
        if (fds[0].revents != 0) s_->pumpDue = true;
        if (fds[1].revents & POLLIN) {
          char drain[64];
          while (read(s_->wake[0], drain, sizeof drain) > 0) {
          }
        }
        continue;
      }
    } else {
      int slice = kWaitSliceMs;
      if (deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        slice = static_cast<int>(std::clamp<long long>(left.count(), 0, kWaitSliceMs));
      }
      const int got = slice > 0 ? sdl.SDL_WaitEventTimeout(&e, slice) : sdl.SDL_PollEvent(&e);
      if (!got) {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return std::nullopt;
        continue;
      }
    }
    switch (e.type) {
      case SDL_QUIT:
        // The close button: the program ends as when its terminal is closed.
        throw StopRequested(0);
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw StopRequested(0);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
          ShowWhole(sdl, s_->window, s_->picture, s_->shown, s_->shownKnown, s_->pumpDue);
          s_->PlaceCaret();
        }
        break;
      case SDL_KEYDOWN:
        if (TogglesFullScreen(e.key.keysym.scancode, e.key.keysym.mod)) {
          // The whole screen, the picture centred on black at the largest whole scale; the
          // window as it was at the second press. Held down, it toggles once.
          if (!e.key.repeat) {
            SDL_Rect& was = s_->windowed;
            if ((sdl.SDL_GetWindowFlags(s_->window) & SDL_WINDOW_FULLSCREEN) == 0) {
              sdl.SDL_GetWindowPosition(s_->window, &was.x, &was.y);
              sdl.SDL_GetWindowSize(s_->window, &was.w, &was.h);
              sdl.SDL_SetWindowFullscreen(s_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else {
              // Where no window manager puts the window back as it was, the window does.
              sdl.SDL_SetWindowFullscreen(s_->window, 0);
              sdl.SDL_SetWindowSize(s_->window, was.w, was.h);
              sdl.SDL_SetWindowPosition(s_->window, was.x, was.y);
            }
            ShowWhole(sdl, s_->window, s_->picture, s_->shown, s_->shownKnown, s_->pumpDue);
            s_->PlaceCaret();
          }
          s_->suppressText = true;
        } else if (const auto key = KeyOfScancode(e.key.keysym.scancode, e.key.keysym.mod)) {
          s_->pending.push_back(*key);
          s_->suppressText = true;
        } else {
          s_->suppressText = false;
        }
        break;
      case SDL_TEXTINPUT: {
        if (s_->suppressText) {
          s_->suppressText = false;
          break;
        }
        const std::string_view text(e.text.text);
        std::size_t i = 0;
        while (i < text.size()) {
          char32_t c = 0;
          if (!cp866_detail::DecodeUtf8(text, i, c)) break;
          const auto code = UnicodeToCp866(c);
          if (code && *code >= 32) s_->pending.push_back(CharKey(*code));
          else Bell();  // a character that code page 866 lacks is refused
        }
        break;
      }
      default:
        break;
    }
  }
}

void SdlWindow::Bell() { s_->Play(kBellHertz, kBellSeconds); }

void SdlWindow::Tone(int hertz, int ticks, bool) { s_->Play(hertz, ticks * kTickSeconds); }

std::uint32_t SdlWindowProbe::PixelAt(SdlWindow& window, int x, int y) {
  auto& s_ = window.s_;
  SDL_Surface* surface = s_->sdl.SDL_GetWindowSurface(s_->window);
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
  const int bpp = surface->format->BytesPerPixel;
  const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch + x * bpp;
  std::uint32_t v = 0;
  std::memcpy(&v, p, static_cast<std::size_t>(bpp));
  Uint8 r, g, b;
  s_->sdl.SDL_GetRGB(v, surface->format, &r, &g, &b);
  return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

void SdlWindowProbe::Size(SdlWindow& window, int& width, int& height) {
  auto& s_ = window.s_;
  SDL_Surface* surface = s_->sdl.SDL_GetWindowSurface(s_->window);
  width = surface ? surface->w : 0;
  height = surface ? surface->h : 0;
}

void SdlWindowProbe::Resize(SdlWindow& window, int width, int height) {
  auto& s_ = window.s_;
  s_->sdl.SDL_SetWindowSize(s_->window, width, height);
  // The window system answers with its events; take them as a wait would.
  s_->sdl.SDL_PumpEvents();
  ShowWhole(s_->sdl, s_->window, s_->picture, s_->shown, s_->shownKnown, s_->pumpDue);
  s_->PlaceCaret();
}

bool SdlWindowProbe::FullScreen(SdlWindow& window) {
  const auto& s_ = window.s_;
  return (s_->sdl.SDL_GetWindowFlags(s_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindowProbe::TextCaret(SdlWindow& window, int& x, int& y, int& width, int& height) {
  const auto& s_ = window.s_;
  x = s_->caret.x, y = s_->caret.y, width = s_->caret.w, height = s_->caret.h;
  return s_->caretGiven;
}

}  // namespace vand
