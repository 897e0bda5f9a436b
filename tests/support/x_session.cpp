#include "support/x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "text/cp866.h"
#include "text/vga_palette.h"
#include "platform/picture/window_font.h"

namespace vand::test {

namespace {

using Clock = std::chrono::steady_clock;

void StopByPid(pid_t& pid) { StopChild(pid, milliseconds(2000)); }

// The pointers refer to the caller's strings, so args must stay alive and unchanged until exec.
// The closing null is the end mark exec requires.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// The environment of the child: ours, with DISPLAY set and the speaker silent.
std::vector<std::string> ChildEnvironment(const std::string& display) {
  std::vector<std::string> env = EnvironmentWith({"WAYLAND_DISPLAY", "DISPLAY=" + display});
  // Drops the caller's own SDL settings, which could choose another driver. The audio driver has
  // to be added after this, or it would be erased as well.
  std::erase_if(env, [](const std::string& v) { return v.starts_with("SDL_"); });
  env.push_back("SDL_AUDIODRIVER=dummy");
  return env;
}

// Canonical code of every glyph pattern: the lowest code that draws it.
const std::map<Glyph, int>& GlyphCodes() {
  static const std::map<Glyph, int> codes = [] {
    std::map<Glyph, int> m;
    // Counting down lets the lowest code be stored last: if 32 and 255 had the same pattern, 32
    // would replace 255.
    for (int c = 255; c >= 0; --c) m[kWindowFont[c]] = c;
    return m;
  }();
  return codes;
}

// Codes that look alike on the screen become equal here. The lookup cannot miss, as every font
// entry was put into the map.
int Canonical(std::uint8_t code) { return GlyphCodes().at(kWindowFont[code]); }

int PaletteIndex(std::uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (kVgaPalette[i] == rgb) return i;
  return -1;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    fcntl(fds[1], F_SETFD, 0);  // the display number is written to it
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp", "-noreset"};
    auto argv = Argv(args);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  const auto end = Clock::now() + milliseconds(10000);
  while (pid_ > 0 && Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') {
      display_ = ":" + number;
      break;
    }
    number += c;
  }
  close(fds[0]);
  if (display_.empty()) StopByPid(pid_);
}

XvfbServer::~XvfbServer() { StopByPid(pid_); }

void XvfbServer::Kill() { StopByPid(pid_); }

ProgramRun RunTool(const std::vector<std::string>& argv, const std::string& display, milliseconds timeout) {
  return RunProgram(argv, ChildEnvironment(display), timeout);
}

std::uint32_t Screenshot::Pixel(int x, int y) const {
  // Real pixels have a zero top byte, so this value for a point outside the image equals none of
  // them.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000u;
  const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

std::optional<Screenshot> TakeScreenshot(const std::string& display) {
  const auto r = RunTool({"import", "-window", "root", "-depth", "8", "rgb:-"}, display);
  if (!r.status || !r.status->exited || r.status->code != 0) return std::nullopt;
  Screenshot s;
  s.width = XvfbServer::kWidth, s.height = XvfbServer::kHeight;
  // Raw RGB output has no header, so its length is the only sign that the image has the expected
  // size; Pixel's indexing relies on it.
  if (r.output.size() != static_cast<std::size_t>(s.width) * s.height * 3) return std::nullopt;
  s.rgb.assign(r.output.begin(), r.output.end());
  return s;
}

WindowProgram::WindowProgram(const std::filesystem::path& dir, const std::string& display,
                             std::vector<std::string> extraArgs)
    : dir_(dir), display_(display) {
  std::vector<std::string> args = {VAND_BINARY, "--window"};
  for (auto& a : extraArgs) args.push_back(a);
  // The argument and environment arrays are built before fork, leaving the child little more than
  // system calls before exec.
  auto env = ChildEnvironment(display);
  auto argv = Argv(args);
  auto envp = Argv(env);
  const std::string errPath = (dir_ / "stderr.txt").string();
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0), dup2(null, 1), dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    // A failed exec shows up as exit code 127 from WaitExit, not as an error from the constructor.
    _exit(127);
  }
}

WindowProgram::~WindowProgram() { StopByPid(pid_); }

