// The real program in its own window on a private X display: a consultation typed with
// real key events, looked at pixel by pixel through screenshots, the closing drawing, and
// the ways the window ends.

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/closing_figure.h"
#include "platform/sdl/window_icon.h"
#include "text/vga_palette.h"
#include "support/processes.h"
#include "support/program_end.h"
#include "support/stand_in_lp.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace vand::test {
namespace {

using namespace std::chrono_literals;

struct WindowE2e : ::testing::Test {
  void SetUp() override {
    if (xvfb.Display().empty()) GTEST_SKIP() << "Xvfb does not start here";
    dir.CopyData("baza.dat");
    dir.CopyData("valthelp.dat");
    // The doctor's desktop: a Russian keyboard layout, set before the program starts so
    // that the Cyrillic letters are on keys of their own.
    RunTool({"setxkbmap", "-layout", "ru"}, xvfb.Display());
    program.emplace(dir.Path(), xvfb.Display());
    ASSERT_TRUE(program->WaitForWindow(10s)) << program->Stderr();
  }
  void Expect(std::string_view text) {
    ASSERT_TRUE(program->WaitForText(text, 5s)) << "waiting for \"" << text << "\"\n" << program->ScreenText();
  }
  bool Highlighted(int row) const { return program->Cell(row, 34).bg == 1; }
  void NoCrashReport() const { EXPECT_FALSE(std::filesystem::exists(dir / "valt-!!!.err")); }

  XvfbServer xvfb;
  TempDir dir;
  std::optional<WindowProgram> program;
};

// What the window tells the window manager: never smaller than the 640 x 400 picture,
// and the program's icon.
TEST_F(WindowE2e, AMinimumSizeAndTheProgramsIcon) {
  Display* x = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(x, nullptr);
  const Window window = std::stoul(program->WindowId());
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(x, window, &hints, &supplied), 0);
  EXPECT_NE(hints.flags & PMinSize, 0);
  EXPECT_EQ(hints.min_width, 640);
  EXPECT_EQ(hints.min_height, 400);

  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 16, False, XA_CARDINAL,
                               &type, &format, &count, &left, &data),
            Success);
  ASSERT_NE(data, nullptr) << "no icon";
  const auto* icon = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
  ASSERT_GE(count, 2u + kWindowIconSize * kWindowIconSize);
  EXPECT_EQ(icon[0], static_cast<unsigned long>(kWindowIconSize));
  EXPECT_EQ(icon[1], static_cast<unsigned long>(kWindowIconSize));
  int wrong = 0, magenta = 0;
  for (int i = 0; i < kWindowIconSize * kWindowIconSize; ++i) {
    wrong += (icon[2 + i] & 0xFFFFFFFFul) != kWindowIcon[i];
    magenta += kWindowIcon[i] == 0xFFFF55FFu;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(magenta, 100);  // the figure's line, not an empty square
  XFree(data);
  XCloseDisplay(x);
}

