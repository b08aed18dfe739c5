# Imported targets for the libraries the runtime links: zelk::zlib, zelk::jpeg, zelk::png,
# zelk::freetype, zelk::x11, zelk::ssl. On the device they are the static archives of the
# armel sysroot; on the host they are the system's libraries (for host tests and fuzzers).

function(zelk_import name)
  cmake_parse_arguments(ARG "" "" "ARM;HOST" ${ARGN})
  add_library(zelk::${name} INTERFACE IMPORTED GLOBAL)
  if(ZELK_ARM)
    set(libs)
    foreach(a ${ARG_ARM})
      list(APPEND libs "${ZELK_SYSROOT_LIB}/lib${a}.a")
    endforeach()
    set_target_properties(zelk::${name} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${ZELK_SYSROOT_INC}"
      INTERFACE_LINK_LIBRARIES "${libs}")
  else()
    set_target_properties(zelk::${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_HOST}")
  endif()
endfunction()

if(ZELK_ARM)
  set(ZELK_SYSROOT_LIB "${ZELK_SYSROOT}/usr/lib/arm-linux-gnueabi")
  set(ZELK_SYSROOT_INC "${ZELK_SYSROOT}/usr/include;${ZELK_SYSROOT}/usr/include/arm-linux-gnueabi")
  if(NOT EXISTS "${ZELK_SYSROOT_LIB}/libz.a")
    message(FATAL_ERROR "armel sysroot missing in ${ZELK_SYSROOT}: run scripts/setup.sh")
  endif()
endif()

zelk_import(zlib ARM z HOST z)
zelk_import(jpeg ARM jpeg HOST jpeg)
zelk_import(png ARM png16 z HOST png16 z)
zelk_import(freetype ARM freetype png16 brotlidec brotlicommon bz2 z HOST freetype)
zelk_import(x11 ARM Xtst Xext Xi X11 xcb Xau Xdmcp bsd md HOST Xtst Xext X11)
zelk_import(ssl ARM ssl crypto HOST ssl crypto)
if(ZELK_ARM)
  # armel libcrypto's 64-bit atomics come from libatomic.
  set_property(TARGET zelk::ssl APPEND PROPERTY INTERFACE_LINK_LIBRARIES atomic)
endif()
if(NOT ZELK_ARM)
  # freetype's headers live in a subfolder on the host.
  set_property(TARGET zelk::freetype APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES /usr/include/freetype2)
else()
  set_property(TARGET zelk::freetype APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${ZELK_SYSROOT}/usr/include/freetype2")
endif()
