# The natives of the class library over the runtime core (device build only).
if(ZELK_ARM)
  add_library(zelk_vmnatives_lang STATIC ${CMAKE_CURRENT_LIST_DIR}/vmnatives_lang.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vmnatives_events.cpp)
  target_include_directories(zelk_vmnatives_lang PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  # The event-word natives register the main queue with the native event paths.
  target_link_libraries(zelk_vmnatives_lang PUBLIC zelk_vmstart zelk_bridge)
  # The file natives over the file-system port: only the image refers to them, so
  # executables link them whole.
  add_library(zelk_vmnatives_file STATIC ${CMAKE_CURRENT_LIST_DIR}/vmnatives_file.cpp)
  target_link_libraries(zelk_vmnatives_file PUBLIC zelk_vmstart zelk_port_api zelk_file)
  # The compiler's door: only the image refers to these, so executables link them whole.
  # Its code-heap native binds straight to the bridge's instruction-cache flush.
  add_library(zelk_vmnatives_vm STATIC ${CMAKE_CURRENT_LIST_DIR}/vmnatives_vm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vmnatives_codeimage.cpp)
  # Code image files are sealed with SHA-256 from libcrypto, which needs the compiler's
  # atomics library on ARMv5 (no 64-bit atomic instructions).
  target_link_libraries(zelk_vmnatives_vm PUBLIC zelk_vmstart zelk_bridge zelk::ssl atomic)
  # The runtime entries by number come from the image builder's generated header.
  if(DEFINED ZELK_HOST_BINARY_DIR AND EXISTS ${ZELK_HOST_BINARY_DIR}/java/image/classimage_layout.h)
    target_sources(zelk_vmnatives_vm PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vmnatives_entries.cpp)
    target_include_directories(zelk_vmnatives_vm PRIVATE ${ZELK_HOST_BINARY_DIR}/java/image)
  endif()
endif()

# Their tests over the library's class image (made by the host build), with the image's
# weakened stand-ins for runtime symbols (made by vmstart.cmake in this directory).
if(ZELK_ARM AND DEFINED ZELK_HOST_BINARY_DIR AND EXISTS ${ZELK_HOST_BINARY_DIR}/java/image/classimage.S)
  zelk_gtest(rt_vmnatives_lang_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vmnatives_lang_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/vmnatives_lang_fixtures.S
            ${ZELK_HOST_BINARY_DIR}/java/image/classimage.S
            ${CMAKE_CURRENT_BINARY_DIR}/classimage_unbound_weak.o
    LIBS zelk_vmnatives_lang zelk_vmstart_world ARM_ONLY)
  target_link_libraries(rt_vmnatives_lang_test PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zelk_vmnatives_vm>")
endif()

# The start's test over the library image runs the image's static initialisers, which call
# these natives: the library goes in whole, since the image's weak stand-ins would otherwise
# satisfy every reference to them.
if(TARGET rt_vmstart_image_test)
  target_link_libraries(rt_vmstart_image_test PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zelk_vmnatives_lang>")
endif()
