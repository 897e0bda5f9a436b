# The window's glyph table is generated from the packaged code page 866 console font
# (Debian's console-cyrillic, public domain), never copied into the sources by hand.
set(VAND_WINDOW_FONT "/usr/share/console-cyrillic/Alt-ibm-8x16.psf" CACHE FILEPATH
    "8 x 16 PSF1 console font in code page 866 order, the glyphs of the window")
if(NOT EXISTS "${VAND_WINDOW_FONT}")
  message(FATAL_ERROR "The window's font ${VAND_WINDOW_FONT} is missing. Install the package "
                      "console-cyrillic (apt-get install console-cyrillic), or point "
                      "VAND_WINDOW_FONT at an 8 x 16 PSF1 font in code page 866 order.")
endif()

add_executable(make_font ${CMAKE_SOURCE_DIR}/tools/make_font.cpp)
set(VAND_WINDOW_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/window_font.cpp)
add_custom_command(
  OUTPUT ${VAND_WINDOW_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND make_font ${VAND_WINDOW_FONT} ${VAND_WINDOW_FONT_SOURCE}
  DEPENDS make_font ${VAND_WINDOW_FONT}
  COMMENT "Generating the window's glyph table from ${VAND_WINDOW_FONT}"
  VERBATIM)
target_sources(vand_picture PRIVATE ${VAND_WINDOW_FONT_SOURCE})
