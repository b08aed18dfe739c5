// Checked helpers over the Java seam of the native UI (see nativeui_java.h): counts read from
// Java never reach past the arrays that hold the elements.
#include "nativeui_java.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "nuicheck.h"

namespace {
// Holds the installed Java binding and wraps its raw entries in null and range checks. The readers
// reach the binding through nuiJava(), which stops the program if none is installed. The list
// readers build on nuiInt and nuiRef: they fetch a count and an array from an object, then copy
// the element references into a vector.
NuiJavaPort gPort{};
bool gInstalled = false;
}  // namespace

void NativeUi_setJavaPort(const NuiJavaPort* port) {
  // Null uninstalls the binding, after which the next nuiJava() call fails its check.
  gInstalled = port != nullptr;
  gPort = port ? *port : NuiJavaPort{};
}

const NuiJavaPort& nuiJava() {
  nuiCheck(gInstalled, __FILE__, __LINE__, "the native UI Java binding is installed");
  return gPort;
}

// The null test comes before nuiJava(), so a null object reads as 0 even with no binding
// installed.
int32_t nuiInt(NuiRef object, NuiField field) { return object ? nuiJava().intField(object, field) : 0; }

NuiRef nuiRef(NuiRef object, NuiField field) { return object ? nuiJava().refField(object, field) : nullptr; }

bool nuiText(NuiRef string, std::u16string* out) {
  out->clear();
  if (!string) return false;
  int32_t n = nuiJava().stringLength(string);
  const uint16_t* chars = nuiJava().stringChars(string);
  // The characters are copied, so the result doesn't depend on the Java string afterwards. An
  // empty string leaves out empty but still returns true, which sets it apart from null.
  if (n > 0 && chars) out->assign(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(n));
  return true;
}

std::u16string nuiTextOrEmpty(NuiRef string) {
  std::u16string s;
  nuiText(string, &s);
  return s;
}

bool nuiPeerId(NuiRef object, NuiField peerField, int32_t* id) {
  NuiRef holder = nuiRef(object, peerField);
  // Without a holder the id is left untouched, so callers must test the result before using it.
  if (!holder) return false;
  *id = nuiInt(holder, NuiField::kPeerId);
  return true;
}

namespace {
// Count elements of `array`, the count limited to what the array holds.
std::vector<NuiRef> elements(int32_t count, NuiRef array) {
  std::vector<NuiRef> out;
  if (!array || count <= 0) return out;
  // The count and the array are read separately and may disagree: a count of 5 with an array of 3
  // yields 3 elements. Null elements are kept, so positions match the Java array.
  count = std::min(count, nuiJava().arrayLength(array));
  for (int32_t i = 0; i < count; ++i) out.push_back(nuiJava().arrayRef(array, i));
  return out;
}
}  // namespace

std::vector<NuiRef> nuiCommandList(NuiRef list) {
  if (!list) return {};
  return elements(nuiInt(list, NuiField::kCommandListCount), nuiRef(list, NuiField::kCommandListElements));
}

std::vector<NuiRef> nuiVector(NuiRef vector) {
  if (!vector) return {};
  return elements(nuiInt(vector, NuiField::kVectorCount), nuiRef(vector, NuiField::kVectorElements));
}

int32_t nuiBoolAt(NuiRef array, int32_t index) {
  // The order matters: null and negative indexes are ruled out before the array's length is asked
  // for.
  if (!array || index < 0 || index >= nuiJava().arrayLength(array)) return 0;
  return nuiJava().arrayBool(array, index) ? 1 : 0;
}


void nuiAssertionFailed(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "\n*** ASSERTION FAILED in %s(%d):\n%s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}
