# The install crash test: runs the scripted installs and update of InstallCrash once to learn
# the suites after each step, then again from a fresh data root killed before its 1st, 2nd,
# ... file change until a run gets through. After each kill the next start must list the
# suites (with their records) from before or after the step that was cut, each complete, and
# leave no file that no listed suite accounts for.
#   -DZELK=<executable> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites>
set(start -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstallCrash)
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_KILL_AT_FILE_CHANGE})

# Runs the executable with the data root of this test; output in ${var}, exit code in ${var}_rc.
function(run var)
  execute_process(COMMAND ${EMULATOR} ${ZELK} ${start} ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  set(${var} "${out}${err}" PARENT_SCOPE)
  set(${var}_rc "${rc}" PARENT_SCOPE)
endfunction()

# A fresh data root with the suites.
function(fresh)
  file(REMOVE_RECURSE "${WORK}/root")
  file(COPY "${SUITES}/wtk/FPDemo.jad" "${SUITES}/wtk/FPDemo.jar" "${SUITES}/wtk/Games.jad" "${SUITES}/wtk/Games.jar"
    DESTINATION "${WORK}/root/suites")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{ZELK_DATA_ROOT} "${WORK}/root")
fresh()
run(ref script)
if(NOT ref MATCHES "script done" OR ref MATCHES "crash test failed|: reason|: failed|LEFTOVER")
  message(FATAL_ERROR "the uninterrupted script failed:\n${ref}")
endif()
string(REGEX MATCHALL "state [0-9]+ [^\n]*" states "${ref}")
foreach(line ${states})
  string(REGEX MATCH "^state ([0-9]+) ?(.*)$" m "${line}")
  set(state_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

set(k 1)
set(done OFF)
while(NOT done)
  if(k GREATER 300)
    message(FATAL_ERROR "no run got through 300 kill points")
  endif()
  fresh()
  set(ENV{ZELK_KILL_AT_FILE_CHANGE} ${k})
  run(killed script)
  unset(ENV{ZELK_KILL_AT_FILE_CHANGE})
  if(killed MATCHES "script done")
    set(done ON)
    break()
  endif()
  if(killed_rc EQUAL 0 OR killed MATCHES "crash test failed")
    message(FATAL_ERROR "kill point ${k}: the run was not killed:\n${killed}")
  endif()
  string(REGEX MATCHALL "op [0-9]+" ops "${killed}")
  list(GET ops -1 lastop)
  string(REGEX REPLACE "op " "" n "${lastop}")
  math(EXPR before "${n} - 1")
  run(check check)
  if(NOT check MATCHES "check done" OR check MATCHES "MISSING|LEFTOVER|failed")
    message(FATAL_ERROR "kill point ${k} (step ${n}): the next start is not clean:\n${check}")
  endif()
  string(REGEX MATCH "suites ([^\n]*)" m "${check}")
  set(seen "${CMAKE_MATCH_1}")
  if(NOT seen STREQUAL "${state_${before}}" AND NOT seen STREQUAL "${state_${n}}")
    message(FATAL_ERROR "kill point ${k} (step ${n}): suites '${seen}' are neither '${state_${before}}' nor '${state_${n}}'")
  endif()
  math(EXPR k "${k} + 1")
endwhile()
message(STATUS "${k} kill points")
