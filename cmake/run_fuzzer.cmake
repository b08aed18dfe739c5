# Runs a libFuzzer target for a bounded time from its seed corpora: new inputs go into a
# fresh work folder listed first, so the seed folders stay as they were.
# Usage: cmake -DFUZZER=<exe> -DWORK=<folder> -DSECONDS=<n> "-DSEEDS=<dir|dir>" -P run_fuzzer.cmake
string(REPLACE "|" ";" SEEDS "${SEEDS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10 ${WORK} ${SEEDS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${rc})")
endif()
