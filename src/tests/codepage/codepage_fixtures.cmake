# The code-page fixtures of the in-VM suite (CodePageTest): the converter expectations made
# by the codepage folder's build, and the installer's JAD fixtures with the text the host's
# codecs decode them to. Sets codepage_fixture_sources (empty when the suites are not beside
# the tree).
set(codepage_fixture_sources)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(codepage_jad_dir ${ZELK_SHARED_DIR}/suites/installer/encodings)
if(EXISTS ${codepage_jad_dir} AND DEFINED ZELK_CODEPAGE_EXPECT)
  set(jads ${CMAKE_CURRENT_BINARY_DIR}/codepage_jads.bin)
  file(GLOB jad_files ${codepage_jad_dir}/*.jad)
  add_custom_command(OUTPUT ${jads}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/base/src/codepage/tests/gen_codepage_expect.py
      fixtures ${jads} ${codepage_jad_dir}
    DEPENDS ${CMAKE_SOURCE_DIR}/base/src/codepage/tests/gen_codepage_expect.py ${jad_files}
    COMMENT "JAD fixtures with their host text")
  set(asm ${CMAKE_CURRENT_SOURCE_DIR}/tests/codepage/codepage_fixtures.S)
  set_source_files_properties(${asm} PROPERTIES
    COMPILE_DEFINITIONS "ZELK_CODEPAGE_EXPECT_FILE=\"${ZELK_CODEPAGE_EXPECT}\";ZELK_CODEPAGE_JADS_FILE=\"${jads}\""
    OBJECT_DEPENDS "${ZELK_CODEPAGE_EXPECT};${jads}")
  set(codepage_fixture_sources ${asm})
endif()
