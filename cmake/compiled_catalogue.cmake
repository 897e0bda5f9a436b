# Where a machine has no gettext (Windows, the page), the Russian catalogue is compiled into
# the machine's room as a table made from the same po/ru.po, included as ru_messages.inc.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# vand_compiled_catalogue(<room>): the table, made at build time, in vand_<room>.
function(vand_compiled_catalogue room)
  set(table ${CMAKE_BINARY_DIR}/messages/ru_messages.inc)
  add_custom_command(
    OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/messages
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/po_table.py ${CMAKE_SOURCE_DIR}/po/ru.po ${table}
    DEPENDS ${CMAKE_SOURCE_DIR}/po/ru.po ${CMAKE_SOURCE_DIR}/tools/po_table.py
    COMMENT "The Russian catalogue, compiled in"
    VERBATIM)
  target_sources(vand_${room} PRIVATE ${table})
  target_include_directories(vand_${room} PRIVATE ${CMAKE_BINARY_DIR}/messages)
endfunction()
