# Copies the MIDI files of FROM into the fuzzer corpus TO (a fresh copy each run, so the
# originals are never written); fails when there are none.
file(GLOB seeds "${FROM}/*.mid")
if(NOT seeds)
  message(FATAL_ERROR "no MIDI seed files in ${FROM}")
endif()
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
file(COPY ${seeds} DESTINATION "${TO}")
