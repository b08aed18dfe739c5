# A UIDemo MIDlet shown on a real X server: the same scripted run headless and then with the
# X11 screen (DISPLAY set by with_xvfb.sh), each checked by its own script, which on the X
# server sends its key and tap through the server; the screen read back from the X server at
# the script's checkpoint must equal the headless screen there.
#   -DZELK=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DJAR=<UIDemo.jar>
#   -DMIDLET=<class> -DCHECKPOINT=<name printed by the script>
if(NOT DEFINED ENV{DISPLAY} OR "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no DISPLAY: run through with_xvfb.sh")
endif()
file(REMOVE_RECURSE "${WORK}")
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_INPUT_SCRIPT})

# run(<screen>): the run's digest of the checkpoint's screen in digest_<screen>.
function(run screen)
  set(root "${WORK}/${screen}/root")
  file(MAKE_DIRECTORY "${WORK}/${screen}/cwd" "${root}/suites")
  file(COPY "${JAR}" DESTINATION "${root}/suites")
  get_filename_component(jar_name "${JAR}" NAME)
  set(ENV{ZELK_DATA_ROOT} "${root}")
  set(ENV{ZELK_SCREEN} "${screen}")
  execute_process(COMMAND ${EMULATOR} ${ZELK} -Dcom.zelk.vm.startClass=com.zelk.vmtests.MidletRun
      /suites/${jar_name} ${MIDLET}
    WORKING_DIRECTORY "${WORK}/${screen}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 240)
  set(all "${out}${err}")
  message(STATUS "${screen} run -> ${rc}\n${all}")
  if(NOT rc EQUAL 0 OR NOT "${all}" MATCHES "\\[JAVA\\][1-9][0-9]* passed, 0 failed\n")
    message(FATAL_ERROR "the ${screen} run failed")
  endif()
  if(NOT "${all}" MATCHES "screen ${CHECKPOINT} ([0-9a-f]+) via ${screen}\n")
    message(FATAL_ERROR "the ${screen} run printed no screen of ${CHECKPOINT} read via ${screen}")
  endif()
  set(digest_${screen} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  # On the X server the script's key and tap go in through the server (XTEST), not the script.
  if(screen STREQUAL "x11" AND NOT "${all}" MATCHES "x11 input: key down\n.*x11 input: tap ")
    message(FATAL_ERROR "the x11 run sent no key and tap through the X server")
  endif()
  if(screen STREQUAL "headless" AND "${all}" MATCHES "x11 input:")
    message(FATAL_ERROR "the headless run sent input through an X server")
  endif()
endfunction()

run(headless)
run(x11)
if(NOT digest_x11 STREQUAL digest_headless)
  message(FATAL_ERROR "the X server shows ${digest_x11}, the headless screen ${digest_headless}")
endif()
message(STATUS "the X server's screen equals the headless one (${digest_x11})")
