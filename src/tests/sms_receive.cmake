# The WTK's SMS Receive of WMADemo.jar shows a received text, tried as a user would: the real
# executable installs the suite from a descriptor of our own (the SMS push registration and
# "SMS-Port: 50000", as in the push run), then the test image runs SMS Receive as the
# application manager runs an installed suite and sends texts to the device's own number through
# the SMS layer, reading back what the form window shows (SmsReceiveRun).
#   -DZELK=<zelk> -DVMTESTS=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd" "${WORK}/root/suites")
set(ENV{ZELK_DATA_ROOT} "${WORK}/root")
set(ENV{HOME} "${WORK}/home")
set(ENV{ZELK_SCREEN} headless)
set(ENV{ZELK_SMS_SPOOL} "${WORK}/spool")
set(ENV{ZELK_SMS_NUMBER} 5550177)
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_INPUT_SCRIPT})
file(COPY "${SUITES}/wtk/WMADemo.jar" DESTINATION "${WORK}/root/suites")
file(SIZE "${SUITES}/wtk/WMADemo.jar" jarsize)
file(WRITE "${WORK}/root/suites/Sms.jad" "MIDlet-Name: WMA Demo\nMIDlet-Vendor: Sun Microsystems, Inc.\n"
  "MIDlet-Version: 2.0\nMIDlet-Jar-URL: WMADemo.jar\nMIDlet-Jar-Size: ${jarsize}\n"
  "MIDlet-1: SMS Send, , example.sms.SMSSend\nMIDlet-2: SMS Receive, , example.sms.SMSReceive\n"
  "MIDlet-Permissions: javax.microedition.io.PushRegistry, javax.microedition.io.Connector.sms, "
  "javax.wireless.messaging.sms.receive, javax.wireless.messaging.sms.send\n"
  "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, *\nSMS-Port: 50000\n"
  "MicroEdition-Configuration: CLDC-1.0\nMicroEdition-Profile: MIDP-2.0\n")

# step(<name> <expect regex> <command...>)
function(step name expect)
  execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  # WMA Demo's MMS and CBS parts use classes the runtime lacks: the install says so in a line.
  string(REGEX REPLACE "\\[JAVA\\](Dravo Warning|Warning: [^\n]* uses classes this runtime does not have)[^\n]*\n" ""
    all "${out}${err}")
  message(STATUS "step ${name} -> ${rc}\n${all}")
  if(NOT rc EQUAL 0 OR NOT all MATCHES "${expect}")
    message(FATAL_ERROR "step ${name}: exit code ${rc} or no match for ${expect}")
  endif()
endfunction()

step(install "^\\[JAVA\\]Installed [^\n]* from file:///suites/Sms.jad: storage number 0 \\(-run 0\\)\n$" ${ZELK} -install file:///suites/Sms.jad -force -domain trusted)
step(receive "\\[JAVA\\][1-9][0-9]* passed, 0 failed\n$"
  ${VMTESTS} -Dcom.zelk.vm.startClass=com.zelk.vmtests.SmsReceiveRun 5550177 50000)
file(GLOB left "${WORK}/cwd/*")
if(left)
  message(FATAL_ERROR "written outside the data root: ${left}")
endif()
