# Runs the device executable several times in turn over one data root that persists between
# the runs (what one run writes, a fresh process of the next run reads), each run checked like
# run_zelk.cmake checks its single run.
#   -DZELK=<executable> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSTEPS=<number of runs>
#   -DARGS<i>=<arguments separated by |> -DEXPECT<i>=<regex> [-DREJECT<i>=<regex>] for i = 1..STEPS
#   [-DCOPY=<files separated by |>] [-DCOPY_TO=<folder below the data root>] [-DRUN_TIMEOUT=<s>]
if(NOT DEFINED RUN_TIMEOUT)
  set(RUN_TIMEOUT 120)
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(root "${WORK}/root")
set(ENV{ZELK_DATA_ROOT} "${root}")
file(MAKE_DIRECTORY "${root}")
if(DEFINED COPY)
  string(REPLACE "|" ";" COPY "${COPY}")
  file(MAKE_DIRECTORY "${root}/${COPY_TO}")
  file(COPY ${COPY} DESTINATION "${root}/${COPY_TO}")
endif()
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
foreach(i RANGE 1 ${STEPS})
  string(REPLACE "|" ";" args "${ARGS${i}}")
  execute_process(COMMAND ${EMULATOR} ${ZELK} ${args}
    WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${RUN_TIMEOUT})
  set(all "${out}${err}")
  message(STATUS "run ${i}: zelk ${args} -> ${rc}\n${all}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${i}: exit code ${rc}, expected 0")
  endif()
  if(NOT all MATCHES "${EXPECT${i}}")
    message(FATAL_ERROR "run ${i}: output does not match: ${EXPECT${i}}")
  endif()
  if(DEFINED REJECT${i} AND all MATCHES "${REJECT${i}}")
    message(FATAL_ERROR "run ${i}: output matches what it must not: ${REJECT${i}}")
  endif()
endforeach()
file(GLOB leftovers "${WORK}/cwd/*" "${WORK}/cwd/.*")
if(leftovers OR EXISTS "${WORK}/home")
  message(FATAL_ERROR "written outside the data root: ${leftovers} ${WORK}/home")
endif()
