# The Windows program, cross-built with MinGW-w64 (cmake/mingw-w64.cmake): every room above
# platform/ as it is, the code page, the machine-free files at the top of platform/, what the
# machines share (platform/shared/) and platform/windows/. One .exe
# with the C++ runtime and winpthread inside, so nothing has to sit beside it.
file(GLOB_RECURSE VAND_WIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/core/*.cpp ${CMAKE_SOURCE_DIR}/src/output/*.cpp
  ${CMAKE_SOURCE_DIR}/src/accessories/*.cpp ${CMAKE_SOURCE_DIR}/src/ui/*.cpp
  ${CMAKE_SOURCE_DIR}/src/errors/*.cpp ${CMAKE_SOURCE_DIR}/src/calc/*.cpp
  ${CMAKE_SOURCE_DIR}/src/text/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/windows/*.cpp)
list(REMOVE_ITEM VAND_WIN_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/windows/main.cpp)
file(GLOB VAND_WIN_SHARED CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp
     ${CMAKE_SOURCE_DIR}/src/platform/shared/*.cpp)
list(APPEND VAND_WIN_SOURCES ${VAND_WIN_SHARED})

add_library(vandorisema_core STATIC ${VAND_WIN_SOURCES})
target_include_directories(vandorisema_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(vandorisema_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                           PRIVATE VAND_VERSION="${PROJECT_VERSION}")
target_link_libraries(vandorisema_core PUBLIC winspool gdi32 user32)
# The JSON of --dose: the header-only library of the build machine serves the cross build
# too, seen through a folder of its own so that the build machine's C headers stay out.
find_path(VAND_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${VAND_JSON_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(vandorisema_core SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/json-include)
target_compile_options(vandorisema_core PRIVATE -ffunction-sections -fdata-sections)

add_executable(vandorisema ${CMAKE_SOURCE_DIR}/src/platform/windows/main.cpp)
target_link_libraries(vandorisema PRIVATE vandorisema_core)
set(VAND_WIN_STATIC -static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
target_link_options(vandorisema PRIVATE ${VAND_WIN_STATIC} -s)

# The portable zip and the installer, from what the build made and the shipped data.
set(VAND_WIN_STAGE ${CMAKE_BINARY_DIR}/stage/Vandorisema)
add_custom_target(portable
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/stage
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAND_WIN_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vandorisema> ${CMAKE_SOURCE_DIR}/data/baza.dat
          ${CMAKE_SOURCE_DIR}/data/valthelp.dat ${VAND_WIN_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${VAND_WIN_STAGE}/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/debian/copyright ${VAND_WIN_STAGE}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-windows.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/stage
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-windows.zip --format=zip Vandorisema
  DEPENDS vandorisema
  COMMENT "The portable zip"
  VERBATIM)
find_program(VAND_MAKENSIS makensis)
if(VAND_MAKENSIS)
  add_custom_target(installer
    COMMAND ${VAND_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${VAND_WIN_STAGE}
            -DOUTFILE=${CMAKE_BINARY_DIR}/vandorisema-${PROJECT_VERSION}-setup.exe
            ${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi
    DEPENDS portable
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
add_executable(vandorisema_win_tests ${VAND_WIN_TESTS})
target_include_directories(vandorisema_win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vandorisema_win_tests PRIVATE vandorisema_core gtest gmock gtest_main)
target_link_options(vandorisema_win_tests PRIVATE ${VAND_WIN_STATIC})
