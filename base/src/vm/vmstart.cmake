# The VM start and the classes: the class registry and the console line (portable, tested on
# every build), and the start sequence with its natives and ARM code (device build only).

add_library(zelk_vmclasses STATIC
  ${CMAKE_CURRENT_LIST_DIR}/classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
target_include_directories(zelk_vmclasses PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelk_vmclasses PUBLIC zelk_vm zelk_rtcore)

add_library(zelk_vm_startimage STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/startimage.cpp)
target_link_libraries(zelk_vm_startimage PUBLIC zelk_vm_testimage)

zelk_gtest(vm_classes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/classes_test.cpp
  LIBS zelk_vmclasses zelk_vm_startimage)
zelk_gtest(vm_console_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/console_test.cpp
  LIBS zelk_vmclasses)

if(ZELK_ARM)
  add_library(zelk_vmstart STATIC
    ${CMAKE_CURRENT_LIST_DIR}/vmstart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/faulttraps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/finalizers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heapreport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vmnatives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vmstart_arm.S)
  target_include_directories(zelk_vmstart PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zelk_vmstart PUBLIC zelk_vmclasses zelk_rt)
  # Hand-written initialisers and start methods with their natives, for the start's tests.
  add_library(zelk_vmstart_world STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/vmstart_world.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/vmstart_fixtures.S)
  target_include_directories(zelk_vmstart_world PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(zelk_vmstart_world PUBLIC zelk_vmstart zelk_vm_startimage)
  zelk_gtest(rt_vmstart_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vmstart_test.cpp
    LIBS zelk_vmstart_world ARM_ONLY)
endif()
if(ZELK_ARM)
  zelk_gtest(rt_vmnatives_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vmnatives_test.cpp
    LIBS zelk_vmstart_world zelk_vmnatives_lang ARM_ONLY)
endif()
zelk_fuzzer(vm_classname_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/classname_fuzzer.cpp
  LIBS zelk_vmclasses zelk_vm_startimage)

# The start over the library's class image (made by the host build): the image's trap
# stand-ins for runtime symbols are weakened, so that the runtime's own natives take over.
if(ZELK_ARM AND DEFINED ZELK_HOST_BINARY_DIR AND EXISTS ${ZELK_HOST_BINARY_DIR}/java/image/classimage.S)
  set(image ${ZELK_HOST_BINARY_DIR}/java/image)
  set(weak ${CMAKE_CURRENT_BINARY_DIR}/classimage_unbound_weak.o)
  add_custom_command(OUTPUT ${weak}
    COMMAND ${CMAKE_C_COMPILER} -c ${image}/classimage_unbound.S -o ${weak}.tmp.o
    COMMAND ${CMAKE_OBJCOPY} --weaken ${weak}.tmp.o ${weak}
    DEPENDS ${image}/classimage_unbound.S
    COMMENT "weak stand-ins for the class image's runtime symbols")
  set_source_files_properties(${weak} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  zelk_gtest(rt_vmstart_image_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vmstart_image_test.cpp ${image}/classimage.S ${weak}
    LIBS zelk_vmstart_world ARM_ONLY)
  target_include_directories(rt_vmstart_image_test PRIVATE ${image})
endif()
