# Push registrations at install and removal, under the emulator with the installer's test
# start class: a suite of our own around the WTK's WMADemo.jar, whose descriptor keeps only
# the SMS push registration, installs and is listed in "pushlist.txt"; a second suite that
# registers the same connection, one whose push entry names a MIDlet it does not declare and
# one with a malformed entry are refused with report 911 and leave the list as it was; the
# published WMADemo descriptor is still refused (it needs the cbs and mms connections); the
# removal of the first suite drops its entry, after which the second installs.
#   -DZELK=<executable> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites> -DPYTHON=<python3>
set(start -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstallerMain)
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_KILL_AT_FILE_CHANGE})
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(root "${WORK}/root")
set(ENV{ZELK_DATA_ROOT} "${root}")
file(COPY "${SUITES}/wtk/WMADemo.jar" "${SUITES}/wtk/WMADemo.jad" DESTINATION "${root}/suites")
# The descriptor must agree with the manifest's name, vendor and version: each suite of the
# test gets a copy of the JAR whose manifest names it.
function(jar name)
  execute_process(COMMAND ${PYTHON} -c "
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
out = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)
for info in src.infolist():
    data = src.read(info.filename)
    if info.filename == 'META-INF/MANIFEST.MF':
        data = data.replace(b'MIDlet-Name: WMA Demo', b'MIDlet-Name: ' + sys.argv[3].encode())
    out.writestr(info.filename, data)
out.close()" "${SUITES}/wtk/WMADemo.jar" "${root}/suites/${name}.jar" "${name}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the JAR of ${name} could not be made")
  endif()
endfunction()

# Writes a descriptor (and its JAR) for the suite name with the push attributes given.
function(jad file name)
  jar("${name}")
  file(SIZE "${root}/suites/${name}.jar" jarsize)
  set(text "MIDlet-Name: ${name}\nMIDlet-Vendor: Sun Microsystems, Inc.\nMIDlet-Version: 2.0\n")
  string(APPEND text "MIDlet-Jar-URL: ${name}.jar\nMIDlet-Jar-Size: ${jarsize}\n")
  string(APPEND text "MIDlet-1: SMS Send, , example.sms.SMSSend\nMIDlet-2: SMS Receive, , example.sms.SMSReceive\n")
  string(APPEND text "MIDlet-Permissions: javax.microedition.io.PushRegistry, javax.microedition.io.Connector.sms, ")
  string(APPEND text "javax.wireless.messaging.sms.receive, javax.wireless.messaging.sms.send\n")
  string(APPEND text "MicroEdition-Configuration: CLDC-1.0\nMicroEdition-Profile: MIDP-2.0\nSMS-Port: 50000\n")
  foreach(line ${ARGN})
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${root}/suites/${file}" "${text}")
endfunction()

jad(Sms.jad "WMA_SMS" "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, *")
jad(Same.jad "WMA_Same" "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, +4477*")
jad(Foreign.jad "WMA_Foreign" "MIDlet-Push-1: sms://:50001, example.sms.SMSReceive, *"
  "MIDlet-Push-2: sms://:50002, example.sms.SMSSender, *")
jad(Malformed.jad "WMA_Malformed" "MIDlet-Push-1: sms://:50003, example.sms.SMSReceive")
jad(Injected.jad "WMA_Injected" "MIDlet-Push-1: sms://:50004, example.sms.SMSReceive, 1,x")

execute_process(COMMAND ${EMULATOR} ${ZELK} ${start} force:/suites/Sms.jad push force:/suites/Same.jad
  force:/suites/Foreign.jad force:/suites/Malformed.jad force:/suites/Injected.jad force:/suites/WMADemo.jad push
  "remove:WMA_SMS" push force:/suites/Same.jad push
  WORKING_DIRECTORY "${WORK}/cwd" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 400)
message(STATUS "run -> ${rc}\n${out}${err}")
set(out "${out}${err}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "installer run done" OR out MATCHES "LEFTOVER|failed")
  message(FATAL_ERROR "the run failed, left files or did not end")
endif()
set(one "\\[JAVA\\]push WMA_SMS sms://:50000\n\\[JAVA\\]push end\n")
foreach(re
    "install Sms.jad: ok s[0-9]+_ [^\n]*\n${one}"
    "install Same.jad: reason 50 status 911 \\(sms://:50000, example.sms.SMSReceive, \\+4477\\*\\)"
    "install Foreign.jad: reason 50 status 911 \\(sms://:50002, example.sms.SMSSender, \\*\\)"
    "install Malformed.jad: reason 50 status 911"
    "install Injected.jad: reason 50 status 911"
    "install WMADemo.jad: reason 58 status 910[^\n]*\n${one}"
    "removed WMA_SMS\n\\[JAVA\\]push end\n"
    "install Same.jad: ok s[0-9]+_ [^\n]*\n\\[JAVA\\]push WMA_Same sms://:50000\n\\[JAVA\\]push end\n")
  if(NOT out MATCHES "${re}")
    message(FATAL_ERROR "no match for ${re}")
  endif()
endforeach()
file(READ "${root}/Windows/appdb/pushlist.txt" list)
if(NOT list MATCHES "^Psms://:50000,\\+4477\\*,example.sms.SMSReceive,s[0-9]+_,0000\n$")
  message(FATAL_ERROR "pushlist.txt holds:\n${list}")
endif()
