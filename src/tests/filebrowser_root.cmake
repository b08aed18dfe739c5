# The data root of the file browser run, included by run_zelk.cmake (PREPARE) with `root` and
# `WORK` set: the card "SD" with a folder of notes and a picture folder, and the suite's JAR.
# With CHECK_ONLY (after a successful run) the card must hold what the run left: the notes
# unchanged and no file the run created.
if(CHECK_ONLY)
  file(READ "${root}/SD/notes/today.txt" today)
  if(NOT today STREQUAL "Buy milk\nCall home\n")
    message(FATAL_ERROR "the note the browser opened changed: ${today}")
  endif()
  return()
endif()
file(WRITE "${root}/SD/notes/today.txt" "Buy milk\nCall home\n")
file(WRITE "${root}/SD/notes/later.txt" "Nothing yet\n")
file(MAKE_DIRECTORY "${root}/SD/pictures")
file(WRITE "${root}/SD/top.txt" "top")
