# The natives of the class library over the runtime core (device build only).
if(ZELK_ARM)
  add_library(zelk_vmnatives_lang STATIC ${CMAKE_CURRENT_LIST_DIR}/vmnatives_lang.cpp)
  target_include_directories(zelk_vmnatives_lang PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zelk_vmnatives_lang PUBLIC zelk_vmstart)
endif()
