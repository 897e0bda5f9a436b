# The help file valthelp.dat is generated from its UTF-8 source data/valthelp.txt.
# The tool needs only the CP866 conversion, so it compiles that one file itself
# instead of waiting for the whole program library.
add_executable(make_help
  ${CMAKE_SOURCE_DIR}/tools/make_help.cpp
  ${CMAKE_SOURCE_DIR}/src/text/cp866.cpp)
target_include_directories(make_help PRIVATE ${CMAKE_SOURCE_DIR}/src)

set(VAND_HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/valthelp.txt)
set(VAND_HELP_FILE ${CMAKE_BINARY_DIR}/valthelp.dat)
add_custom_command(
  OUTPUT ${VAND_HELP_FILE}
  COMMAND make_help ${VAND_HELP_SOURCE} ${VAND_HELP_FILE}
  DEPENDS make_help ${VAND_HELP_SOURCE}
  COMMENT "Generating valthelp.dat from data/valthelp.txt"
  VERBATIM)
add_custom_target(help_file ALL DEPENDS ${VAND_HELP_FILE})
# The tests compare the generated file with the committed data/valthelp.dat.
list(APPEND VAND_TESTS_NEED help_file)
