# `make bench`: the program on a real terminal, beside dialog and whiptail and the least
# any program must send. It reuses the tests' pseudo-terminal harness; it is built with
# everything else (so that a change to the harness cannot leave it broken) but run only
# by `make bench`.
# The least any program must send, shared by the bench and its own test.
add_library(vand_terminal_limit STATIC ${CMAKE_SOURCE_DIR}/bench/terminal_limit.cpp)
target_include_directories(vand_terminal_limit PUBLIC ${CMAKE_SOURCE_DIR}/bench)
target_link_libraries(vand_terminal_limit PUBLIC vand_pty_support)

add_executable(vandorisema_bench ${CMAKE_SOURCE_DIR}/bench/bench.cpp ${CMAKE_SOURCE_DIR}/tests/support/x_session.cpp)
target_link_libraries(vandorisema_bench PRIVATE vand_terminal_limit vand_pty_support PkgConfig::X11)
target_compile_definitions(vandorisema_bench PRIVATE
  VAND_BINARY="$<TARGET_FILE:vandorisema>"
  VAND_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(vandorisema_bench vandorisema)

# The limit's own test runs with the others: it is a floor under the program's writer.
target_sources(vandorisema_unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/bench/terminal_limit_test.cpp)
target_link_libraries(vandorisema_unit_tests PRIVATE vand_terminal_limit)
