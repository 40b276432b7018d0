# The fuzz targets: their checks run the regression inputs in the unit tests, and the targets
# are built with the fuzz preset and each runs for a bounded time.

target_link_libraries(velko_unit_tests PRIVATE velko_fuzz_checks)

# One run of the fuzzers is enough: a clang test build leaves them to the g++ one.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(STATUS "Fuzz targets: run from the g++ test build")
  return()
endif()
find_program(VELKO_CLANGXX clang++)
if(NOT VELKO_CLANGXX)
  message(FATAL_ERROR "clang++ not found: install the Debian package clang, which builds the "
                      "fuzz targets")
endif()
# libFuzzer and the sanitizers' run-time come in a package of their own.
execute_process(COMMAND ${VELKO_CLANGXX} -print-file-name=libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a
                OUTPUT_VARIABLE fuzzer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${fuzzer_runtime}" OR NOT EXISTS "${fuzzer_runtime}")
  message(FATAL_ERROR "clang's fuzzer and sanitizer run-time not found: install the Debian "
                      "package libclang-rt-14-dev, which the fuzz targets link")
endif()

set(VELKO_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz target runs in the tests")
# The fuzz preset's build, made inside this build tree: a test writes nothing into the source.
set(fuzz_build ${CMAKE_CURRENT_BINARY_DIR}/fuzz-build)

add_test(NAME fuzz.build
  COMMAND sh -c "\"$0\" --preset fuzz -B \"$1\" && \"$0\" --build \"$1\" --parallel 4"
          ${CMAKE_COMMAND} ${fuzz_build}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP velko_fuzzers)

set(fuzz_targets item_reader_fuzz canonical_name_fuzz console_fuzz)

foreach(target IN LISTS fuzz_targets)
  set(options "")
  if(target STREQUAL "item_reader_fuzz")
    set(options "-max_len=70000")  # room for items of 32,767 bytes and two that fill the space
  endif()
  add_test(NAME fuzz.${target}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=${fuzz_build}/fuzz/${target}
            -DSEEDS=${PROJECT_SOURCE_DIR}/fuzz/corpus/${target}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzzing/${target} -DSECONDS=${VELKO_FUZZ_SECONDS}
            -DOPTIONS=${options} -P ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.cmake)
  # Alone, so that the time goes to fuzzing and the counts say what a core does in it.
  set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED velko_fuzzers RUN_SERIAL TRUE
                       TIMEOUT 300)
endforeach()
