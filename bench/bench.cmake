# `make bench`: the program on a real terminal, beside dialog and whiptail and the least
# any program must send. It reuses the tests' pseudo-terminal harness; it is built with
# everything else (so that a change to the harness cannot leave it broken) but run only
# by `make bench`.
add_executable(vandorisema_bench
  ${CMAKE_SOURCE_DIR}/bench/bench.cpp
  ${CMAKE_SOURCE_DIR}/bench/terminal_limit.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/processes.cpp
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
