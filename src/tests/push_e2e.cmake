# A suite started by SMS push, tried as a user would, with the real executable: instance B
# installs a suite of our own around the WTK's WMADemo.jar whose descriptor registers only the
# SMS push connection (port 50000); instance A, with its own data root and number, runs the same
# suite's SMS Send with an input script and sends B a text through the shared spool folder
# before B starts; B then runs the suite's SMS Send MIDlet, its push listener finds the message,
# the task manager asks, and the user's answers (Yes, then OK on the answers screen) start the
# Java side again with SMS Receive. SMS Receive asks once for its connection (trusted suites get
# one-time answers for messaging, and a Yes lets the suite receive), then shows the sender and
# the text; the user leaves with Exit. The scripts wait for what the screen shows before a key.
#   -DZELK=<zelk> -DVMTESTS=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites>
#   -DWORDING=<the English wording file>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd" "${WORK}/B/suites")
# The soft keys the scripts wait for are read in the English wording.
foreach(instance A B)
  file(COPY "${WORDING}" DESTINATION "${WORK}/${instance}/Windows")
endforeach()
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

# step(<name> <instance> <number> <expect regex> <command...>): every run ends by itself with 0,
# and its script (if any) runs to the end; the output is left in `output`.
function(step name instance number expect)
  set(ENV{ZELK_DATA_ROOT} "${WORK}/${instance}")
  set(ENV{ZELK_SMS_NUMBER} "${number}")
  execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  string(REGEX REPLACE "\\[JAVA\\]Dravo Warning[^\n]*\n" "" all "${out}${err}")
  message(STATUS "step ${name} -> ${rc}\n${all}")
  if(NOT rc EQUAL 0 OR NOT all MATCHES "${expect}" OR all MATCHES "input script:")
    message(FATAL_ERROR "step ${name}: exit code ${rc}, a failed script line or no match for ${expect}")
  endif()
  set(output "${all}" PARENT_SCOPE)
endfunction()

step(install B 5550200 "" ${ZELK} -install file:///suites/Sms.jad -force -domain trusted)
file(READ "${WORK}/B/Windows/appdb/pushlist.txt" list)
if(NOT list MATCHES "^Psms://:50000,\\*,example.sms.SMSReceive,s0_,000[01]\n$")
  message(FATAL_ERROR "pushlist.txt holds:\n${list}")
endif()
# A installs the same suite and runs its SMS Send MIDlet with keys: B's number (digit keys, as
# the number box takes them), OK, the text, Send, and Yes to each question: the connection's
# and the send's (trusted suites get one-time answers for messaging, and every send asks).
file(MAKE_DIRECTORY "${WORK}/A/suites")
file(COPY "${WORK}/B/suites/WMADemo.jar" "${WORK}/B/suites/Sms.jad" DESTINATION "${WORK}/A/suites")
step(install_A A 5550100 "" ${ZELK} -install file:///suites/Sms.jad -force -domain trusted)
# A screen's title comes before its text box, and a key pressed in between is lost: each
# box is typed into once the screen shows it.
set(keys "wait-text 120000 title Destination Address?\nwait-text 20000 textbox\n")
foreach(d 5 5 5 0 2 0 0)
  math(EXPR code "48 + ${d}")
  string(APPEND keys "key ${d} down ${code}\nkey ${d} up\n")
endforeach()
string(APPEND keys "wait-text 20000 textbox 5550200\nkey f1\nwait-text 20000 title Enter Message\nwait-text 20000 textbox\n")
foreach(ch H e l l o)
  string(APPEND keys "char ${ch}\n")
endforeach()
# The two questions look alike on the screen, so the second is looked for once the first has
# had time to go.
string(APPEND keys "wait-text 20000 textbox Hello\nkey f1\nwait-text 60000 soft Yes|No\nkey f1\nsleep 3000\n"
  "wait-text 60000 soft Yes|No\nkey f1\n")
file(WRITE "${WORK}/keys_A.txt" "${keys}")
set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys_A.txt")
step(send A 5550100
  "ams: register example.sms.SMSSend\n.*ams: question javax.microedition.io.Connector.sms\n.*ams: question javax.wireless.messaging.sms.send\n.*ams: destroyed example.sms.SMSSend\n"
  ${ZELK} -Dcom.zelk.ams.trace=1 -run 0 -midletNum 1)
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
# B: Yes to the push question, OK on its answers screen, Yes to SMS Receive's connection and,
# since a one-time Yes grants nothing beyond itself, Yes to each of its three receiving checks
# (the message listener's, the push launch's receive and the listener's receive); once the text is shown (the suite sets
# the title before the text), what the form shows is written down and the user leaves with Exit.
file(WRITE "${WORK}/keys.txt" "wait-text 120000 soft Yes|No\nkey f1\nwait-text 20000 soft OK|Back\nkey f1\n"
  "wait-text 120000 soft Yes|No\nkey f1\nsleep 3000\nwait-text 60000 soft Yes|No\nkey f1\n"
  "sleep 3000\nwait-text 60000 soft Yes|No\nkey f1\nsleep 3000\nwait-text 60000 soft Yes|No\nkey f1\n"
  "wait-text 60000 alert Hello\n"
  "describe ${WORK}/B_screen.txt\nkey f2\n")
set(ENV{ZELK_INPUT_SCRIPT} "${WORK}/keys.txt")
step(push B 5550200
  "ams: register example.sms.SMSSend\n.*ams: push question s0_\n.*ams: push launch s0_ example.sms.SMSReceive\n.*ams: destroyed example.sms.SMSSend\n.*ams: register example.sms.SMSReceive\n.*ams: destroyed example.sms.SMSReceive\n"
  ${ZELK} -Dcom.zelk.ams.trace=1 -run 0 -midletNum 1)
unset(ENV{ZELK_INPUT_SCRIPT})
# The push question, the connection's and one for each receive are the only ones: a one-time
# Yes is no lasting grant for messaging.
string(REGEX MATCHALL "ams: [a-z ]*question [^\n]*" questions "${output}")
if(NOT questions STREQUAL "ams: push question s0_;ams: question javax.microedition.io.Connector.sms;ams: question javax.wireless.messaging.sms.receive;ams: question javax.wireless.messaging.sms.receive;ams: question javax.wireless.messaging.sms.receive")
  message(FATAL_ERROR "B was asked: ${questions}")
endif()
# SMS Receive shows who sent the text and the text itself.
file(READ "${WORK}/B_screen.txt" screen)
foreach(line "title From: sms://5550100" "soft Reply\\|Exit" "alert Hello" "item [0-9]+ string label= text=Hello")
  if(NOT screen MATCHES "(^|\n)${line}\n")
    message(FATAL_ERROR "B's screen lacks \"${line}\":\n${screen}")
  endif()
endforeach()
file(GLOB left "${WORK}/spool/5550200/*")
if(left)
  message(FATAL_ERROR "the text stayed in B's spool folder: ${left}")
endif()
