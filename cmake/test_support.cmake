# The pieces that the tests, the fuzz targets and the benchmarks share, each built once:
#   velko_fake_host          the in-memory host (tests/support/fake_host.*)
#   velko_test_shell         running a shell command, quoting for the shell, feeding a FIFO,
#                            the commands of a hint line
#   velko_test_pty           a child process on a pseudo-terminal that the test plays
#   velko_emulated_terminal  the console drawing into libvterm, which the tests need; the fuzz
#                            and benchmark builds go without it where libvterm is missing
#   velko_fuzz_checks        the fuzz targets' checks (fuzz/*_check.cc), which the fuzzers run
#                            on what they make and the unit tests on inputs kept from fuzzing;
#                            with libvterm, the console's too (VELKO_FUZZ_CONSOLE)
# VELKO_HAVE_VTERM says whether the emulated terminal, and the console's check, exist.
if(TARGET velko_fake_host)
  return()
endif()

set(VELKO_TEST_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support)

add_library(velko_fake_host STATIC ${VELKO_TEST_SUPPORT}/fake_host.cc)
target_include_directories(velko_fake_host PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velko_fake_host PUBLIC velko_ansi_codes)

add_library(velko_test_shell STATIC ${VELKO_TEST_SUPPORT}/shell.cc ${VELKO_TEST_SUPPORT}/fifo.cc
            ${VELKO_TEST_SUPPORT}/hint_commands.cc)
target_include_directories(velko_test_shell PUBLIC ${PROJECT_SOURCE_DIR}/tests)

add_library(velko_test_pty STATIC ${VELKO_TEST_SUPPORT}/pty.cc)
target_include_directories(velko_test_pty PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velko_test_pty PUBLIC util)

find_path(VTERM_INCLUDE_DIR vterm.h)
find_library(VTERM_LIBRARY vterm)
if(VTERM_INCLUDE_DIR AND VTERM_LIBRARY)
  set(VELKO_HAVE_VTERM ON)
  add_library(velko_emulated_terminal STATIC ${VELKO_TEST_SUPPORT}/emulated_terminal.cc)
  target_include_directories(velko_emulated_terminal PUBLIC ${VTERM_INCLUDE_DIR})
  target_link_libraries(velko_emulated_terminal PUBLIC velko_core velko_fake_host velko_linux_host
                        ${VTERM_LIBRARY})
elseif(VELKO_TESTS)
  message(FATAL_ERROR "libvterm not found: install the Debian package libvterm-dev, the "
                      "terminal emulator that the tests check the console against")
else()
  set(VELKO_HAVE_VTERM OFF)
  message(WARNING "libvterm not found (Debian: libvterm-dev): the console fuzzer is not built")
endif()

add_library(velko_fuzz_checks STATIC ${PROJECT_SOURCE_DIR}/fuzz/canonical_name_check.cc
            ${PROJECT_SOURCE_DIR}/fuzz/item_reader_check.cc)
target_include_directories(velko_fuzz_checks PUBLIC ${PROJECT_SOURCE_DIR}/fuzz)
target_link_libraries(velko_fuzz_checks PUBLIC velko_core velko_fake_host)
if(VELKO_HAVE_VTERM)
  target_sources(velko_fuzz_checks PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/console_check.cc)
  target_link_libraries(velko_fuzz_checks PUBLIC velko_emulated_terminal)
  target_compile_definitions(velko_fuzz_checks PUBLIC VELKO_FUZZ_CONSOLE)
endif()
