# The Java pipeline (host build only).
#   zelk_java: every source under classes/ compiled by ecj at the CLDC level against
#              classes/ itself, then preverified by ProGuard -> ${ZELK_JAVA_DIR}/classes.jar
#              (the unverified classes stay in ${ZELK_JAVA_DIR}/classes-raw for suites
#              compiled against the library).
#   zelk_java_suite(NAME DIR [DEEP] [RESOURCES file name ...])
#              a test suite built the same way against the library, with each file packed
#              as the resource of that name; DEEP for methods of hundreds of branches in a
#              row, which ProGuard's preverifier follows one level deeper on its stack each.
#   zelk_host_java(NAME SOURCES dirs... [TESTS dirs...] [CLASSPATH jars...])
#              a host tool for OpenJDK 17; with TESTS, JUnit 5 tests run by CTest.

find_program(ZELK_ECJ ecj REQUIRED)
find_program(ZELK_PROGUARD proguard REQUIRED)
# ProGuard's own jar, for suites it must preverify with a larger stack than its script gives.
find_file(ZELK_PROGUARD_JAR proguard.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
set(ZELK_JUNIT_CONSOLE /usr/share/java/junit-platform-console-standalone.jar)
set(ZELK_JAVA_DIR ${CMAKE_BINARY_DIR}/java)
set(ZELK_ECJ_FLAGS -source 1.3 -target 1.3 -inlineJSR -nowarn -encoding UTF-8)

# Preverifies IN_DIR into OUT_JAR with LIBS as library jars (if any).
function(zelk_preverify_config conf in_dir out_jar libs)
  set(text "-injars ${in_dir}\n-outjars ${out_jar}\n")
  foreach(l ${libs})
    string(APPEND text "-libraryjars ${l}\n")
  endforeach()
  # Test suites reach package-private members of library classes of their own package.
  string(APPEND text "-microedition\n-dontshrink\n-dontoptimize\n-dontobfuscate\n-dontnote\n-keepattributes *\n-dontskipnonpubliclibraryclassmembers\n")
  file(WRITE ${conf} "${text}")
endfunction()

file(GLOB_RECURSE ZELK_CLASS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/classes/*.java)
# The build's security settings become a class of the library (cmake/SecurityBuild.java.in).
if(ZELK_TEST_FACILITIES)
  set(ZELK_TEST_FACILITIES_JAVA true)
else()
  set(ZELK_TEST_FACILITIES_JAVA false)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/SecurityBuild.java.in
  ${ZELK_JAVA_DIR}/generated/com/zelk/ams/SecurityBuild.java @ONLY)
list(APPEND ZELK_CLASS_SOURCES ${ZELK_JAVA_DIR}/generated/com/zelk/ams/SecurityBuild.java)
# The application manager's small images, drawn by a script of ours into a class of the library.
find_program(ZELK_IMAGES_PYTHON python3 REQUIRED)
set(ZELK_AMS_IMAGES_JAVA ${ZELK_JAVA_DIR}/generated/com/zelk/ams/ManagerImageData.java)
add_custom_command(
  OUTPUT ${ZELK_AMS_IMAGES_JAVA}
  COMMAND ${ZELK_IMAGES_PYTHON} ${CMAKE_SOURCE_DIR}/tools/amsimages/make_ams_images.py ${ZELK_AMS_IMAGES_JAVA}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/amsimages/make_ams_images.py
  COMMENT "Drawing the application manager's images"
  VERBATIM)
list(APPEND ZELK_CLASS_SOURCES ${ZELK_AMS_IMAGES_JAVA})
# The native UI's event opcodes for its decoder, from the table the form UI's posters use too.
set(ZELK_UI_EVENT_CODES_JAVA ${ZELK_JAVA_DIR}/generated/com/zelk/midp/lcdui/UiEventCodes.java)
zelk_table_java(${CMAKE_SOURCE_DIR}/src/nativeui/ui_events.tbl ${ZELK_UI_EVENT_CODES_JAVA} com.zelk.midp.lcdui
  UiEventCodes "The opcodes of native UI events, as NativeEventDecoder reads them" UNIQUE_VALUES)
list(APPEND ZELK_CLASS_SOURCES ${ZELK_UI_EVENT_CODES_JAVA})
# The event words' format for the library's encoders and decoders, from the table the native
# encoders use too.
set(ZELK_EVENT_WORD_FORMAT_JAVA ${ZELK_JAVA_DIR}/generated/com/zelk/system/EventWordFormat.java)
zelk_table_java(${CMAKE_SOURCE_DIR}/base/src/bridge/event_words.tbl ${ZELK_EVENT_WORD_FORMAT_JAVA} com.zelk.system
  EventWordFormat "The format of the event words of the main Java event queue")
list(APPEND ZELK_CLASS_SOURCES ${ZELK_EVENT_WORD_FORMAT_JAVA})
set(raw ${ZELK_JAVA_DIR}/classes-raw)
set(ZELK_CLASSES_JAR ${ZELK_JAVA_DIR}/classes.jar)
zelk_preverify_config(${ZELK_JAVA_DIR}/classes.pro ${raw} ${ZELK_CLASSES_JAR} "")
add_custom_command(
  OUTPUT ${ZELK_CLASSES_JAR}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${raw} ${ZELK_CLASSES_JAR}
  COMMAND ${ZELK_ECJ} ${ZELK_ECJ_FLAGS} -bootclasspath ${CMAKE_SOURCE_DIR}/classes -d ${raw} ${ZELK_CLASS_SOURCES}
  COMMAND ${ZELK_PROGUARD} @${ZELK_JAVA_DIR}/classes.pro
  DEPENDS ${ZELK_CLASS_SOURCES}
  COMMENT "Compiling and preverifying the class library"
  VERBATIM)
add_custom_target(zelk_java ALL DEPENDS ${ZELK_CLASSES_JAR})

# zelk_java_suite(name dir [RESOURCES file name ...]): the suite of every source under dir,
# plus each file as the JAR resource of the name after it (ProGuard copies what is not a class
# file).
function(zelk_java_suite name dir)
  cmake_parse_arguments(ARG "DEEP" "" "RESOURCES" ${ARGN})
  set(proguard ${ZELK_PROGUARD})
  if(ARG_DEEP)
    set(proguard ${Java_JAVA_EXECUTABLE} -Xss64m -jar ${ZELK_PROGUARD_JAR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.java)
  set(out ${ZELK_JAVA_DIR}/suites/${name})
  set(copies)
  set(resource_files)
  list(LENGTH ARG_RESOURCES n)
  if(n GREATER 0)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET ARG_RESOURCES ${i} file)
      list(GET ARG_RESOURCES ${j} rname)
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${file} ${out}-raw/${rname})
      list(APPEND resource_files ${file})
    endforeach()
  endif()
  zelk_preverify_config(${out}.pro ${out}-raw ${out}.jar ${ZELK_CLASSES_JAR})
  add_custom_command(
    OUTPUT ${out}.jar
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}-raw ${out}.jar
    COMMAND ${ZELK_ECJ} ${ZELK_ECJ_FLAGS} -bootclasspath ${raw} -d ${out}-raw ${srcs}
    ${copies}
    COMMAND ${proguard} @${out}.pro
    DEPENDS ${srcs} ${ZELK_CLASSES_JAR} ${resource_files}
    COMMENT "Compiling and preverifying suite ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out}.jar)
  set(${name}_JAR ${out}.jar PARENT_SCOPE)
endfunction()

function(zelk_host_java name)
  cmake_parse_arguments(ARG "" "" "SOURCES;TESTS;CLASSPATH;DEPENDS;TEST_PROPERTIES;TEST_SHARDS" ${ARGN})
  set(out ${ZELK_JAVA_DIR}/host/${name})
  set(srcs)
  foreach(d ${ARG_SOURCES})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.java)
    list(APPEND srcs ${s})
  endforeach()
  string(REPLACE ";" ":" cp "${ARG_CLASSPATH}")
  # Never empty: an empty -cp value would swallow the first source file.
  set(javac_cp "${out}-classes")
  if(cp)
    string(APPEND javac_cp ":${cp}")
  endif()
  add_custom_command(
    OUTPUT ${out}.jar
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}-classes
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}-classes
    COMMAND "$<IF:$<BOOL:${srcs}>,${Java_JAVAC_EXECUTABLE};--release;17;-encoding;UTF-8;-nowarn;-d;${out}-classes;-cp;${javac_cp};${srcs},true>"
    COMMAND ${Java_JAR_EXECUTABLE} cf ${out}.jar -C ${out}-classes .
    DEPENDS ${srcs} ${ARG_DEPENDS}
    COMMENT "Compiling host tool ${name}"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out}.jar)
  set(${name}_JAR ${out}.jar PARENT_SCOPE)
  set(tsrcs)
  foreach(d ${ARG_TESTS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.java)
    list(APPEND tsrcs ${s})
  endforeach()
  if(tsrcs)
    set(tcp ${out}.jar ${ARG_CLASSPATH} ${ZELK_JUNIT_CONSOLE})
    string(REPLACE ";" ":" tcp "${tcp}")
    add_custom_command(
      OUTPUT ${out}-tests.jar
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}-test-classes
      COMMAND ${Java_JAVAC_EXECUTABLE} --release 17 -encoding UTF-8 -nowarn -d ${out}-test-classes -cp "${tcp}" ${tsrcs}
      COMMAND ${Java_JAR_EXECUTABLE} cf ${out}-tests.jar -C ${out}-test-classes .
      DEPENDS ${tsrcs} ${out}.jar
      COMMENT "Compiling tests of ${name}"
      VERBATIM)
    add_custom_target(${name}_tests ALL DEPENDS ${out}-tests.jar)
    # TEST_SHARDS: letter ranges ("A-D" ...) that together cover the first letters of the test
    # classes' names; each range runs as a test of its own (host.<name>.junit.<range>), so a
    # long suite of tests spreads over the test run's jobs. Without them one test runs them all.
    set(shards ${ARG_TEST_SHARDS})
    if(NOT shards)
      set(shards ALL)
    endif()
    foreach(range ${shards})
      set(select)
      set(test_name host.${name}.junit)
      if(NOT range STREQUAL "ALL")
        set(select --include-classname "^(.+[.$])?[${range}][^.$]*Tests?$")
        string(TOLOWER "${test_name}.${range}" test_name)
      endif()
      add_test(NAME ${test_name}
        COMMAND ${Java_JAVA_EXECUTABLE} -jar ${ZELK_JUNIT_CONSOLE}
          -cp "${out}-tests.jar:${tcp}" --scan-classpath ${out}-tests.jar ${select}
          --fail-if-no-tests --disable-banner --details=summary --details-theme=ascii)
      set_tests_properties(${test_name} PROPERTIES TIMEOUT 900 LABELS "host;java"
        ENVIRONMENT "ZELK_CLASSES_JAR=${ZELK_CLASSES_JAR};ZELK_JAVA_DIR=${ZELK_JAVA_DIR};ZELK_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZELK_SHARED_DIR=${ZELK_SHARED_DIR}"
        ${ARG_TEST_PROPERTIES})
    endforeach()
  endif()
endfunction()

foreach(dir tools/imagebuilder tests/java)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endforeach()
