# The icon is drawn from the closing figure's own points: the tool compiles the very
# file of points that the program draws from. It draws the window's icon in pixels too,
# and the PNG files of the desktop's icon theme beside the SVG, one a size.
find_package(ZLIB REQUIRED)
add_executable(make_icon
  ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp
  ${CMAKE_SOURCE_DIR}/src/core/closing_figure.cpp)
target_include_directories(make_icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(make_icon PRIVATE ZLIB::ZLIB)

set(VAND_ICON_FILE ${CMAKE_BINARY_DIR}/vandorisema.svg)
set(VAND_WINDOW_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
set(VAND_ICON_PNG_DIR ${CMAKE_BINARY_DIR}/icons)
set(VAND_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VAND_ICON_PNGS)
foreach(size ${VAND_ICON_SIZES})
  list(APPEND VAND_ICON_PNGS ${VAND_ICON_PNG_DIR}/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${VAND_ICON_FILE} ${VAND_WINDOW_ICON_SOURCE} ${VAND_ICON_PNGS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated ${VAND_ICON_PNG_DIR}
  COMMAND make_icon ${VAND_ICON_FILE} ${VAND_WINDOW_ICON_SOURCE} ${VAND_ICON_PNG_DIR} ${VAND_ICON_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the icon from the closing figure"
  VERBATIM)
add_custom_target(icon ALL DEPENDS ${VAND_ICON_FILE} ${VAND_ICON_PNGS})
target_sources(vand_sdl PRIVATE ${VAND_WINDOW_ICON_SOURCE})