TEST_F(WindowE2e, ConsultationToTheResultsAndOutThroughTheClosingDrawing) {
  WindowProgram& w = *program;
  // The window: 640 x 400 on an 800 x 600 screen, the title box in the font and palette.
  EXPECT_EQ(w.Width(), 640);
  EXPECT_EQ(w.Height(), 400);
  EXPECT_EQ(RunTool({"xdotool", "getwindowname", w.WindowId()}, xvfb.Display()).output, "Вандорисема\n");
  Expect("Когда прочтете, нажмите любую клавишу !");
  EXPECT_TRUE(w.ShowsAt(25, 5, "Когда прочтете"));
  const ShownCell corner = w.Cell(3, 14);
  EXPECT_TRUE(w.ShowsAt(3, 14, "┌──")) << w.ScreenText();
  EXPECT_EQ(corner.fg, 14);
  EXPECT_EQ(corner.bg, 0);
  EXPECT_EQ(w.Cell(25, 5).fg, 14);
  EXPECT_EQ(w.Cell(25, 80).bg, 1);

  w.Key("space");
  Expect("Выбеpите возpаст");
  EXPECT_TRUE(Highlighted(9));
  EXPECT_TRUE(w.ShowsAt(25, 1, "↑/↓-вверх/вниз")) << w.ScreenText();
  EXPECT_EQ(w.Cell(25, 1).fg, 14);
  EXPECT_EQ(w.Cell(25, 4).fg, 3);
  w.Key("Down");
  ASSERT_TRUE(w.WaitFor([&](const WindowProgram&) { return Highlighted(10); }, 5s)) << w.ScreenText();
  EXPECT_FALSE(Highlighted(9));

  // F1 reaches the program: no terminal keeps it. Esc closes the help.
  w.Key("F1");
  Expect("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ");
  EXPECT_EQ(w.Find("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ")->first, 6);
  EXPECT_EQ(w.Cell(6, 30).bg, 5);  // the help window: light cyan on magenta (13 shows as 5)
  w.Key("Escape");
  ASSERT_TRUE(w.WaitFor([&](const WindowProgram& p) { return !p.Find("ВЫБОР ВОЗРАСТНОЙ").has_value() && Highlighted(10); }, 5s))
      << w.ScreenText();

  w.Key("End");
  ASSERT_TRUE(w.WaitFor([&](const WindowProgram&) { return Highlighted(22); }, 5s)) << w.ScreenText();
  w.Key("Return");
  Expect("Введите массу тела больного, в кг?");
  // A Cyrillic letter typed through the desktop's text input reaches the line in CP866,
  // and the cursor is an underline behind it.
  w.Type("ж");
  Expect("Введите массу тела больного, в кг? ж");
  const auto at = w.Find("Введите массу тела больного, в кг? ж");
  ASSERT_TRUE(at.has_value());
  const int cursorColumn = at->second + 36;
  const int cx = (cursorColumn - 1) * 8, cy = (at->first - 1) * 16;
  const std::uint32_t cursorColour = w.WindowPixel(cx + 4, cy + 13);
  EXPECT_NE(cursorColour, w.WindowPixel(cx + 4, cy + 11));
  EXPECT_EQ(cursorColour, w.WindowPixel(cx + 1, cy + 14));
  w.Key("BackSpace");
  ASSERT_TRUE(w.WaitFor([](const WindowProgram& p) { return !p.Find("кг? ж").has_value(); }, 5s)) << w.ScreenText();
  w.Type("70");
  w.Key("Return");
  Expect("На сколько часов от суток пpоводится pасчет?");
  w.Type("12");
  w.Key("Return");
  Expect("Для какого иона pасчет?");
  w.Key("Down");  // sodium
  w.Key("Return");
  Expect("Введите концентpацию иона в плазме");
  w.Type("130");
  w.Key("Return");
  Expect("РЕЗУЛЬТАТЫ  РАСЧЕТОВ");
  EXPECT_TRUE(w.ShowsAt(7, 23, "15 лет и более.")) << w.ScreenText();
  EXPECT_TRUE(w.ShowsAt(7, 46, " 70.0")) << w.ScreenText();
  EXPECT_TRUE(w.ShowsAt(17, 50, " 146.5 мл.")) << w.ScreenText();

  w.Key("space");
  Expect("Сохpанить pезультаты в файле");
  // Alt+1 stands for F1 where the desktop keeps F1 for itself: the help on the output.
  w.Key("alt+1");
  Expect("-движение по тексту");
  w.Key("Escape");
  Expect("-сам.верх/низ");
  w.Key("Escape");  // no output: back to the ion list
  Expect("Для какого иона pасчет?");
  w.Key("Escape");  // the closing drawing, in real pixels: each of the 320 x 200 is 2 x 2
  const auto figure = [](const WindowProgram& p) {
    for (int i : {0, 60, 123, 200, kClosingFigurePoints - 1}) {
      const int x = static_cast<int>(std::lround(2.0 * kClosingFigureX[i] + 60.0));
      const int y = static_cast<int>(std::lround(150.0 - 2.0 * kClosingFigureY[i]));
      for (int d = 0; d < 4; ++d)
        if (p.WindowPixel(2 * x + d % 2, 2 * y + d / 2) != kVgaPalette[5]) return false;
    }
    return true;
  };
  ASSERT_TRUE(w.WaitFor(figure, 5s)) << w.ScreenText();
  EXPECT_EQ(w.WindowPixel(0, 0), 0u);
  EXPECT_EQ(w.WindowPixel(639, 399), 0u);
  EXPECT_EQ(w.WindowPixel(2 * 60, 2 * 40), 0u);  // outside the figure's bounds
  w.Key("space");
  EXPECT_TRUE(EndsAs(w.WaitExit(5s), Exit::Code(0)));
  EXPECT_EQ(w.Stderr(), "");
  NoCrashReport();
}

// Between the saver's frames the window asks the display nothing: a key that arrives at
// any moment of a frame, while its pixels are sent too, still ends the saver at once.
TEST_F(WindowE2e, AKeyDuringTheSaversFramesIsTakenAtOnce) {
  WindowProgram& w = *program;
  Expect("нажмите любую клавишу");
  w.Key("space");
  Expect("Выбеpите возpаст");
  for (int round = 0; round < 8; ++round) {
    w.Key("F2");
    ASSERT_TRUE(w.WaitFor([](const WindowProgram& p) { return !p.Find("Выбеpите возpаст").has_value(); }, 5s))
        << "round " << round << "\n" << w.ScreenText();
    // A few frames apart, so that the key meets the saver at a different moment each time.
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + 23 * round));
    w.Key("space");
    ASSERT_TRUE(w.WaitFor([](const WindowProgram& p) { return p.Find("Выбеpите возpаст").has_value(); }, 2s))
        << "round " << round << ": the key did not end the saver\n" << w.ScreenText();
  }
  w.Signal(SIGTERM);
  EXPECT_TRUE(EndsAs(w.WaitExit(5s), Exit::Signal(SIGTERM)));
  NoCrashReport();
}

