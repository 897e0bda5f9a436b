/*
 * Loads SDL2 at run time and fills a pointer for each name in VAND_SDL_FUNCTIONS, so that a
 * machine without it gets an exception the caller can handle.
 */
#include "platform/sdl_library.h"

#include <dlfcn.h>

namespace vand {

SdlLibrary::SdlLibrary() {
  handle_ = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    throw WindowUnavailable(std::string("libSDL2 cannot be loaded (install libsdl2-2.0-0): ") + (why ? why : ""));
  }
// The handle is closed before the throw because the destructor does not run for an object whose
// constructor throws.
#define VAND_SDL_LOAD(name)                                                        \
  name = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name));               \
  if (name == nullptr) {                                                           \
    dlclose(handle_);                                                              \
    handle_ = nullptr;                                                             \
    throw WindowUnavailable("libSDL2 is too old: it lacks " #name);                \
  }
  VAND_SDL_FUNCTIONS(VAND_SDL_LOAD)
#undef VAND_SDL_LOAD
}

SdlLibrary::~SdlLibrary() {
  // Left loaded: SDL's own threads and exit handlers may still point into it.
  handle_ = nullptr;
}

}  // namespace vand