bool WindowProgram::WaitForWindow(milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    const auto r = RunTool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_)}, display_);
    if (r.status && r.status->exited && r.status->code == 0 && !r.output.empty()) {
      // xdotool prints one id per line; the first is taken.
      windowId_ = r.output.substr(0, r.output.find('\n'));
      const auto g = RunTool({"xdotool", "getwindowgeometry", "--shell", windowId_}, display_);
      std::map<std::string, int> v;
      std::size_t pos = 0;
      while (pos < g.output.size()) {
        const std::size_t nl = g.output.find('\n', pos);
        const std::string line = g.output.substr(pos, nl - pos);
        if (const auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        if (nl == std::string::npos) break;
        pos = nl + 1;
      }
      // A line "WIDTH=640" has become v["WIDTH"] == 640. A missing name reads as 0, so a zero
      // width means the geometry was not obtained and the search is repeated.
      left_ = v["X"], top_ = v["Y"], width_ = v["WIDTH"], height_ = v["HEIGHT"];
      if (width_ > 0) return true;
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

// No window is named, so xdotool types into whichever one has the focus, as a real keyboard would.
void WindowProgram::Key(const std::string& keysym) { RunTool({"xdotool", "key", "--delay", "20", keysym}, display_); }
void WindowProgram::Type(const std::string& utf8) { RunTool({"xdotool", "type", "--delay", "20", utf8}, display_); }

bool WindowProgram::Shoot() {
  auto s = TakeScreenshot(display_);
  if (!s) return false;
  shot_ = std::move(*s);
  return true;
}

// Row and column are 1-based. A colour outside the palette, a third colour or a pattern that is no
// glyph gives a default ShownCell.
ShownCell WindowProgram::Cell(int row, int column) const {
  // The colours of the cell's pixels, then its glyph as the pattern of one of them.
  const int x0 = (column - 1) * kGlyphWidth, y0 = (row - 1) * kGlyphHeight;
  int a = -1, b = -1;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x) {
      const int c = PaletteIndex(WindowPixel(x0 + x, y0 + y));
      if (c < 0) return {};
      if (a < 0 || c == a) a = c;
      else if (b < 0 || c == b) b = c;
      else return {};
    }
  // With one colour there is no telling glyph from background, so a solid block in colour 7 reads
  // as a space on 7, its foreground -1.
  if (b < 0) return {Canonical(' '), -1, a};
  Glyph pattern{};
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      if (PaletteIndex(WindowPixel(x0 + x, y0 + y)) == a) pattern[y] |= static_cast<std::uint8_t>(0x80 >> x);
  const auto& codes = GlyphCodes();
  if (const auto it = codes.find(pattern); it != codes.end()) return {it->second, a, b};
  for (auto& line : pattern) line = static_cast<std::uint8_t>(~line);
  if (const auto it = codes.find(pattern); it != codes.end()) return {it->second, b, a};
  return {};
}

// Compares glyphs, not codes, so characters drawn alike match each other. Text that is not valid
// UTF-8 or has a character outside the font fails; empty text matches at any cell on the screen.
bool WindowProgram::ShowsAt(int row, int column, std::string_view utf8) const {
  // The codes of the text as the screen font draws it, the glyphs of codes 1 to 31 included.
  std::string codes;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    if (!cp866_detail::DecodeUtf8(utf8, i, c)) return false;
    const auto* glyph = std::find(kCp866Glyphs.begin(), kCp866Glyphs.end(), c);
    if (glyph == kCp866Glyphs.end()) return false;
    codes += static_cast<char>(glyph - kCp866Glyphs.begin());
  }
  const std::optional<std::string> cp = codes;
  // Text does not wrap: three characters from column 79 would end in column 81, so they cannot
  // match.
  if (column + static_cast<int>(cp->size()) - 1 > 80) return false;
  for (std::size_t i = 0; i < cp->size(); ++i)
    if (Cell(row, column + static_cast<int>(i)).ch != Canonical(static_cast<std::uint8_t>((*cp)[i]))) return false;
  return true;
}

std::optional<std::pair<int, int>> WindowProgram::Find(std::string_view utf8) const {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (ShowsAt(row, column, utf8)) return std::pair{row, column};
  return std::nullopt;
}

std::string WindowProgram::ScreenText() const {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int column = 1; column <= 80; ++column) {
      // Look-alike characters come out as the one with the lowest code, and a cell that could not
      // be read as "?".
      const int ch = Cell(row, column).ch;
      line += ch < 0 ? std::string("?") : Cp866ToUtf8(std::string(1, static_cast<char>(ch)));
    }
    text += line + "\n";
  }
  return text;
}

bool WindowProgram::WaitFor(const std::function<bool(const WindowProgram&)>& done, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // The screen is tried at least once, even with a zero timeout; a failed screenshot just leads to
  // another try.
  do {
    if (Shoot() && done(*this)) return true;
    std::this_thread::sleep_for(milliseconds(30));
  } while (Clock::now() < end);
  return false;
}

bool WindowProgram::WaitForText(std::string_view utf8, milliseconds timeout) {
  return WaitFor([&](const WindowProgram& w) { return w.Find(utf8).has_value(); }, timeout);
}

// Asks the program to close as a window manager does, leaving it to end by itself. Needs the id
// from WaitForWindow, since stoul throws on an empty string.
void WindowProgram::RequestClose() {
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(std::stoul(windowId_));
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, X delivers the event to the client that created the window.
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
}

void WindowProgram::Signal(int sig) {
  // The check matters: kill with -1 would signal every process the user may signal, and with 0 the
  // test's own group.
  if (pid_ > 0) kill(pid_, sig);
}

std::optional<ExitStatus> WindowProgram::WaitExit(milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  auto s = WaitForChild(pid_, timeout);
  // Once reaped, the number may be given to another process, so it is forgotten and Signal can no
  // longer reach it.
  if (s) pid_ = -1;
  return s;
}

std::string WindowProgram::Stderr() const {
  std::ifstream in(dir_ / "stderr.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vand::test
