#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

namespace vand {

SdlLibrary::SdlLibrary() {
  handle_ = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    const std::string detail = why ? why : "";
    throw WindowUnavailable("libSDL2 cannot be loaded (install libsdl2-2.0-0): {1}", detail);
  }
#define VAND_SDL_LOAD(name)                                                        \
  name = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name));               \
  if (name == nullptr) {                                                           \
    dlclose(handle_);                                                              \
    handle_ = nullptr;                                                             \
    throw WindowUnavailable("libSDL2 is too old: it lacks {1}", #name);            \
  }
  VAND_SDL_FUNCTIONS(VAND_SDL_LOAD)
#undef VAND_SDL_LOAD
}

SdlLibrary::~SdlLibrary() {
  // Left loaded: SDL's own threads and exit handlers may still point into it.
  handle_ = nullptr;
}

}  // namespace vand

#if defined(__SANITIZE_ADDRESS__)
// Leak checks of sanitizer builds: libdbus, which SDL uses to reach the desktop's input
// methods, keeps one buffer to the end of the run. It is not the program's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
