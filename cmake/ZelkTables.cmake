# Tables of numbers that C++ and Java share, kept in one file each and turned into the
# constants of both sides when the build is configured (again whenever a table changes).
#
# A table line: a value (decimal or 0x hex), the Java name, and optionally the C++ name when
# it differs from the Java one ("-" where that side has no such constant). '#' opens a comment
# line.
#   zelk_table_cpp(TABLE OUT_HEADER ROLE [NAMESPACE ns] [UNIQUE_VALUES])
#       constexpr int32_t constants under their C++ names (in namespace ns when given);
#   zelk_table_java(TABLE OUT_JAVA PACKAGE CLASS ROLE [UNIQUE_VALUES])
#       a Java interface of int constants under their Java names.
# ROLE is the one-line description the generated file opens with. Names are unique on each
# side; with UNIQUE_VALUES (a table of codes) so are the values.

# zelk_read_table(TABLE VAR UNIQUE): the table's rows as "value|java name|C++ name"; a
# malformed line, a name given twice or (with UNIQUE true) a value given twice on one side
# fails the configuration.
function(zelk_read_table table var unique)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines)
  set(rows)
  set(number 0)
  set(seen_java)
  set(seen_cpp)
  foreach(line ${lines})
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(LENGTH words count)
    if(NOT count EQUAL 2 AND NOT count EQUAL 3)
      message(FATAL_ERROR "${table}:${number}: expected 'value java-name [c++-name]'")
    endif()
    list(GET words 0 value)
    list(GET words 1 java)
    set(cpp ${java})
    if(count EQUAL 3)
      list(GET words 2 cpp)
    endif()
    if(NOT value MATCHES "^(0x[0-9A-Fa-f]+|-?[0-9]+)$")
      message(FATAL_ERROR "${table}:${number}: '${value}' is no number")
    endif()
    math(EXPR value "${value}")
    foreach(side java cpp)
      set(name ${${side}})
      if(name STREQUAL "-")
        continue()
      endif()
      if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "${table}:${number}: '${name}' is no identifier")
      endif()
      if("${name}" IN_LIST seen_${side} OR (unique AND "=${value}" IN_LIST seen_${side}))
        message(FATAL_ERROR "${table}:${number}: ${name} = ${value}: the name or the value is in the table already")
      endif()
      list(APPEND seen_${side} ${name} "=${value}")
    endforeach()
    list(APPEND rows "${value}|${java}|${cpp}")
  endforeach()
  set(${var} ${rows} PARENT_SCOPE)
endfunction()

# zelk_write_generated(OUT TEXT): writes TEXT to OUT only when it changed, so that what
# includes it is not rebuilt for nothing.
function(zelk_write_generated out text)
  file(WRITE ${out}.new "${text}")
  configure_file(${out}.new ${out} COPYONLY)
  file(REMOVE ${out}.new)
endfunction()

# zelk_table_lines(ROWS COLUMN LINE VAR): LINE once for each row with a name in COLUMN (1 the
# Java name, 2 the C++ name), its @NAME@ and @VALUE@ filled in.
function(zelk_table_lines rows column line var)
  set(text "")
  foreach(row ${rows})
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 VALUE)
    list(GET row ${column} NAME)
    if(NOT NAME STREQUAL "-")
      string(CONFIGURE "${line}" filled @ONLY)
      string(APPEND text "${filled}")
    endif()
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(zelk_table_cpp table out role)
  cmake_parse_arguments(ARG "UNIQUE_VALUES" "NAMESPACE" "" ${ARGN})
  zelk_read_table(${table} rows "${ARG_UNIQUE_VALUES}")
  file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${table})
  set(text "// ${role}: generated from ${source} when the build is configured. Do not edit.\n")
  string(APPEND text "#pragma once\n\n#include <cstdint>\n\n")
  if(ARG_NAMESPACE)
    string(APPEND text "namespace ${ARG_NAMESPACE} {\n\n")
  endif()
  zelk_table_lines("${rows}" 2 "constexpr int32_t @NAME@ = @VALUE@;\n" constants)
  string(APPEND text "${constants}")
  if(ARG_NAMESPACE)
    string(APPEND text "\n}  // namespace ${ARG_NAMESPACE}\n")
  endif()
  zelk_write_generated(${out} "${text}")
endfunction()

function(zelk_table_java table out package class role)
  cmake_parse_arguments(ARG "UNIQUE_VALUES" "" "" ${ARGN})
  zelk_read_table(${table} rows "${ARG_UNIQUE_VALUES}")
  file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${table})
  set(text "/*\n * ${role}: generated from ${source} when the build is configured. Do not edit.\n */\n")
  string(APPEND text "package ${package};\n\npublic interface ${class} {\n")
  zelk_table_lines("${rows}" 1 "    int @NAME@ = @VALUE@;\n" constants)
  string(APPEND text "${constants}}\n")
  zelk_write_generated(${out} "${text}")
endfunction()
