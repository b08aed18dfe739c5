# The kill-at-every-change harness of the crash tests. A scenario's start class, run with the
# argument SCRIPT, prints "<STEP_WORD> N" before its step N, "state N <state>" after it
# ("state 0" first) and "script done" at its end. The harness runs it once uninterrupted to
# learn the states, then again from the same fresh data root killed just before its 1st,
# 2nd, ... file change (ZELK_KILL_AT_FILE_CHANGE) until a run gets through. After each kill the
# next start (the argument CHECK) must print CHECK_DONE and none of FAIL_WORDS, and, when
# STATE_WORD is given, "<STATE_WORD> <state>" with the state from before or after the step
# that was cut.
#   -DZELK=<executable> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSTART=<start class>
#   [-DSCRIPT=<argument of the scenario> (script)] [-DCHECK=<argument of the next start> (check)]
#   [-DCHECK_DONE=<text that ends a good check> (check done)] [-DSTEP_WORD=<word> (op)]
#   [-DSTATE_WORD=<word before the state in the check's output> (none: no comparison)]
#   [-DFAIL_WORDS=<regular expression a good run never prints> (crash test failed)]
#   [-DMAX_POINTS=<most kill points> (400)] [-DMIN_POINTS=<fewest kill points> (5)]
#   [-DTIMEOUT=<seconds per run> (60)]
#   [-DSETUP=<cmake file that lays down the data root `root` every run starts from>]
#   [-DPREPARE=<'|'-separated arguments of an uninterrupted run that prepares it further>]
#   [-DJUDGE=<cmake file included after each kill (phase "killed") and after its check (phase
#     "checked"), with k, n, killed, check and check_rc set; it stops with FATAL_ERROR>]
cmake_minimum_required(VERSION 3.20)
foreach(default "SCRIPT;script" "CHECK;check" "CHECK_DONE;check done" "STEP_WORD;op"
        "FAIL_WORDS;crash test failed" "MAX_POINTS;400" "MIN_POINTS;5" "TIMEOUT;60")
  list(GET default 0 name)
  list(GET default 1 value)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    set(${name} "${value}")
  endif()
endforeach()
set(start -Dcom.zelk.vm.startClass=${START})
set(root "${WORK}/root")
set(template "${WORK}/template")
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_KILL_AT_FILE_CHANGE})

# Runs the executable with the data root of this test; output in ${var}, exit code in ${var}_rc.
function(run var)
  execute_process(COMMAND ${EMULATOR} ${ZELK} ${start} ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${TIMEOUT})
  set(${var} "${out}${err}" PARENT_SCOPE)
  set(${var}_rc "${rc}" PARENT_SCOPE)
endfunction()

# Puts a fresh copy of the prepared data root in place.
function(fresh)
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  file(COPY "${template}/" DESTINATION "${root}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${root}")
set(ENV{ZELK_DATA_ROOT} "${root}")
if(SETUP)
  include("${SETUP}")
endif()
if(PREPARE)
  string(REPLACE "|" ";" prepare_args "${PREPARE}")
  run(prepared ${prepare_args})
  if(NOT prepared_rc EQUAL 0 OR prepared MATCHES "${FAIL_WORDS}")
    message(FATAL_ERROR "preparing the data root failed:\n${prepared}")
  endif()
endif()
file(RENAME "${root}" "${template}")

fresh()
run(ref ${SCRIPT})
if(NOT ref MATCHES "script done" OR ref MATCHES "${FAIL_WORDS}")
  message(FATAL_ERROR "the uninterrupted script failed:\n${ref}")
endif()
string(REGEX MATCHALL "state [0-9]+[^\n]*" states "${ref}")
foreach(line ${states})
  string(REGEX MATCH "^state ([0-9]+) ?(.*)$" m "${line}")
  set(state_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

set(k 1)
while(TRUE)
  if(k GREATER MAX_POINTS)
    message(FATAL_ERROR "no run got through ${MAX_POINTS} kill points")
  endif()
  fresh()
  set(ENV{ZELK_KILL_AT_FILE_CHANGE} ${k})
  run(killed ${SCRIPT})
  unset(ENV{ZELK_KILL_AT_FILE_CHANGE})
  if(killed MATCHES "script done")
    break()
  endif()
  if(killed_rc EQUAL 0 OR killed MATCHES "crash test failed")
    message(FATAL_ERROR "kill point ${k}: the run was not killed:\n${killed}")
  endif()
  # The step under way when the run was killed: the last one begun (0: none).
  set(n 0)
  string(REGEX MATCHALL "${STEP_WORD} [0-9]+" steps "${killed}")
  if(steps)
    list(GET steps -1 last)
    string(REGEX REPLACE "^${STEP_WORD} " "" n "${last}")
  endif()
  math(EXPR before "${n} - 1")
  set(check "")
  set(check_rc "")
  set(phase killed)
  if(JUDGE)
    include("${JUDGE}")
  endif()
  run(check ${CHECK})
  if(NOT check MATCHES "${CHECK_DONE}" OR check MATCHES "${FAIL_WORDS}")
    message(FATAL_ERROR "kill point ${k} (step ${n}): the next start is not clean:\n${check}")
  endif()
  if(STATE_WORD)
    string(REGEX MATCH "${STATE_WORD} ([^\n]*)" m "${check}")
    set(seen "${CMAKE_MATCH_1}")
    if(NOT seen STREQUAL "${state_${before}}" AND NOT seen STREQUAL "${state_${n}}")
      message(FATAL_ERROR
        "kill point ${k} (step ${n}): '${seen}' is neither '${state_${before}}' nor '${state_${n}}'")
    endif()
  endif()
  set(phase checked)
  if(JUDGE)
    include("${JUDGE}")
  endif()
  math(EXPR k "${k} + 1")
endwhile()
math(EXPR points "${k} - 1")
if(points LESS MIN_POINTS)
  message(FATAL_ERROR "only ${points} kill points: the kill setting did not act")
endif()
message(STATUS "killed at each of ${points} file changes in turn; every next start was clean")
