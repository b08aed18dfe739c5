# Chains of application-manager runs in one fresh data root: suites are laid down by the test
# image's fixture (as an install's commit would), then the real executable lists, removes and
# runs them through its command line. Each step checks the exit code (0; a failure status for a
# step named refused_...), the output and, where given, what the output must not hold; a step
# that does not end in its time fails.
#   -DZELK=<zelk> -DVMTESTS=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder>
#   -DSUITES=<folder of the shared wtk suites> -DOWN_SUITE=<the Canvas suite of tests/suites>
#   -DCHAIN=list|run|install|manager -DWORDING=<the English wording file>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(root "${WORK}/root")
set(ENV{ZELK_DATA_ROOT} "${root}")
set(ENV{HOME} "${WORK}/home")
set(ENV{ZELK_SCREEN} headless)
unset(ENV{ZELK_DEBUG_LOG})
file(MAKE_DIRECTORY "${root}/suites")
file(COPY "${SUITES}/Games.jar" "${SUITES}/Games.jad" "${SUITES}/UIDemo.jar" "${OWN_SUITE}"
  DESTINATION "${root}/suites")

# step(<name> <exe> <timeout> <expect regex> <reject regex or ""> <arguments>...)
function(step name exe timeout expect reject)
  execute_process(COMMAND ${EMULATOR} ${exe} ${ARGN}
    WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${timeout})
  set(all "${out}${err}")
  message(STATUS "step ${name}: ${ARGN} -> ${rc}\n${all}")
  if(name MATCHES "^refused_")
    # A command that cannot do what was asked says why and ends with a failure status.
    if(rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$")
      message(FATAL_ERROR "step ${name}: exit code ${rc}, expected a failure status")
    endif()
  elseif(NOT rc EQUAL 0)
    message(FATAL_ERROR "step ${name}: exit code ${rc}, expected 0")
  endif()
  if(NOT all MATCHES "${expect}")
    message(FATAL_ERROR "step ${name}: output does not match: ${expect}")
  endif()
  if(NOT reject STREQUAL "" AND all MATCHES "${reject}")
    message(FATAL_ERROR "step ${name}: output matches what it must not: ${reject}")
  endif()
endfunction()

set(fixture -Dcom.zelk.vm.startClass=com.zelk.vmtests.AmsInstallFixture)
set(games_listed "\\[JAVA\\]\\[1\\] storage number 0 \\(-run 0; -remove 1\\)\n\\[JAVA\\]  Name: SunSamples - Games\n\\[JAVA\\]  Vendor: Sun Microsystems, Inc.\n\\[JAVA\\]  Version: 2.0\n\\[JAVA\\]  Storage name: s0_\n\\[JAVA\\]  Size: [0-9]+K\n\\[JAVA\\]  Installed From: null\n\\[JAVA\\]  MIDlets:\n\\[JAVA\\]    \\[1.1\\] TilePuzzle\n\\[JAVA\\]    \\[1.2\\] WormGame\n\\[JAVA\\]    \\[1.3\\] PushPuzzle\n")

if(CHAIN STREQUAL "list")
  # "-idle" does nothing and ends the process; a second run without arguments finds no state
  # (the idle run saved none) and so would start the manager: not run here.
  step(idle ${ZELK} 60 "^$" "" -idle)
  step(empty_list ${ZELK} 60 "^\\[JAVA\\]\\*\\* No MIDlet Suites installed\n$" "" -list)
  step(install ${VMTESTS} 120 "installed s0_ SunSamples - Games\n.*installed s1_ UIDemo" "" ${fixture}
    /suites/Games.jar /suites/UIDemo.jar)
  step(list ${ZELK} 60 "^${games_listed}\\[JAVA\\]\\[2\\] storage number 1 \\(-run 1; -remove 2\\)\n\\[JAVA\\]  Name: UIDemo\n" "" -list)
  step(storage_names ${ZELK} 60 "^\\[JAVA\\]s0_\n\\[JAVA\\]s1_\n$" "" -storageNames)
  step(rename ${ZELK} 60 "^\\[JAVA\\]Renamed 1.2 from WormGame to Worms\n$" "" -rename 1.2 Worms)
  step(renamed ${ZELK} 60 "\\[1.2\\] Worms\n" "" -list)
  step(refused_rename ${ZELK} 60 "^\\[JAVA\\]Illegal rename command: illegal MIDlet number 4\n$" "" -rename 1.4 X)
  step(refused_number ${ZELK} 60 "^\\[JAVA\\]Illegal suite number: 3\n$" "" -remove 3)
  # Unknown suite and MIDlet numbers of a run: a message and a failure status, never a wait
  # (a headless manager would wait for keys that never come).
  step(refused_run ${ZELK} 60 "^\\[JAVA\\]No installed suite has the storage number 42 \\(-list shows the numbers\\)\n$" "" -run 42)
  step(refused_run_midlet ${ZELK} 60 "^\\[JAVA\\]No installed suite has the storage number 7 \\(-list shows the numbers\\)\n$" "" -run 7 -midletNum 1)
  step(refused_midlet ${ZELK} 60 "^\\[JAVA\\]Suite s0_ \\(SunSamples - Games\\) has no MIDlet number 9; it has 3\n$" "" -run 0 -midletNum 9)
  step(refused_remove ${ZELK} 60 "^\\[JAVA\\]No installed suite has the storage name s9_\n$" "" -remove s9_)
  step(remove_second ${ZELK} 60 "^\\[JAVA\\]Removed UIDemo \\(storage number 1\\)\n$" "" -remove 2)
  step(one_left ${ZELK} 60 "^\\[JAVA\\]\\[1\\] storage number 0 [^\n]*\n\\[JAVA\\]  Name: SunSamples - Games\n" "\\[2\\]" -list)
  step(install_again ${VMTESTS} 120 "installed s2_ UIDemo" "" ${fixture} /suites/UIDemo.jar)
  step(remove_all ${ZELK} 60 "^\\[JAVA\\]Removed SunSamples - Games \\(storage number 0\\)\n\\[JAVA\\]Removed UIDemo \\(storage number 2\\)\n$" "" -remove all)
  step(none_left ${ZELK} 60 "^\\[JAVA\\]\\*\\* No MIDlet Suites installed\n$" "" -list)
  if(EXISTS "${root}/.zelk" OR EXISTS "${WORK}/home")
    message(FATAL_ERROR "written outside the data root")
  endif()
elseif(CHAIN STREQUAL "run")
  # A run-once suite launched by the scheduler from its installed record: its MIDlet starts
  # and comes to the front, the exit key pressed twice ends it, the next run of the Java side
  # removes the suite and the process ends on its own.
  set(attrs "MIDlet-Name=Canvas Suite|MIDlet-Vendor=Zelk|MIDlet-Version=1.0|MIDlet-1=Canvas,,zelk.amssuite.CanvasMidlet|APP-Run-Once=Y")
  step(install ${VMTESTS} 120 "installed s0_ Canvas Suite" "" ${fixture} "/suites/amssuite.jar|${attrs}")
  file(WRITE "${WORK}/keys.txt" "sleep 8000\nkey f4\nsleep 300\nkey f4\nsleep 8000\nkey f4\nsleep 300\nkey f4\n")
  set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys.txt")
  step(run ${ZELK} 240
    "ams: register com.zelk.ams.TaskManager\n.*ams: register zelk.amssuite.CanvasMidlet\n.*\\[JAVA\\]suite: startApp Canvas Suite\n.*ams: zelk.amssuite.CanvasMidlet 5->6\n.*ams: foreground zelk.amssuite.CanvasMidlet\n.*ams: exit key\n.*ams: exit key\n.*\\[JAVA\\]suite: destroyApp true\n.*ams: destroyed zelk.amssuite.CanvasMidlet\n"
    "Exception caught in main|Scheduler.schedule Exception|create failed" -Dcom.zelk.ams.trace=1 -run 0)
  unset(ENV{ZELK_INPUT_SCRIPT})
  step(removed ${ZELK} 60 "^\\[JAVA\\]\\*\\* No MIDlet Suites installed\n$" "" -list)
elseif(CHAIN STREQUAL "install")
  # The real executable installs a real suite from its descriptor through the installer,
  # lists it, refuses a descriptor that is not there without leaving anything behind, and
  # removes the suite again.
  # The install compiles the suite: only the compiler's warnings about the classes that use
  # APIs the library lacks may show.
  step(install ${ZELK} 240 "^(\\[JAVA\\]Dravo Warning: [^\n]*\n)*\\[JAVA\\]Installed SunSamples - Games from file:///suites/Games.jad: storage number 0 \\(-run 0\\)\n$" "" -install file:///suites/Games.jad)
  set(games_installed "^\\[JAVA\\]\\[1\\] storage number 0 [^\n]*\n\\[JAVA\\]  Name: SunSamples - Games\n.*\\[JAVA\\]    \\[1.2\\] WormGame\n")
  step(installed ${ZELK} 60 "${games_installed}" "\\[2\\]" -list)
  # The install compiled the suite into its code image; a launch loads it (no compile), and a
  # damaged image is written again by the launch that refuses it, which then runs from it, as
  # does the next launch without a refusal.
  file(GLOB_RECURSE images "${root}/*s0_.obj")
  if(NOT images)
    message(FATAL_ERROR "the install wrote no code image")
  endif()
  file(WRITE "${WORK}/keys.txt" "sleep 8000\nkey f4\nsleep 300\nkey f4\n")
  set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys.txt")
  set(launched "ams: register example.pushpuzzle.PushPuzzle\n.*ams: foreground example.pushpuzzle.PushPuzzle\n.*ams: destroyed example.pushpuzzle.PushPuzzle\n")
  step(run_image ${ZELK} 240 "ams: code image [^\n]*s0_.obj\n.*${launched}"
    "compiled in memory|no usable code image|Cannot load" -Dcom.zelk.ams.trace=1 -run 0 -midletNum 3)
  # TilePuzzle from the same image: its code makes arrays of arrays of the suite's classes.
  set(tile "ams: register example.tilepuzzle.TilePuzzle\n.*ams: foreground example.tilepuzzle.TilePuzzle\n.*ams: destroyed example.tilepuzzle.TilePuzzle\n")
  step(run_image_tile ${ZELK} 240 "ams: code image [^\n]*s0_.obj\n.*${tile}"
    "compiled in memory|no usable code image|Cannot load" -Dcom.zelk.ams.trace=1 -run 0 -midletNum 1)
  list(GET images 0 image)
  file(WRITE "${image}" "a damaged code image")
  step(run_damaged ${ZELK} 240 "ams: no usable code image [^\n]*s0_.obj \\(3\\)\n.*ams: code image [^\n]*s0_.obj written again\n.*ams: code image [^\n]*s0_.obj\n.*${launched}"
    "Cannot load|compiled in memory" -Dcom.zelk.ams.trace=1 -run 0 -midletNum 3)
  step(run_rewritten ${ZELK} 240 "ams: code image [^\n]*s0_.obj\n.*${launched}"
    "compiled in memory|no usable code image|refused|Cannot load" -Dcom.zelk.ams.trace=1 -run 0 -midletNum 3)
  unset(ENV{ZELK_INPUT_SCRIPT})
  step(refused_missing ${ZELK} 120 "Install of file:///suites/None.jad failed: Local JAD file is not found \\(reason 76: suites/None.jad\\)\n" "" -install file:///suites/None.jad)
  step(still_one ${ZELK} 60 "${games_installed}" "\\[2\\]" -list)
  step(remove ${ZELK} 60 "^\\[JAVA\\]Removed SunSamples - Games \\(storage number 0\\)\n$" "" -remove all)
  step(none_left ${ZELK} 60 "^\\[JAVA\\]\\*\\* No MIDlet Suites installed\n$" "" -list)
  file(GLOB_RECURSE left "${root}/*s0_*" "${root}/*t.p*")
  if(left)
    message(FATAL_ERROR "removal left files of the suite: ${left}")
  endif()
elseif(CHAIN STREQUAL "manager")
  # The manager MIDlet over Games installed from its descriptor (with its icons) and a suite
  # of one MIDlet: the test image plays the user through the manager's screens and reads them
  # back; then the real executable runs the manager with keys from an input script.
  file(COPY "${WORDING}" DESTINATION "${root}/Windows")
  # Pages for the page browser: a link written in capitals with blanks around "=" to a quoted
  # descriptor name in capitals, a nested page, a page without a usable link.
  file(COPY "${SUITES}/FPDemo.jad" "${SUITES}/FPDemo.jar" DESTINATION "${root}/suites")
  file(RENAME "${root}/suites/FPDemo.jad" "${root}/suites/FPDEMO.JAD")
  file(WRITE "${root}/suites/index.html"
    "<html><body><p>Suites</p><A HREF = \"FPDEMO.JAD\">Floating  point &#68;emo</A>\n"
    "<a href=more.html>More &amp; more</a><a href=\"notes.txt\">Notes</a></body></html>\n")
  file(WRITE "${root}/suites/more.html" "<a href=\"index.html\" >Back</a> <a href=\"/suites/FPDEMO.JAD\">Again</a>\n")
  file(WRITE "${root}/suites/empty.html" "<a href=\"picture.png\">A picture</a> no suites here\n")
  step(install ${ZELK} 240 "^(\\[JAVA\\]Dravo Warning: [^\n]*\n)*\\[JAVA\\]Installed SunSamples - Games from file:///suites/Games.jad: storage number 0 \\(-run 0\\)\n$" "" -install file:///suites/Games.jad -force)
  set(attrs "MIDlet-Name=Canvas Suite|MIDlet-Vendor=Zelk|MIDlet-Version=1.0|MIDlet-1=Canvas,,zelk.amssuite.CanvasMidlet")
  step(fixture ${VMTESTS} 120 "installed s1_ Canvas Suite" "" ${fixture} "/suites/amssuite.jar|${attrs}")
  # The browse command starts the browser the setting names, without a shell and without a
  # URL: this stand-in notes how many arguments it was given.
  file(WRITE "${WORK}/browser.sh" "#!/bin/sh\necho \"$#\" > \"${WORK}/browser-started\"\n")
  execute_process(COMMAND chmod +x "${WORK}/browser.sh")
  set(ENV{ZELK_BROWSER} "${WORK}/browser.sh")
  step(screens ${VMTESTS} 480 "\\[JAVA\\][1-9][0-9]* passed, 0 failed\n"
    "Exception caught in main|Scheduler.schedule Exception" -Dcom.zelk.vm.startClass=com.zelk.vmtests.ManagerRun)
  unset(ENV{ZELK_BROWSER})
  if(NOT EXISTS "${WORK}/browser-started")
    message(FATAL_ERROR "the browse command did not start the browser")
  endif()
  file(READ "${WORK}/browser-started" browser_args)
  if(NOT browser_args STREQUAL "0\n")
    message(FATAL_ERROR "the browser was started with arguments: ${browser_args}")
  endif()
  # The real executable without arguments: the manager; three keys down and return launch
  # PushPuzzle (the root lists the folder, FPDemo, Games, then Games' MIDlets by name), which ends on the
  # exit key pressed twice; the run after it is the manager again, and the exit key at the
  # root ends the process on its own.
  file(WRITE "${WORK}/keys.txt" "sleep 15000\nkey down\nsleep 500\nkey down\nsleep 500\nkey down\nsleep 500\nkey return\nsleep 15000\nkey f4\nsleep 300\nkey f4\nsleep 15000\nkey f4\n")
  set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys.txt")
  step(keys ${ZELK} 300
    "ams: register com.zelk.ams.Manager\n.*ams: destroyed com.zelk.ams.Manager\n.*ams: register example.pushpuzzle.PushPuzzle\n.*ams: destroyed example.pushpuzzle.PushPuzzle\n.*ams: register com.zelk.ams.Manager\n.*ams: exit key\n.*ams: destroyed com.zelk.ams.Manager\n"
    "Exception caught in main|Scheduler.schedule Exception|create failed" -Dcom.zelk.ams.trace=1)
  unset(ENV{ZELK_INPUT_SCRIPT})
endif()
file(GLOB leftovers "${WORK}/cwd/*" "${WORK}/cwd/.*")
if(leftovers)
  message(FATAL_ERROR "written outside the data root: ${leftovers}")
endif()
