#pragma once
// libSDL2, loaded only when the window is chosen: linked into the program, it and the
// libraries it needs (X11, Wayland, PulseAudio, ALSA) would be loaded and relocated in
// the terminal too. The program calls SDL through this table of its functions.

#include <SDL.h>

// SDL_syswm.h would bring the display system's own headers (and their macros) to every
// user of this table: its one function is declared here as SDL declares it.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/terminal.h"

namespace vand {

// The window cannot be opened: no libSDL2, no display, or SDL refused.
struct WindowUnavailable : ScreenUnavailable {
  explicit WindowUnavailable(std::string english, std::string what = {}, bool noDisplay = false)
      : ScreenUnavailable(std::move(english), std::move(what)), displayUnusable(noDisplay) {}
  bool displayUnusable;  // no display could be opened: no other program's window can open there either
};

#define VAND_SDL_FUNCTIONS(X)      \
  X(SDL_SetHint)                   \
  X(SDL_Init)                      \
  X(SDL_InitSubSystem)             \
  X(SDL_Quit)                      \
  X(SDL_GetError)                  \
  X(SDL_GetDisplayUsableBounds)    \
  X(SDL_CreateWindow)              \
  X(SDL_DestroyWindow)             \
  X(SDL_SetWindowSize)             \
  X(SDL_SetWindowMinimumSize)      \
  X(SDL_SetWindowPosition)         \
  X(SDL_GetWindowPosition)         \
  X(SDL_GetWindowSize)             \
  X(SDL_GetWindowBordersSize)      \
  X(SDL_SetWindowFullscreen)       \
  X(SDL_GetWindowFlags)            \
  X(SDL_SetWindowIcon)             \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_FreeSurface)               \
  X(SDL_LogSetOutputFunction)      \
  X(SDL_GetWindowSurface)          \
  X(SDL_UpdateWindowSurface)       \
  X(SDL_UpdateWindowSurfaceRects)  \
  X(SDL_LockSurface)               \
  X(SDL_UnlockSurface)             \
  X(SDL_MapRGB)                    \
  X(SDL_GetRGB)                    \
  X(SDL_PollEvent)                 \
  X(SDL_PeepEvents)                \
  X(SDL_WaitEventTimeout)          \
  X(SDL_PumpEvents)                \
  X(SDL_StartTextInput)            \
  X(SDL_SetTextInputRect)          \
  X(SDL_OpenAudioDevice)           \
  X(SDL_CloseAudioDevice)          \
  X(SDL_PauseAudioDevice)          \
  X(SDL_QueueAudio)                \
  X(SDL_GetWindowWMInfo)

class SdlLibrary {
 public:
  // Loads libSDL2; throws WindowUnavailable when it is missing or lacks a function.
  SdlLibrary();
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

#define VAND_SDL_POINTER(name) decltype(&::name) name = nullptr;
  VAND_SDL_FUNCTIONS(VAND_SDL_POINTER)
#undef VAND_SDL_POINTER

 private:
  void* handle_ = nullptr;
};

}  // namespace vand
