# Checks scripts/test.sh's test run without building anything: a copy of the script beside a
# stand-in build.sh that does nothing runs CTest over a build folder made here. A folder with
# one passing test ends with status 0; one where no test is selected must end with an error,
# so that CI cannot pass on a run that tested nothing.
#   -DSCRIPT=<scripts/test.sh> -DWORK=<scratch folder>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/scripts" "${WORK}/build")
file(COPY "${SCRIPT}" DESTINATION "${WORK}/scripts")
file(WRITE "${WORK}/scripts/build.sh" "#!/bin/sh\nexit 0\n")
file(CHMOD "${WORK}/scripts/build.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/build/CTestTestfile.cmake" "add_test(passes \"${CMAKE_COMMAND}\" -E true)\n")

# Runs the copied test.sh with the arguments; its status in ${var}, its output in ${var}_out.
function(run_script var)
  execute_process(COMMAND "${WORK}/scripts/test.sh" -j 1 ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  set(${var} "${rc}" PARENT_SCOPE)
  set(${var}_out "${out}" PARENT_SCOPE)
endfunction()

run_script(one)
if(NOT one EQUAL 0 OR NOT one_out MATCHES "100% tests passed, 0 tests failed out of 1")
  message(FATAL_ERROR "a run of one passing test: status ${one}\n${one_out}")
endif()
run_script(none -R "^no test has this name$")
if(none EQUAL 0)
  message(FATAL_ERROR "a run that selects no test ends with status 0\n${none_out}")
endif()
if(NOT none_out MATCHES "No tests were found")
  message(FATAL_ERROR "a run that selects no test does not say so\n${none_out}")
endif()
file(WRITE "${WORK}/build/CTestTestfile.cmake" "")
run_script(empty)
if(empty EQUAL 0)
  message(FATAL_ERROR "a build without tests ends with status 0\n${empty_out}")
endif()
message(STATUS "test.sh: one test passes (0), no test selected (${none}), no test at all (${empty})")
