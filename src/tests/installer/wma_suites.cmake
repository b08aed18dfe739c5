# Suites of our own around the WTK's WMADemo.jar for the push tests, included by them with
# root (the data root) and SUITES (the shared suites) and PYTHON set. The descriptor must agree
# with the manifest's name, vendor and version, so each suite gets a copy of the JAR whose
# manifest names it.

# Writes suites/<stem>.jar and suites/<stem>.jad below root for the suite name, the
# descriptor ending in the further arguments as its lines (push registrations).
function(wma_suite stem name)
  file(MAKE_DIRECTORY "${root}/suites")
  execute_process(COMMAND ${PYTHON} -c "
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
out = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)
for info in src.infolist():
    data = src.read(info.filename)
    if info.filename == 'META-INF/MANIFEST.MF':
        data = data.replace(b'MIDlet-Name: WMA Demo', b'MIDlet-Name: ' + sys.argv[3].encode())
    out.writestr(info.filename, data)
out.close()" "${SUITES}/wtk/WMADemo.jar" "${root}/suites/${stem}.jar" "${name}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the JAR of ${name} could not be made")
  endif()
  file(SIZE "${root}/suites/${stem}.jar" jarsize)
  set(text "MIDlet-Name: ${name}\nMIDlet-Vendor: Sun Microsystems, Inc.\nMIDlet-Version: 2.0\n")
  string(APPEND text "MIDlet-Jar-URL: ${stem}.jar\nMIDlet-Jar-Size: ${jarsize}\n")
  string(APPEND text "MIDlet-1: SMS Send, , example.sms.SMSSend\nMIDlet-2: SMS Receive, , example.sms.SMSReceive\n")
  string(APPEND text "MIDlet-Permissions: javax.microedition.io.PushRegistry, javax.microedition.io.Connector.sms, ")
  string(APPEND text "javax.wireless.messaging.sms.receive, javax.wireless.messaging.sms.send\n")
  string(APPEND text "MicroEdition-Configuration: CLDC-1.0\nMicroEdition-Profile: MIDP-2.0\nSMS-Port: 50000\n")
  foreach(line ${ARGN})
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${root}/suites/${stem}.jad" "${text}")
endfunction()
