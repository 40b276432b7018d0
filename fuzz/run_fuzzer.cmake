# Runs one fuzz target for a bounded time and reports how many inputs it tried.
#   cmake -DFUZZER=<binary> -DSEEDS=<seed folder> -DWORK=<folder> -DSECONDS=<n>
#         [-DOPTIONS=<libFuzzer options, ;-separated>] -P run_fuzzer.cmake
# New inputs gather in WORK/corpus, so later runs go on from them; a failing input is
# written to WORK/artifacts. The seed folder is only read.
foreach(variable FUZZER SEEDS WORK SECONDS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "run_fuzzer.cmake needs -D${variable}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
get_filename_component(target ${FUZZER} NAME)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/ ${OPTIONS} ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

if(NOT status EQUAL 0)
  message(FATAL_ERROR "${target} failed (${status}); the input is in ${WORK}/artifacts\n${output}")
endif()
if(NOT output MATCHES "Done ([0-9]+) runs in ([0-9]+) second")
  message(FATAL_ERROR "${target} did not say how many inputs it ran\n${output}")
endif()
message("${target}: ${CMAKE_MATCH_1} executions in ${CMAKE_MATCH_2} s")
