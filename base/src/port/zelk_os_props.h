// The OS port's system properties, as the runtime's natives below the port read and set
// them: a list of key = value entries over the native defaults, and the lookups behind
// System.getProperty. The device port (src/zelk_os_props.cpp) implements them. C linkage for
// the natives and Java glue.
#pragma once

#include <cstdint>

extern "C" {

// Adds key = value at the head of the list; returns the stored value, null when out of memory.
const char* OPL_os_setProperty(const char* key, const char* value);
// The current head of the property list, a mark for OPL_os_releaseProperties.
const void* OPL_os_propertyMark();
// Frees every entry set since the mark (the whole list when the mark is no longer in it);
// only while no other thread reads the list, as in start-up tests and fuzzers.
void OPL_os_releaseProperties(const void* mark);
// The newest list value of key, else the native default, else null.
const char* OPL_os_getProperty(const char* key);
// The value of "File.basedir".
const char* OPL_os_getBaseDir();
// The lookup behind System.getProperty: the key's characters in modified UTF-8 must fit a
// 128-byte buffer (with NUL), else null; otherwise OPL_os_getProperty.
const char* OPL_os_propertyOfJavaKey(const uint16_t* chars, int count);
// The native behind System.getProperty for a key String's characters: a new String of the
// value, or null (key too long, no such property, or out of memory).
void* OPL_os_nativeGetProperty(const uint16_t* chars, int count);

}  // extern "C"
