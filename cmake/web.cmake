# The program on a web page, built with emscripten from the same rooms as the Linux build,
# held to the same includes: the code page, the seam of platform/ with what every machine
# shares (platform/shared/), the window's picture
# (platform/picture/), the page's machine (platform/web/) and every room above as it is.
# Two programs come of it: vandorisema.js for the page, where the program's waits give the
# page back to the browser (Asyncify), and vandorisema_node.js, the same program under node
# on the machine's own files, for its command-line answers.
include(${CMAKE_SOURCE_DIR}/cmake/rooms.cmake)
# Exceptions as JavaScript exceptions: wasm's own do not unwind through Asyncify's waits.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What the first visit downloads is the page's size: the smallest code, optimised across the
# rooms at the link, with the small allocator.
add_compile_options(-flto $<$<CONFIG:MinSizeRel>:-Oz>)
add_link_options(-flto $<$<CONFIG:MinSizeRel>:-Oz> -sMALLOC=emmalloc -sSUPPORT_LONGJMP=0)
vand_room(text)
vand_room(platform LINKS text)
vand_room(shared FOLDER platform/shared LINKS platform text)
vand_room(picture FOLDER platform/picture LINKS platform text)
vand_room(web FOLDER platform/web LINKS picture shared platform text ALSO platform/unix)
vand_seam_machine(web)
vand_rooms_above_platform()
target_compile_definitions(vand_core PRIVATE VAND_VERSION="${PROJECT_VERSION}")
# The JSON of --dose: the build machine's header-only library, seen through a folder of its
# own so that the build machine's C headers stay out.
find_path(VAND_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${VAND_JSON_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(vand_core SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/json-include)

# Tools of the build machine, built with its own compiler: the glyph table from the packaged
# font, and the Russian catalogue as a table (a page has no gettext).
find_program(VAND_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(VAND_WINDOW_FONT "/usr/share/console-cyrillic/Alt-ibm-8x16.psf" CACHE FILEPATH
    "8 x 16 PSF1 console font in code page 866 order, the glyphs of the window")
set(VAND_HOST_MAKE_FONT ${CMAKE_BINARY_DIR}/host/make_font)
set(VAND_WINDOW_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/window_font.cpp)
add_custom_command(
  OUTPUT ${VAND_WINDOW_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host ${CMAKE_BINARY_DIR}/generated
  COMMAND ${VAND_HOST_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/tools/make_font.cpp -o ${VAND_HOST_MAKE_FONT}
  COMMAND ${VAND_HOST_MAKE_FONT} ${VAND_WINDOW_FONT} ${VAND_WINDOW_FONT_SOURCE}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_font.cpp ${VAND_WINDOW_FONT}
  COMMENT "Generating the window's glyph table from ${VAND_WINDOW_FONT}"
  VERBATIM)
target_sources(vand_picture PRIVATE ${VAND_WINDOW_FONT_SOURCE})
include(${CMAKE_SOURCE_DIR}/cmake/compiled_catalogue.cmake)
vand_compiled_catalogue(web)

get_property(VAND_ROOM_LIBRARIES GLOBAL PROPERTY VAND_ROOM_LIBRARIES)
add_library(vandorisema_core INTERFACE)
target_link_libraries(vandorisema_core INTERFACE vand_core vand_web)

set(VAND_PAGE_JS ${CMAKE_SOURCE_DIR}/src/platform/web/page.js)
set(VAND_WEB_LINK -sASYNCIFY -sALLOW_MEMORY_GROWTH "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString,FS]" -sTEXTDECODER=2
  "-sINCOMING_MODULE_JS_API=[preRun,arguments,print,printErr]"
  # Code that never waits need not be able to pause: the JSON of --dose, the number
  # conversions and C's printf and strtod.
  "-sASYNCIFY_REMOVE=[\"nlohmann*\",\"*Json*\",\"*json*\",\"printf_core\",\"vfprintf\",\"fmt_fp\",\"strtox\",\"*NumberPicture*\",\"*decimal_fallback*\",\"__floatscan\",\"decfloat\"]")
# The page: its script and the shipped norms and help, in the page's own file system where
# the data places find installed data.
add_executable(vandorisema ${CMAKE_SOURCE_DIR}/src/web_main.cpp)
vand_rooms_checked_before(vandorisema)
target_link_libraries(vandorisema PRIVATE vandorisema_core)
target_link_options(vandorisema PRIVATE ${VAND_WEB_LINK} -sENVIRONMENT=web -lidbfs.js "SHELL:--pre-js ${VAND_PAGE_JS}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/baza.dat@/usr/share/vandorisema/baza.dat"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/valthelp.dat@/usr/share/vandorisema/valthelp.dat")
set_target_properties(vandorisema PROPERTIES LINK_DEPENDS "${VAND_PAGE_JS}")
# Under node: the machine's own files, the process's environment and exit status.
add_executable(vandorisema_node ${CMAKE_SOURCE_DIR}/src/web_main.cpp)
target_link_libraries(vandorisema_node PRIVATE vandorisema_core)
target_link_options(vandorisema_node PRIVATE ${VAND_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS -sEXIT_RUNTIME
  -sWASM_ASYNC_COMPILATION=0 "SHELL:--pre-js ${VAND_PAGE_JS}")
set_target_properties(vandorisema_node PROPERTIES LINK_DEPENDS "${VAND_PAGE_JS}")

# The page's icons, drawn from the closing figure by the project's own tool (built for the
# build machine with its compiler and zlib), as the desktop's are.
set(VAND_HOST_MAKE_ICON ${CMAKE_BINARY_DIR}/host/make_icon)
set(VAND_WEB_ICONS ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${VAND_WEB_ICONS}/192.png ${VAND_WEB_ICONS}/512.png ${VAND_WEB_ICONS}/vandorisema.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host ${VAND_WEB_ICONS}
  COMMAND ${VAND_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp
          ${CMAKE_SOURCE_DIR}/src/core/closing_figure.cpp -lz -o ${VAND_HOST_MAKE_ICON}
  COMMAND ${VAND_HOST_MAKE_ICON} ${VAND_WEB_ICONS}/vandorisema.svg ${CMAKE_BINARY_DIR}/host/window_icon.cpp
          ${VAND_WEB_ICONS} 192 512
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp ${CMAKE_SOURCE_DIR}/src/core/closing_figure.cpp
  COMMENT "Drawing the page's icons from the closing figure"
  VERBATIM)

# The site: a folder of static files for any web server, and a zip of it.
set(VAND_SITE ${CMAKE_BINARY_DIR}/site)
file(GLOB VAND_SITE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/web/*)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VAND_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAND_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAND_SITE}/icons
  COMMAND ${CMAKE_COMMAND} -E copy ${VAND_SITE_FILES} ${VAND_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${VAND_WEB_ICONS}/192.png ${VAND_WEB_ICONS}/512.png ${VAND_WEB_ICONS}/vandorisema.svg
          ${VAND_SITE}/icons
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vandorisema> $<TARGET_FILE_DIR:vandorisema>/vandorisema.wasm
          $<TARGET_FILE_DIR:vandorisema>/vandorisema.data ${VAND_SITE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-web.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${VAND_SITE}
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-web.zip --format=zip .
  DEPENDS vandorisema vandorisema_node ${VAND_SITE_FILES} ${VAND_WEB_ICONS}/192.png
  COMMENT "The site"
  VERBATIM)

if(NOT VAND_TESTS)
  return()
endif()
# The unit tests of the pure rooms and of the page's key table, built with emscripten and run
# under node: the same tests as on Linux, on this toolchain's library (its number conversions
# among them). GoogleTest from Debian's packaged sources, built with the same compiler.
set(VAND_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VAND_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
file(GLOB VAND_WEB_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/unit/*_test.cpp
     ${CMAKE_SOURCE_DIR}/tests/calc/*_test.cpp ${CMAKE_SOURCE_DIR}/tests/text/*_test.cpp)
# Two that need what this library lacks: the floating-point conversions that the fallback is
# held to, and std::bit_cast.
list(REMOVE_ITEM VAND_WEB_TESTS ${CMAKE_SOURCE_DIR}/tests/calc/decimal_chars_test.cpp
     ${CMAKE_SOURCE_DIR}/tests/calc/whole_numbers_test.cpp)
add_executable(vandorisema_web_tests ${VAND_WEB_TESTS})
target_include_directories(vandorisema_web_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vandorisema_web_tests PRIVATE vandorisema_core gtest gmock gtest_main)
target_link_options(vandorisema_web_tests PRIVATE -sENVIRONMENT=node -sNODERAWFS -sEXIT_RUNTIME
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH)
