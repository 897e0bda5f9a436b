# `make bench`: the program on a real terminal, beside dialog and whiptail and the least
# any program must send. Not part of the default build or the tests; it reuses the tests'
# pseudo-terminal harness.
add_executable(vandorisema_bench EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/bench/bench.cpp
  ${CMAKE_SOURCE_DIR}/bench/terminal_limit.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/pty_session.cpp)
target_include_directories(vandorisema_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vandorisema_bench PRIVATE vandorisema_core PkgConfig::VTERM)
target_compile_definitions(vandorisema_bench PRIVATE
  VAND_BINARY="$<TARGET_FILE:vandorisema>"
  VAND_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(vandorisema_bench vandorisema)

# The limit's own test runs with the others: it is a floor under the program's writer.
target_sources(vandorisema_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/bench/terminal_limit.cpp
  ${CMAKE_SOURCE_DIR}/bench/terminal_limit_test.cpp)
target_include_directories(vandorisema_tests PRIVATE ${CMAKE_SOURCE_DIR}/bench)
