# The selector crash test's own check, included by kill_loop.cmake: every storage number that
# left a trace on disk when the run was killed (a suite's file, listed or not) is taken for
# good, so the next start ("next N") must hand out a higher one.
if(phase STREQUAL "killed")
  set(taken -1)
  file(GLOB traces RELATIVE "${root}/Windows/appdb" "${root}/Windows/appdb/s*_*")
  foreach(t ${traces})
    if(t MATCHES "^s([0-9]+)_")
      if(CMAKE_MATCH_1 GREATER taken)
        set(taken ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
else()
  string(REGEX MATCH "next ([0-9]+)" m "${check}")
  if(NOT CMAKE_MATCH_1 GREATER taken)
    message(FATAL_ERROR "kill point ${k} (step ${n}): next number ${CMAKE_MATCH_1} reuses s${taken}_")
  endif()
endif()