TEST_F(WindowE2e, CloseButtonEndsTheProgramAsAClosedTerminal) {
  Expect("нажмите любую клавишу");
  program->RequestClose();
  EXPECT_TRUE(EndsAs(program->WaitExit(5s), Exit::Code(1)));
  EXPECT_EQ(program->Stderr(), "");
  NoCrashReport();
}

TEST_F(WindowE2e, StopSignalsTakeTheProgramsOwnWayOut) {
  Expect("нажмите любую клавишу");
  program->Signal(SIGTERM);
  EXPECT_TRUE(EndsAs(program->WaitExit(5s), Exit::Signal(SIGTERM)));  // re-raised once the program has ended
  EXPECT_EQ(program->Stderr(), "");

  program.emplace(dir.Path(), xvfb.Display());
  ASSERT_TRUE(program->WaitForWindow(10s)) << program->Stderr();
  Expect("нажмите любую клавишу");
  program->Signal(SIGINT);
  EXPECT_TRUE(EndsAs(program->WaitExit(5s), Exit::Signal(SIGINT)));
  NoCrashReport();
}

TEST_F(WindowE2e, DestroyedWindowOrLostDisplayEndsWithoutACrash) {
  Expect("нажмите любую клавишу");
  RunTool({"xdotool", "windowclose", program->WindowId()}, xvfb.Display());
  auto status = program->WaitExit(5s);
  ASSERT_TRUE(status.has_value()) << "still running with its window destroyed";
  // The way out of a closed window, not Xlib's ending on an error.
  EXPECT_TRUE(EndsAs(status, Exit::Code(1)));
  EXPECT_EQ(program->Stderr(), "");

  program.emplace(dir.Path(), xvfb.Display());
  ASSERT_TRUE(program->WaitForWindow(10s)) << program->Stderr();
  Expect("нажмите любую клавишу");
  xvfb.Kill();
  status = program->WaitExit(5s);
  ASSERT_TRUE(status.has_value()) << "still running with its display gone";
  EXPECT_TRUE(status->exited) << "signal " << status->signal;
  NoCrashReport();
}

// The close button while lp takes its time: the window is still served, and the program
// ends at once through its own way out, lp and all it started with it.
TEST_F(WindowE2e, CloseDuringAPrintEndsTheProgramAndTheSpooler) {
  const std::string previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const auto bin = StandInLp(dir, "echo $$ > group\nexec /bin/sleep 1000\n");
  setenv("PATH", (bin.string() + ":" + previousPath).c_str(), 1);
  program.emplace(dir.Path(), xvfb.Display());
  setenv("PATH", previousPath.c_str(), 1);
  ASSERT_TRUE(program->WaitForWindow(10s)) << program->Stderr();
  WindowProgram& w = *program;
  Expect("нажмите любую клавишу");
  w.Key("space");
  Expect("Выбеpите возpаст");
  w.Key("End");
  w.Key("Return");
  Expect("Введите массу тела");
  w.Type("70");
  w.Key("Return");
  Expect("На сколько часов");
  w.Type("12");
  w.Key("Return");
  Expect("Для какого иона");
  w.Key("Down");  // sodium
  w.Key("Return");
  Expect("концентpацию");
  w.Type("130");
  w.Key("Return");
  w.Key("space");
  Expect("Распечатать pезультаты");
  w.Key("Down");
  w.Key("Return");
  Expect("Печатается документ...");

  program->RequestClose();
  EXPECT_TRUE(EndsAs(program->WaitExit(5s), Exit::Code(1))) << "the close was not acted on during the print";
  EXPECT_EQ(program->Stderr(), "");
  NoCrashReport();
  const int group = std::stoi(dir.Read("group"));
  const auto gone = std::chrono::steady_clock::now() + 5s;
  while (!LiveProcesses([&](const ProcessStat& p) { return p.group == group; }).empty() &&
         std::chrono::steady_clock::now() < gone)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(LiveProcesses([&](const ProcessStat& p) { return p.group == group; }).empty());
}

TEST(WindowWithoutDisplay, SaysSoAndEnds) {
  TempDir dir;
  dir.CopyData("baza.dat");
  WindowProgram program(dir.Path(), "");  // DISPLAY empty, no WAYLAND_DISPLAY
  EXPECT_TRUE(EndsAs(program.WaitExit(5s), Exit::Code(1))) << "without a display";
  EXPECT_NE(program.Stderr().find("no display for the window"), std::string::npos) << program.Stderr();
}

}  // namespace
}  // namespace vand::test
