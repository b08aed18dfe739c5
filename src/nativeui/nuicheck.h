// Assertions of the native UI: a failed check writes the assertion report (source path, line,
// expression) to the debug output and stops the program. They stay in release builds.
#pragma once

// Writes the report and traps.
[[noreturn]] void nuiAssertionFailed(const char* file, int line, const char* expression);

// Checks a condition that only a programming error can break.
inline void nuiCheck(bool condition, const char* file, int line, const char* expression) {
  if (!condition) nuiAssertionFailed(file, line, expression);
}
