# Fails when a folder includes a header of a folder above it. The component folders stand on
# each other in the order given (lowest first): code may include headers of its own folder and
# of the folders below, never of one above, so a port's declarations live on the floor of the
# lowest code that implements or needs them. A folder inside a floor may be a floor of its own,
# below or above its parent: a file stands on the floor whose folder is the longest prefix of
# its path. Run as a script:
#   cmake -DSOURCE_DIR=<tree> "-DFLOORS=os/linux|base/src|..." [-DSTAMP=<file>] -P check_floors.cmake
# An include names a header by the end of its path ("wce/types.h", "zelk_file.h"); it is read
# as the lowest header of the floors whose path ends so (a header of the file's own folder is
# on its own floor, so that reading never flags what the compiler finds beside the file).
# Headers outside the floors (system, libraries, generated files) are not checked. STAMP is
# touched when nothing runs up.

cmake_minimum_required(VERSION 3.25)

set(header_extensions h hpp inc)
set(source_extensions c cc cpp S ${header_extensions})
string(REPLACE "|" ";" floors "${FLOORS}")
if(NOT IS_DIRECTORY "${SOURCE_DIR}" OR NOT floors)
  message(FATAL_ERROR "check_floors: SOURCE_DIR and FLOORS are required")
endif()

# floor_of(PATH VAR): the index of the floor whose folder is the longest prefix of PATH
# (relative to SOURCE_DIR), or -1.
function(floor_of path var)
  set(best -1)
  set(best_length 0)
  set(index 0)
  foreach(floor ${floors})
    string(LENGTH "${floor}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${floor}/" AND length GREATER best_length)
      set(best ${index})
      set(best_length ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${var} ${best} PARENT_SCOPE)
endfunction()

# Every source and header of the floors, each with its floor; headers by their file name.
set(files)
foreach(floor ${floors})
  set(patterns)
  foreach(ext ${source_extensions})
    list(APPEND patterns "${SOURCE_DIR}/${floor}/*.${ext}")
  endforeach()
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" ${patterns})
  list(APPEND files ${found})
endforeach()
list(REMOVE_DUPLICATES files)
foreach(path ${files})
  floor_of("${path}" floor)
  set(floor_${path} ${floor})
  get_filename_component(ext "${path}" LAST_EXT)
  string(SUBSTRING "${ext}" 1 -1 ext)
  if(ext IN_LIST header_extensions)
    get_filename_component(name "${path}" NAME)
    list(APPEND headers_${name} "${path}")
  endif()
endforeach()

# Each include of each file, held against the floors of the headers it can name.
set(upward)
foreach(path ${files})
  set(own ${floor_${path}})
  file(STRINGS "${SOURCE_DIR}/${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
    get_filename_component(name "${included}" NAME)
    if(NOT DEFINED headers_${name})
      continue()
    endif()
    set(lowest -1)
    set(lowest_path "")
    foreach(header ${headers_${name}})
      string(LENGTH "${header}" header_length)
      string(LENGTH "/${included}" tail_length)
      set(matches FALSE)
      if(header STREQUAL included)
        set(matches TRUE)
      elseif(header_length GREATER tail_length)
        math(EXPR start "${header_length} - ${tail_length}")
        string(SUBSTRING "${header}" ${start} -1 tail)
        if(tail STREQUAL "/${included}")
          set(matches TRUE)
        endif()
      endif()
      if(NOT matches)
        continue()
      endif()
      if(lowest EQUAL -1 OR floor_${header} LESS lowest)
        set(lowest ${floor_${header}})
        set(lowest_path "${header}")
      endif()
    endforeach()
    if(lowest GREATER own)
      list(GET floors ${own} own_folder)
      list(GET floors ${lowest} header_folder)
      list(APPEND upward "  ${path} (${own_folder}) includes \"${included}\", a header of ${header_folder}: ${lowest_path}")
    endif()
  endforeach()
endforeach()

if(upward)
  list(LENGTH upward count)
  string(REPLACE ";" "\n" text "${upward}")
  string(REPLACE "|" " < " order "${FLOORS}")
  message(FATAL_ERROR "${count} include(s) run up the component floors (${order}):\n${text}\n"
    "Move the declarations such code needs down to the lowest folder that implements or needs them.")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
