# A suite started by SMS push, tried as a user would, with the real executable: instance B
# installs a suite of our own around the WTK's WMADemo.jar whose descriptor registers only the
# SMS push connection (port 50000); instance A, with its own data root and number, runs the same
# suite's SMS Send with an input script and sends B a text through the shared spool folder
# before B starts; B then runs the suite's SMS Send
# MIDlet, its push listener finds the message, the task manager asks, the left soft key
# answers yes, and the Java side starts again with SMS Receive.
#   -DZELK=<zelk> -DVMTESTS=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd" "${WORK}/B/suites")
set(ENV{HOME} "${WORK}/home")
set(ENV{ZELK_SCREEN} headless)
set(ENV{ZELK_SMS_SPOOL} "${WORK}/spool")
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_INPUT_SCRIPT})
file(COPY "${SUITES}/wtk/WMADemo.jar" DESTINATION "${WORK}/B/suites")
file(SIZE "${SUITES}/wtk/WMADemo.jar" jarsize)
file(WRITE "${WORK}/B/suites/Sms.jad" "MIDlet-Name: WMA Demo\nMIDlet-Vendor: Sun Microsystems, Inc.\n"
  "MIDlet-Version: 2.0\nMIDlet-Jar-URL: WMADemo.jar\nMIDlet-Jar-Size: ${jarsize}\n"
  "MIDlet-1: SMS Send, , example.sms.SMSSend\nMIDlet-2: SMS Receive, , example.sms.SMSReceive\n"
  "MIDlet-Permissions: javax.microedition.io.PushRegistry, javax.microedition.io.Connector.sms, "
  "javax.wireless.messaging.sms.receive, javax.wireless.messaging.sms.send\n"
  "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, *\nSMS-Port: 50000\n"
  "MicroEdition-Configuration: CLDC-1.0\nMicroEdition-Profile: MIDP-2.0\n")

# step(<name> <instance> <number> <timeout> <expect regex> <command...>); a time-out is allowed
# only for B's run, which does not end by itself.
function(step name instance number timeout expect)
  set(ENV{ZELK_DATA_ROOT} "${WORK}/${instance}")
  set(ENV{ZELK_SMS_NUMBER} "${number}")
  execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${timeout})
  string(REGEX REPLACE "\\[JAVA\\]Dravo Warning[^\n]*\n" "" all "${out}${err}")
  message(STATUS "step ${name} -> ${rc}\n${all}")
  if(NOT all MATCHES "${expect}")
    message(FATAL_ERROR "step ${name}: output does not match: ${expect}")
  endif()
endfunction()

step(install B 5550200 300 "" ${ZELK} -install file:///suites/Sms.jad -force -domain trusted)
file(READ "${WORK}/B/Windows/appdb/pushlist.txt" list)
if(NOT list MATCHES "^Psms://:50000,\\*,example.sms.SMSReceive,s0_,000[01]\n$")
  message(FATAL_ERROR "pushlist.txt holds:\n${list}")
endif()
# A installs the same suite and runs its SMS Send MIDlet with keys: B's number (digit keys, as
# the number box takes them), OK, the text, Send, and the left soft key for the questions.
file(MAKE_DIRECTORY "${WORK}/A/suites")
file(COPY "${WORK}/B/suites/WMADemo.jar" "${WORK}/B/suites/Sms.jad" DESTINATION "${WORK}/A/suites")
step(install_A A 5550100 300 "" ${ZELK} -install file:///suites/Sms.jad -force -domain trusted)
set(keys "sleep 25000\n")
foreach(d 5 5 5 0 2 0 0)
  math(EXPR code "48 + ${d}")
  string(APPEND keys "key ${d} down ${code}\nsleep 200\nkey ${d} up\nsleep 200\n")
endforeach()
string(APPEND keys "sleep 1000\nkey f1\nsleep 3000\n")
foreach(ch H e l l o)
  string(APPEND keys "char ${ch}\nsleep 200\n")
endforeach()
# Send, then one left soft key for each question: the connection's and the send's.
string(APPEND keys "sleep 1000\nkey f1\nsleep 5000\nkey f1\nsleep 5000\nkey f1\nsleep 15000\n")
file(WRITE "${WORK}/keys_A.txt" "${keys}")
set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys_A.txt")
step(send A 5550100 150 "ams: register example.sms.SMSSend\n" ${ZELK} -Dcom.zelk.ams.trace=1 -run 0 -midletNum 1)
unset(ENV{ZELK_INPUT_SCRIPT})
file(GLOB sent "${WORK}/spool/5550200/*")
list(LENGTH sent n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "A's SMS Send left ${n} records for B: ${sent}")
endif()
# A text record's payload is its UTF-16 units, low byte first.
file(READ "${sent}" record HEX)
if(NOT record MATCHES "480065006c006c006f00$")
  message(FATAL_ERROR "A's record for B does not hold the typed text: ${record}")
endif()
file(WRITE "${WORK}/keys.txt" "sleep 45000\nkey f1\nsleep 2000\nkey f1\n")
set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys.txt")
step(push B 5550200 150
  "ams: register example.sms.SMSSend\n.*ams: push question s0_\n.*ams: push launch s0_ example.sms.SMSReceive\n.*ams: destroyed example.sms.SMSSend\n.*ams: register example.sms.SMSReceive\n"
  ${ZELK} -Dcom.zelk.ams.trace=1 -run 0 -midletNum 1)
