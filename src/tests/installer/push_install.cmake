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
include(${CMAKE_CURRENT_LIST_DIR}/wma_suites.cmake)

wma_suite(Sms "WMA_SMS" "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, *")
wma_suite(Same "WMA_Same" "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, +4477*")
wma_suite(Foreign "WMA_Foreign" "MIDlet-Push-1: sms://:50001, example.sms.SMSReceive, *"
  "MIDlet-Push-2: sms://:50002, example.sms.SMSSender, *")
wma_suite(Malformed "WMA_Malformed" "MIDlet-Push-1: sms://:50003, example.sms.SMSReceive")
wma_suite(Injected "WMA_Injected" "MIDlet-Push-1: sms://:50004, example.sms.SMSReceive, 1,x")

execute_process(COMMAND ${EMULATOR} ${ZELK} ${start} force:/suites/Sms.jad push force:/suites/Same.jad
  force:/suites/Foreign.jad force:/suites/Malformed.jad force:/suites/Injected.jad force:/suites/WMADemo.jad push
  "remove:WMA_SMS" push force:/suites/Same.jad push
  WORKING_DIRECTORY "${WORK}/cwd" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 400)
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
