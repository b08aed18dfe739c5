# The data root of the removal crash test, included by kill_loop.cmake: suites of our own
# around the WTK's WMADemo.jar, each with a JAR whose manifest names it. WMA_SMS registers
# the SMS push connection sms://:50000, WMA_Other none, and WMA_Same, which the check installs
# after WMA_SMS is gone, asks for the same connection.
file(COPY "${SUITES}/wtk/WMADemo.jar" DESTINATION "${root}/suites")
foreach(suite "WMA_SMS;Sms;MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, *"
              "WMA_Other;Other;none" "WMA_Same;Same;MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, +4477*")
  list(GET suite 0 name)
  list(GET suite 1 file)
  list(GET suite 2 push)
  execute_process(COMMAND ${PYTHON} -c "
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
out = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)
for info in src.infolist():
    data = src.read(info.filename)
    if info.filename == 'META-INF/MANIFEST.MF':
        data = data.replace(b'MIDlet-Name: WMA Demo', b'MIDlet-Name: ' + sys.argv[3].encode())
    out.writestr(info.filename, data)
out.close()" "${SUITES}/wtk/WMADemo.jar" "${root}/suites/${file}.jar" "${name}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the JAR of ${name} could not be made")
  endif()
  file(SIZE "${root}/suites/${file}.jar" jarsize)
  set(text "MIDlet-Name: ${name}\nMIDlet-Vendor: Sun Microsystems, Inc.\nMIDlet-Version: 2.0\n")
  string(APPEND text "MIDlet-Jar-URL: ${file}.jar\nMIDlet-Jar-Size: ${jarsize}\n")
  string(APPEND text "MIDlet-1: SMS Send, , example.sms.SMSSend\nMIDlet-2: SMS Receive, , example.sms.SMSReceive\n")
  string(APPEND text "MIDlet-Permissions: javax.microedition.io.PushRegistry, javax.microedition.io.Connector.sms, ")
  string(APPEND text "javax.wireless.messaging.sms.receive, javax.wireless.messaging.sms.send\n")
  string(APPEND text "MicroEdition-Configuration: CLDC-1.0\nMicroEdition-Profile: MIDP-2.0\nSMS-Port: 50000\n")
  if(NOT push STREQUAL "none")
    string(APPEND text "${push}\n")
  endif()
  file(WRITE "${root}/suites/${file}.jad" "${text}")
endforeach()
