# The WTK's Games suite installed from its descriptor through the installer, which compiles it
# into its code image, then TilePuzzle run headless in a fresh process from that image (never
# compiled in memory): the board is read back from the screen's pixels, "Start" shuffles it, the
# down and up keys slide a piece into the blank and back. The launching process makes other
# array classes first, so the array classes the load makes lie elsewhere than at install.
#   -DZELK=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared wtk suites>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(root "${WORK}/root")
set(ENV{ZELK_DATA_ROOT} "${root}")
set(ENV{HOME} "${WORK}/home")
set(ENV{ZELK_SCREEN} headless)
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_INPUT_SCRIPT})
file(MAKE_DIRECTORY "${root}/suites")
file(COPY "${SUITES}/Games.jad" "${SUITES}/Games.jar" DESTINATION "${root}/suites")

# step(<name> <expect regex> <reject regex> <arguments>...)
function(step name expect reject)
  execute_process(COMMAND ${EMULATOR} ${ZELK} ${ARGN}
    WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  set(all "${out}${err}")
  message(STATUS "step ${name} -> ${rc}\n${all}")
  if(NOT rc EQUAL 0 OR NOT all MATCHES "${expect}")
    message(FATAL_ERROR "step ${name}: exit code ${rc} or no match for ${expect}")
  endif()
  if(all MATCHES "${reject}")
    message(FATAL_ERROR "step ${name}: output matches what it must not: ${reject}")
  endif()
endfunction()

step(install "install Games.jad: ok s0_ [^\n]*TilePuzzle[^\n]*\n.*image SunSamples - Games: yes\n.*installer run done"
  "LEFTOVER" -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstallerMain compiling force:/suites/Games.jad
  "image:SunSamples - Games")
step(run "arrays: 1020 made\n.*ams: code image [^\n]*s0_.obj\n.*\\[JAVA\\][1-9][0-9]* passed, 0 failed\n"
  "compiled in memory|no usable code image|Dravo"
  -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstalledMidletRun -Dcom.zelk.ams.trace=1
  "SunSamples - Games" tilepuzzle)
