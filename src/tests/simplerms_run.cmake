# A real suite that keeps a typed value in a record store: SimpleRMS8.jar installed from its
# JAR alone, then run headless twice as the application manager runs an installed suite. The
# first run shows 0, takes "42" typed into its TextField through the input script and stores
# it with its Store command on the left soft key, which the application reads in its
# commandAction; the store file then holds the value in the store layout, byte for byte
# (below); the next run shows 42 from the store.
#   -DZELK=<zelk_vmtests> -DEMULATOR=<qemu-arm> -DWORK=<folder> -DSUITES=<shared suites>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cwd")
set(root "${WORK}/root")
set(ENV{ZELK_DATA_ROOT} "${root}")
set(ENV{HOME} "${WORK}/home")
set(ENV{ZELK_SCREEN} headless)
unset(ENV{ZELK_DEBUG_LOG})
unset(ENV{ZELK_INPUT_SCRIPT})
file(MAKE_DIRECTORY "${root}/suites")
file(COPY "${SUITES}/installer/misc/SimpleRMS8.jar" DESTINATION "${root}/suites")

# step(<name> <expect regex> <arguments>...)
function(step name expect)
  execute_process(COMMAND ${EMULATOR} ${ZELK} ${ARGN}
    WORKING_DIRECTORY "${WORK}/cwd"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  message(STATUS "step ${name} -> ${rc}\n${out}${err}")
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${expect}")
    message(FATAL_ERROR "step ${name}: exit code ${rc} or no match for ${expect}")
  endif()
endfunction()

step(install "install SimpleRMS8.jar: ok s[0-9]+_ [^ ]+ SimpleRMS=SimpleRMS\n.*installer run done"
  -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstallerMain force:/suites/SimpleRMS8.jar)
set(run -Dcom.zelk.vm.startClass=com.zelk.vmtests.InstalledMidletRun SimpleRMS "Value:")
step(first "\\[JAVA\\][1-9][0-9]* passed, 0 failed\n" ${run} 0
  "key 4 down 52|key 4 up|key 2 down 50|key 2 up|key f1" 42)

file(GLOB stores "${root}/Windows/appdb/*_d*.db")
list(LENGTH stores n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one store file of the suite, found: ${stores}")
endif()
file(SIZE "${stores}" size)
# 72-byte head, 40-byte store header, one block of 16 + 20000 bytes (no padding needed).
if(NOT size EQUAL 20128)
  message(FATAL_ERROR "store file of ${size} bytes, expected 20128")
endif()
file(READ "${stores}" hex HEX)
# Head: "RMS0", no reservation, the name "TestDB_SimpleRMS" in UTF-16BE padded to 64 bytes.
set(name "")
foreach(ch 54 65 73 74 44 42 5f 53 69 6d 70 6c 65 52 4d 53)
  string(APPEND name "00${ch}")
endforeach()
string(REPEAT "0000" 16 pad)
set(head "524d533000000000${name}${pad}")
# Store header: 1 record, private, version 2 (an add and a set), next id 2, last block at 40,
# no free block, (8 bytes of time), first block at 40, data end 40 + 20016.
set(header1 "000000010000000000000002000000020000002800000000")
set(header2 "0000002800004e58")
# The block: id 1, no block before it, size 20016, length 20000, then 5000 ints of 42.
string(REPEAT "0000002a" 5000 data)
set(block "000000010000000000004e3000004e20")
string(SUBSTRING "${hex}" 0 144 got_head)
string(SUBSTRING "${hex}" 144 48 got_header1)
string(SUBSTRING "${hex}" 208 16 got_header2)
string(SUBSTRING "${hex}" 224 32 got_block)
string(SUBSTRING "${hex}" 256 -1 got_data)
foreach(part head header1 header2 block data)
  if(NOT got_${part} STREQUAL ${part})
    string(SUBSTRING "${got_${part}}" 0 200 shown)
    message(FATAL_ERROR "store file ${part}: ${shown}... differs from the layout")
  endif()
endforeach()
file(GLOB journals "${root}/Windows/appdb/*_j*.db" "${root}/Windows/appdb/*_c*.db")
if(journals)
  message(FATAL_ERROR "a journal or compaction file was left: ${journals}")
endif()

step(next "\\[JAVA\\][1-9][0-9]* passed, 0 failed\n" ${run} 42 - 42)
