# The ZIP fixtures of the in-VM suite (ZipTest): a real suite JAR and what the host's unzip
# extracts from it (an image, the manifest, a large class file, the entry list), embedded in
# the test executable, which hands them to Java through test natives. The suite JAR is only
# read. Sets zip_fixture_sources (empty when the suites are not beside the tree).
set(zip_fixture_sources)
set(zip_suite ${ZELK_SHARED_DIR}/suites/wtk/Games.jar)
find_program(ZELK_UNZIP unzip)
if(EXISTS ${zip_suite} AND ZELK_UNZIP)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/zipfixtures)
  set(asm ${out}/zip_fixtures.S)
  add_custom_command(OUTPUT ${asm}
    COMMAND ${CMAKE_COMMAND} -DJAR=${zip_suite} -DUNZIP=${ZELK_UNZIP} -DOUT=${asm} -DDIR=${out}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/zip/zip_fixtures_asm.cmake
    DEPENDS ${zip_suite} ${CMAKE_CURRENT_SOURCE_DIR}/tests/zip/zip_fixtures_asm.cmake
    COMMENT "ZIP fixtures of the in-VM suite")
  set(zip_fixture_sources ${asm})
endif()
