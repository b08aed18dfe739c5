# The installer end to end under the emulator, headless, with real suites copied to the data
# root. Run 1: every JAD of the wtk folder installed silently (WMADemo refused for the
# permissions it requires), a JAR-only install, Games installed again (warning 39, then
# silently as an update that keeps its record stores), and the refusals of the installer
# fixtures, each leaving no file behind. Run 2, on a fresh data root with a PKI made here: a
# signed suite lands in the domain "dommap.utf" maps its root to; a changed JAR, a signer
# under an unknown root and copied signature attributes in a JAR-only install are refused or
# stay unsigned; an unsigned JAD cannot replace the signed suite. Runs 3 (installs that compile)
# and 4 (a compile cancelled) are told where they run.
#   -DZELK=<executable> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites>
#   -DPKI=<make_pki.py> -DPYTHON=<python3>
set(start -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstallerMain)
set(ENV{HOME} "${WORK}/home")
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_KILL_AT_FILE_CHANGE})
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")

# Runs the executable with the data root root${n}; output in ${var}.
function(run var n)
  set(ENV{ZELK_DATA_ROOT} "${WORK}/root${n}")
  execute_process(COMMAND ${EMULATOR} ${ZELK} ${start} ${ARGN}
    WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 400)
  message(STATUS "run ${n} -> ${rc}\n${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${n}: exit code ${rc}")
  endif()
  set(${var} "${out}${err}" PARENT_SCOPE)
endfunction()

# Fails unless every regex of ARGN matches text (named what).
function(expect text what)
  foreach(re ${ARGN})
    if(NOT text MATCHES "${re}")
      message(FATAL_ERROR "${what}: no match for ${re}")
    endif()
  endforeach()
  if(text MATCHES "LEFTOVER|installer run failed|install [^:]*: failed" OR NOT text MATCHES "installer run done")
    message(FATAL_ERROR "${what}: a leftover file, a failure or no end")
  endif()
endfunction()

# Run 1.
set(root "${WORK}/root1")
file(MAKE_DIRECTORY "${root}/suites")
file(COPY "${SUITES}/wtk" "${SUITES}/installer/installerengine" "${SUITES}/installer/jadjarmatcher"
  "${SUITES}/installer/misc" "${SUITES}/installer/encodings" DESTINATION "${root}/suites")
set(args)
foreach(s Audiodemo FPDemo Games PDAPDemo Photoalbum UIDemo WMADemo)
  list(APPEND args force:/suites/wtk/${s}.jad)
endforeach()
list(APPEND args force:/suites/misc/SimpleRMS8.jar install:/suites/wtk/Games.jad
  "put:SunSamples - Games:scores:high 42" force:/suites/wtk/Games.jad "stores:SunSamples - Games")
run(first 1 ${args})
# The executable takes a bounded number of arguments: the rest in a second run on the same root.
file(COPY "${SUITES}/wtk/FPDemo.jad" DESTINATION "${root}/suites/nojar")
run(second 1 force:/suites/installerengine/HelloWorld.jad force:/suites/jadjarmatcher/HelloWorld1_no_match.jad
  force:/suites/installerengine/HelloWorld_NoName.jad force:/suites/installerengine/HelloWorld_no_jar.jad
  force:/suites/nojar/FPDemo.jad
  force:/suites/installerengine/helloworldmm_invalid.jar force:/suites/jadjarmatcher/HelloWorld2.jad
  parse:/suites/encodings/ceac00.jad:US-ASCII parse:/suites/encodings/ceis00.jad:ISO-8859-1
  parse:/suites/encodings/utf8bom.jad:UTF-8 parse:/suites/misc/TestMidlet.jad:UTF-8 parse:/suites/misc/Empty.jad:UTF-8
  parse:/suites/misc/TestMidlet2.jad:UTF-8 parse:/suites/misc/TestMidlet3.jad:UTF-8 parse:/suites/misc/EmptyLines.jad:UTF-8
  list)
set(out "${first}${second}")
set(ok ": ok s[0-9]+_ tckma ")
expect("${out}" "run 1"
  "install Audiodemo.jad${ok}" "install FPDemo.jad${ok}Calculator=calculator.CalculatorMIDlet\n"
  "install Games.jad${ok}TilePuzzle=example.tilepuzzle.TilePuzzle,WormGame=example.wormgame.WormMain,PushPuzzle=example.pushpuzzle.PushPuzzle\n"
  "install PDAPDemo.jad${ok}" "install Photoalbum.jad${ok}" "install UIDemo.jad${ok}"
  "install WMADemo.jad: reason 58 status 910 \\(javax.microedition.io.Connector.cbs\\)"
  "install SimpleRMS8.jar${ok}SimpleRMS=SimpleRMS\n"
  "install Games.jad: warning 39\n.*install Games.jad${ok}"
  "store SunSamples - Games/scores: high 42\n"
  "install HelloWorld.jad: reason 56 status 909"
  "install HelloWorld1_no_match.jad: reason 27 status 905"
  "install HelloWorld_NoName.jad: reason 13 status 906"
  "install HelloWorld_no_jar.jad: reason 58 status 910 \\(javax.microedition.io.PushRegistryPermission\\)"
  "install FPDemo.jad: reason 77 "
  "install helloworldmm_invalid.jar: reason 36 "
  "install HelloWorld2.jad${ok}"
  "parse ceac00.jad: MIDlet-Name=ASCII\n" "parse ceis00.jad: MIDlet-Name=\\\\u00f7\\\\u00f9\\\\u00f8\n"
  "parse utf8bom.jad: MIDlet-Name=\\\\u0131\\\\u015f\\\\u00ff\n" "parse TestMidlet.jad: reason 28\n"
  "parse Empty.jad: reason 13\n" "parse TestMidlet2.jad: reason 28\n" "parse TestMidlet3.jad: reason 28\n"
  "parse EmptyLines.jad: reason 28\n"
  "suite s[0-9]+_ SunSamples - Games 2.0 tckma signer=null jar=true\n")
