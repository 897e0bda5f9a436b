# The Windows program, cross-built with MinGW-w64 (cmake/mingw-w64.cmake) from the same rooms
# as the Linux build, held to the same includes: the code page, the seam of platform/ with
# what every machine shares (platform/shared/), the Windows machine (platform/windows/) and
# every room above as it is. One .exe with the C++ runtime and winpthread inside, so nothing
# has to sit beside it.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
include(${CMAKE_SOURCE_DIR}/cmake/rooms.cmake)
vand_room(text)
vand_room(platform LINKS text)
vand_room(shared FOLDER platform/shared LINKS platform text)
vand_room(windows FOLDER platform/windows LINKS shared platform text)
target_link_libraries(vand_windows PUBLIC winspool gdi32 user32 shell32 ole32)
vand_seam_machine(windows)
vand_rooms_above_platform()
target_compile_definitions(vand_core PRIVATE VAND_VERSION="${PROJECT_VERSION}")
# The JSON of --dose: the header-only library of the build machine serves the cross build
# too, seen through a folder of its own so that the build machine's C headers stay out.
find_path(VAND_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${VAND_JSON_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(vand_core SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/json-include)
get_property(VAND_ROOM_LIBRARIES GLOBAL PROPERTY VAND_ROOM_LIBRARIES)
foreach(room_library ${VAND_ROOM_LIBRARIES})
  target_compile_options(${room_library} PRIVATE -ffunction-sections -fdata-sections)
endforeach()
# The whole program below the entry point, for the executable and the tests.
add_library(vandorisema_core INTERFACE)
target_link_libraries(vandorisema_core INTERFACE vand_core vand_windows)
# No gettext on Windows: the Russian catalogue is compiled in.
include(${CMAKE_SOURCE_DIR}/cmake/compiled_catalogue.cmake)
vand_compiled_catalogue(windows)

# The icon is drawn by the project's own tool (tools/make_ico.cpp), built for the build
# machine with its compiler and zlib, from the points of the closing figure.
find_program(VAND_HOST_CXX NAMES g++ c++ REQUIRED)
set(VAND_HOST_MAKE_ICON ${CMAKE_BINARY_DIR}/host/make_ico)
add_custom_command(
  OUTPUT ${VAND_HOST_MAKE_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${VAND_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools/make_ico.cpp
          ${CMAKE_SOURCE_DIR}/src/core/closing_figure.cpp -lz -o ${VAND_HOST_MAKE_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_ico.cpp ${CMAKE_SOURCE_DIR}/tools/icon_drawing.h
          ${CMAKE_SOURCE_DIR}/tools/icon_png.h
          ${CMAKE_SOURCE_DIR}/src/core/closing_figure.cpp
          ${CMAKE_SOURCE_DIR}/src/core/closing_figure.h
  COMMENT "The icon's tool, for the build machine"
  VERBATIM)
set(VAND_ICO ${CMAKE_BINARY_DIR}/vandorisema.ico)
add_custom_command(
  OUTPUT ${VAND_ICO}
  COMMAND ${VAND_HOST_MAKE_ICON} ${VAND_ICO}
  DEPENDS ${VAND_HOST_MAKE_ICON}
  COMMENT "Drawing the icon from 16 to 256 pixels"
  VERBATIM)

# The resources: version information, icon and manifest (packaging/windows/).
set(VAND_MANIFEST ${CMAKE_BINARY_DIR}/vandorisema.manifest)
string(REPLACE "." "," VAND_VERSION_COMMAS "${PROJECT_VERSION}.0.0")
set(VAND_VERSION_DOTS "${PROJECT_VERSION}.0.0")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vandorisema.manifest.in ${VAND_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vandorisema.rc.in ${CMAKE_BINARY_DIR}/vandorisema.rc @ONLY)
set(VAND_RESOURCES ${CMAKE_BINARY_DIR}/vandorisema_resources.o)
add_custom_command(
  OUTPUT ${VAND_RESOURCES}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_BINARY_DIR}/vandorisema.rc -o ${VAND_RESOURCES}
  DEPENDS ${CMAKE_BINARY_DIR}/vandorisema.rc ${VAND_MANIFEST} ${VAND_ICO}
  COMMENT "The program's resources"
  VERBATIM)

add_executable(vandorisema ${CMAKE_SOURCE_DIR}/src/windows_main.cpp ${VAND_RESOURCES})
vand_rooms_checked_before(vandorisema)
target_link_libraries(vandorisema PRIVATE vandorisema_core)
set(VAND_WIN_STATIC -static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
# Windows 7 is the oldest Windows the program's calls are there on.
set(VAND_WIN_SUBSYSTEM -Wl,--major-subsystem-version,6,--minor-subsystem-version,1
    -Wl,--major-os-version,6,--minor-os-version,1)
# wmain: the arguments as UTF-16.
target_link_options(vandorisema PRIVATE ${VAND_WIN_STATIC} ${VAND_WIN_SUBSYSTEM} -municode -s)

# The portable zip and the installer, from what the build made and the shipped data. The
# texts for people go with the line ends of Windows: the README, which also tells the
# licence of the program and of the font, and the GNU GPL itself.
set(VAND_WIN_STAGE ${CMAKE_BINARY_DIR}/stage/Vandorisema)
set(VAND_CRLF sh -c "sed -e 's/$/\r/' \"$0\" >\"$1\"")
add_custom_target(portable
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/stage
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAND_WIN_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vandorisema> ${CMAKE_SOURCE_DIR}/data/baza.dat
          ${CMAKE_SOURCE_DIR}/data/valthelp.dat ${VAND_WIN_STAGE}
  COMMAND ${VAND_CRLF} ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${VAND_WIN_STAGE}/README.txt
  COMMAND ${VAND_CRLF} ${CMAKE_SOURCE_DIR}/COPYING ${VAND_WIN_STAGE}/LICENSE.txt
  # The schema of --dose --json, for whoever reads that answer.
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/dose.schema.json ${VAND_WIN_STAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-windows.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/stage
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-windows.zip --format=zip Vandorisema
  DEPENDS vandorisema
  COMMENT "The portable zip"
  VERBATIM)
find_program(VAND_MAKENSIS makensis)
if(VAND_MAKENSIS)
  add_custom_target(installer
    COMMAND ${VAND_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} -DSTAGE=${VAND_WIN_STAGE}
            -DICON=${VAND_ICO} -DOUTFILE=${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-setup.exe
            ${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi
    DEPENDS portable ${VAND_ICO}
    COMMENT "The installer"
    VERBATIM)
endif()

if(NOT VAND_TESTS)
  return()
endif()
# The unit tests of the Windows machine and of the pure rooms, run under wine; GoogleTest
# from Debian's packaged sources, built with the same compiler.
set(VAND_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VAND_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
file(GLOB VAND_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*_test.cpp
     ${CMAKE_SOURCE_DIR}/tests/calc/*.cpp)
# The decimal fallback stands on a correctly rounded strtod, which only the page's build
# uses it with; the C library of Windows reads some doubles a unit off.
list(REMOVE_ITEM VAND_WIN_TESTS ${CMAKE_SOURCE_DIR}/tests/calc/decimal_chars_test.cpp)
add_executable(vandorisema_win_tests ${VAND_WIN_TESTS})
target_include_directories(vandorisema_win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The tests read the built program's resources (version.dll for its version information).
target_link_libraries(vandorisema_win_tests PRIVATE vandorisema_core gtest gmock gtest_main version)
target_link_options(vandorisema_win_tests PRIVATE ${VAND_WIN_STATIC})
target_compile_definitions(vandorisema_win_tests PRIVATE VAND_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(vandorisema_win_tests vandorisema)
