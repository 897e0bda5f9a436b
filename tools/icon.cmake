# The icon is drawn from the closing figure's own points: the tool compiles the very
# file of points that the program draws from. It draws the window's icon in pixels too.
add_executable(make_icon
  ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp
  ${CMAKE_SOURCE_DIR}/src/core/closing_figure.cpp)
target_include_directories(make_icon PRIVATE ${CMAKE_SOURCE_DIR}/src)

set(VAND_ICON_FILE ${CMAKE_BINARY_DIR}/vandorisema.svg)
set(VAND_WINDOW_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(
  OUTPUT ${VAND_ICON_FILE} ${VAND_WINDOW_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND make_icon ${VAND_ICON_FILE} ${VAND_WINDOW_ICON_SOURCE}
  DEPENDS make_icon
  COMMENT "Drawing the icon from the closing figure"
  VERBATIM)
add_custom_target(icon ALL DEPENDS ${VAND_ICON_FILE})
target_sources(vand_sdl PRIVATE ${VAND_WINDOW_ICON_SOURCE})