string(REGEX MATCHALL "\\[JAVA\\]suite s[0-9]+_" listed "${out}")
list(LENGTH listed n)
if(NOT n EQUAL 8)
  message(FATAL_ERROR "run 1: ${n} suites listed, expected 8")
endif()

# Run 2: the PKI.
set(root "${WORK}/root2")
execute_process(COMMAND ${PYTHON} ${PKI} ${SUITES}/wtk/FPDemo.jad ${SUITES}/wtk/FPDemo.jar ${root}/pki
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the PKI could not be made: ${err}")
endif()
file(COPY "${root}/pki/root.cer" DESTINATION "${root}/Windows/certs/DEVICE")
file(COPY "${SUITES}/wtk/FPDemo.jad" "${SUITES}/wtk/FPDemo.jar" DESTINATION "${root}/wtk")
run(out 2 map:/Windows/certs/DEVICE/root.cer:operator roots force:/pki/Changed.jad force:/pki/Stranger.jad force:/pki/Copied.jar
  list force:/pki/Signed.jad force:/wtk/FPDemo.jad list)
expect("${out}" "run 2"
  "signing root CN=root,O=Zelk Test,C=FI operator " "tls root CN=root,O=Zelk Test,C=FI trusted "
  "install Changed.jad: reason 9 status 909"
  "install Stranger.jad: reason 56 status 909"
  "install Copied.jar${ok}"
  "suite s[0-9]+_ FPDemo 1.0 tckma signer=null jar=true\n"
  "install Signed.jad: ok s[0-9]+_ operator "
  "install FPDemo.jad: reason 59 status 910"
  "suite s[0-9]+_ FPDemo 1.0 operator signer=CN=signer,O=Zelk Signer,C=FI jar=true\n")

# Run 3: installs that compile. A suite whose one class file (its MIDlet's) is not a class
# file is refused by the compiler (61) leaving nothing behind; Games gets its code image, and
# an update replaces it.
set(root "${WORK}/root3")
file(MAKE_DIRECTORY "${root}/suites")
file(COPY "${SUITES}/wtk/Games.jad" "${SUITES}/wtk/Games.jar" DESTINATION "${root}/suites")
execute_process(COMMAND ${PYTHON} -c "
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\\nMIDlet-Name: Broken\\nMIDlet-Vendor: Zelk\\n'
           'MIDlet-Version: 1.0\\nMIDlet-1: Broken,,zelk.Broken\\nMicroEdition-Profile: MIDP-2.0\\n'
           'MicroEdition-Configuration: CLDC-1.1\\n')
z.writestr('zelk/Broken.class', 'not a class file')
z.close()" "${root}/suites/Broken.jar" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the broken JAR could not be made")
endif()
run(out 3 compiling force:/suites/Broken.jar force:/suites/Games.jad "image:SunSamples - Games"
  force:/suites/Games.jad "image:SunSamples - Games" list)
expect("${out}" "run 3"
  "install Broken.jar: reason 61 "
  "install Games.jad: ok s[0-9]+_ [^\n]*\n\\[JAVA\\]image SunSamples - Games: yes\n[^\n]*install Games.jad: ok s[0-9]+_ [^\n]*\n\\[JAVA\\]image SunSamples - Games: yes\n")
string(REGEX MATCHALL "install Games.jad: ok s[0-9]+_" installs "${out}")
list(GET installs 0 first)
list(GET installs 1 second)
string(REGEX REPLACE ".* " "" first "${first}")
string(REGEX REPLACE ".* " "" second "${second}")
if(EXISTS "${root}/Windows/appdb/${first}.obj" OR NOT EXISTS "${root}/Windows/appdb/${second}.obj")
  message(FATAL_ERROR "run 3: the update did not replace the code image (${first}, ${second})")
endif()

# Run 4: a Cancel during the compile, as the compile form's Cancel gives it, at Games' first
# progress report, among its 16 definitions, at the last, at the first of the later steps, in
# their midst, at the last step and at the closing report: the compile stops before its next
# class (no step reported after the cancel), and the install ends as every cancel does, with
# "902 User Cancelled", no suite and no file left behind. Then Games installs as before.
set(root "${WORK}/root4")
file(MAKE_DIRECTORY "${root}/suites")
file(COPY "${SUITES}/wtk/Games.jad" "${SUITES}/wtk/Games.jar" DESTINATION "${root}/suites")
set(points 1 8 16 17 40 60 80 81)
set(args compiling)
set(cancelled)
foreach(n ${points})
  list(APPEND args cancel:${n}:/suites/Games.jad)
  list(APPEND cancelled "cancel ${n} Games.jad: stopped, status 902, 0 steps after the cancel\n")
endforeach()
run(out 4 ${args} list force:/suites/Games.jad "image:SunSamples - Games")
expect("${out}" "run 4" ${cancelled} "install Games.jad: ok s[0-9]+_ [^\n]*\n\\[JAVA\\]image SunSamples - Games: yes\n")
string(FIND "${out}" "install Games.jad: ok" installed_at)
string(SUBSTRING "${out}" 0 ${installed_at} cancels)
if(cancels MATCHES "\\[JAVA\\]suite s[0-9]+_")
  message(FATAL_ERROR "run 4: a cancelled install left a suite")
endif()
