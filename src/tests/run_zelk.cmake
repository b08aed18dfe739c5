# Runs the device executable once under the emulator with a fresh data root, from an empty
# working folder and with HOME pointing at a folder that must not appear, then checks the
# exit code, the output and that nothing was written outside the data root.
#   -DZELK=<executable> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DARGS=<arguments separated by |>
#   -DEXPECT=<regex> [-DREJECT=<regex>] [-DAVAIL=<bytes>] [-DRUN_TIMEOUT=<seconds, default 60>]
#   [-DCOPY=<files separated by |>] [-DCOPY_TO=<folder below the data root>]: files placed in
#   the fresh data root before the run
string(REPLACE "|" ";" ARGS "${ARGS}")
if(NOT DEFINED RUN_TIMEOUT)
  set(RUN_TIMEOUT 60)
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(root "${WORK}/root")
set(ENV{ZELK_DATA_ROOT} "${root}")
if(DEFINED COPY)
  string(REPLACE "|" ";" COPY "${COPY}")
  file(MAKE_DIRECTORY "${root}/${COPY_TO}")
  file(COPY ${COPY} DESTINATION "${root}/${COPY_TO}")
endif()
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
if(DEFINED AVAIL)
  set(ENV{ZELK_AVAIL_PHYS} "${AVAIL}")
endif()
if(NOT DEFINED RUN_TIMEOUT)
  set(RUN_TIMEOUT 60)
endif()
execute_process(COMMAND ${EMULATOR} ${ZELK} ${ARGS}
  WORKING_DIRECTORY "${WORK}/cwd"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${RUN_TIMEOUT})
set(all "${out}${err}")
message(STATUS "zelk ${ARGS} -> ${rc}\n${all}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}, expected 0")
endif()
if(NOT all MATCHES "${EXPECT}")
  message(FATAL_ERROR "output does not match: ${EXPECT}")
endif()
if(DEFINED REJECT AND all MATCHES "${REJECT}")
  message(FATAL_ERROR "output matches what it must not: ${REJECT}")
endif()
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "the data root was not created")
endif()
file(GLOB leftovers "${WORK}/cwd/*" "${WORK}/cwd/.*")
if(leftovers OR EXISTS "${WORK}/home")
  message(FATAL_ERROR "written outside the data root: ${leftovers} ${WORK}/home")
endif()
