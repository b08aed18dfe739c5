# The record store crash test's own check, included by kill_loop.cmake after each reopening
# ("verify"): it must succeed and find the store in the state before or after the operation
# that was cut off ("states:" lists every state the store's content matches).
if(phase STREQUAL "checked")
  if(NOT check_rc EQUAL 0)
    message(FATAL_ERROR "killed at change ${k} during operation ${n}; reopening failed:\n${check}")
  endif()
  string(REGEX MATCH "states:[0-9 ]*" states "${check}")
  if(NOT " ${states} " MATCHES " ${n} " AND NOT " ${states} " MATCHES " ${before} ")
    message(FATAL_ERROR
      "killed at change ${k} during operation ${n}: the store holds ${states}, expected ${before} or ${n}")
  endif()
endif()
