# The end-to-end tests of the Windows program under wine: a Linux test program over the
# pseudo-terminal harness, built only for `make windows-test`, never part of `make test`.
set(VAND_WINDOWS_BUILD_DIR ${CMAKE_SOURCE_DIR}/build-windows CACHE PATH "Where `make windows` builds")
find_program(VAND_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT VAND_WINE64)
  set(VAND_WINE64 /usr/lib/wine/wine64)
endif()
# An older build of the installer is made by the tests from the same script.
find_program(VAND_WINE_MAKENSIS makensis)
if(NOT VAND_WINE_MAKENSIS)
  set(VAND_WINE_MAKENSIS /usr/bin/makensis)
endif()
file(GLOB VAND_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/e2e/*.cpp)
file(GLOB VAND_WINE_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
list(FILTER VAND_WINE_SUPPORT EXCLUDE REGEX "_test\\.cpp$")
add_executable(vandorisema_wine_tests EXCLUDE_FROM_ALL ${VAND_WINE_TESTS} ${VAND_WINE_SUPPORT})
target_include_directories(vandorisema_wine_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vandorisema_wine_tests PRIVATE vandorisema_core GTest::gtest GTest::gmock GTest::gtest_main
                      PkgConfig::VTERM ZLIB::ZLIB PkgConfig::X11)
target_compile_definitions(vandorisema_wine_tests PRIVATE
  VAND_BINARY="$<TARGET_FILE:vandorisema>"
  VAND_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  VAND_BUILD_DIR="${CMAKE_BINARY_DIR}"
  VAND_SANITIZED=0
  VAND_PROJECT_VERSION="${PROJECT_VERSION}"
  VAND_WINE="${VAND_WINE64}"
  VAND_WINEPREFIX="${VAND_WINDOWS_BUILD_DIR}/wineprefix"
  VAND_WINDOWS_EXE="${VAND_WINDOWS_BUILD_DIR}/vandorisema.exe"
  VAND_WINDOWS_INSTALLER="${VAND_WINDOWS_BUILD_DIR}/vandorisema-${PROJECT_VERSION}-setup.exe"
  VAND_WINDOWS_ZIP="${VAND_WINDOWS_BUILD_DIR}/vandorisema-${PROJECT_VERSION}-windows.zip"
  VAND_WINDOWS_STAGE="${VAND_WINDOWS_BUILD_DIR}/stage/Vandorisema"
  VAND_WINDOWS_ICO="${VAND_WINDOWS_BUILD_DIR}/vandorisema.ico"
  VAND_MAKENSIS="${VAND_WINE_MAKENSIS}")
