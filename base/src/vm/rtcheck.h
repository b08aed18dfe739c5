// Assertions of the runtime core: a failed check writes the assertion report (source path,
// line and expression) to the debug output and stops the program with a trap.
#pragma once

namespace zelk {
[[noreturn]] void assertionFailed(const char* file, int line, const char* expression);
}

// Checks a condition that only a runtime fault can break; the message names the rule.
#define ZELK_CHECK(condition, message) \
  ((condition) ? static_cast<void>(0) : ::zelk::assertionFailed(__FILE__, __LINE__, message))
