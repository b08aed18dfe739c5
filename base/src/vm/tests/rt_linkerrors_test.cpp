// Linkage error texts with and without link context, and their throws reaching Java.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "linkerrors.h"
#include "nativeentries.h"
#include "rt_harness.h"

using namespace rttest;
using zelk::Addr;

namespace {

// The key is printed into the text, so each expected message also shows which signature key was
// passed on: key 7 gives (I)V#7.
int32_t fakeSignature(uint16_t key, char* out, int32_t capacity) {
  return std::snprintf(out, capacity, "(I)V#%u", key);
}

// A plain function pointer is taken, so the lambdas passed in cannot capture; the class name and
// keys they need are globals for that reason.
std::string text(void (*make)(char*, int32_t)) {
  char buffer[256];
  make(buffer, sizeof buffer);
  return buffer;
}

zelk::NameTable g_methods, g_fields;
uint16_t g_run, g_count;
Addr g_cls;

void throwVerify(Addr) { zelk::throwVerifyError(3); }

TEST(LinkErrors, MessagesNameWhatIsMissingAndWhereItWasUsed) {
  setUpRuntime();
  g_methods.init(0, zelk::kMethodNameShape);
  g_fields.init(0, zelk::kFieldNameShape);
  g_run = g_methods.intern(reinterpret_cast<const uint8_t*>("run"), 3, true);
  g_count = g_fields.intern(reinterpret_cast<const uint8_t*>("count"), 5, true);
  zelk::setLinkNames(&g_methods, &g_fields, fakeSignature);
  g_cls = Zelk_NewStringUTF("a.B");
  // With no class in the context, the text has no "used in" part.
  zelk::setLinkContext(0, 0);
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::methodNotFoundText(g_cls, g_run, 7, o, n); }),
            "method not found: a.B.run(I)V#7");
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::classNotFoundText(g_cls, o, n); }),
            "class not found: a.B");
  // A class without a method names just the class as the place of use.
  zelk::setLinkContext(Zelk_NewStringUTF("app.Main"), 0);
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::fieldNotFoundText(g_cls, g_count, o, n); }),
            "field not found: a.B.count (used in app.Main)");
  zelk::setLinkContext(Zelk_NewStringUTF("app.Main"), g_run);
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::abstractMethodText(g_cls, g_run, 2, o, n); }),
            "abstract method called: a.B.run(I)V#2 (used in app.Main.run)");
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::incompatibleClassChangeText(g_cls, o, n); }),
            "incompatible class change in a.B (used in app.Main.run)");
  // This text leaves the context out although one is set.
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::circularSuperClassText(g_cls, o, n); }),
            "circular super class: a.B");
  // No class is passed here or to verifyErrorText: the name comes from the link context, and its
  // method is not shown.
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::classFormatErrorText(o, n); }),
            "class format error in app.Main");
  EXPECT_EQ(text([](char* o, int32_t n) { zelk::verifyErrorText(3, o, n); }),
            "verify error 3 in app.Main");
  // The native's throw comes back as the fixture's result. The context must still be app.Main,
  // because the message length checked below is that of "verify error 3 in app.Main", 26
  // characters.
  Addr e = callFixture(fx_callNative, zelk::addrOf(reinterpret_cast<void*>(throwVerify)), 0);
  EXPECT_EQ(zelk::defaultExceptionKind(e), zelk::RtException::NoClassDefFound);
  Addr message = zelk::defaultExceptionMessage(e);
  ASSERT_NE(message, 0u);
  EXPECT_EQ(zelk::javaStringLength(message), 26);
  char small[8];
  // Eight bytes hold seven characters and the terminator.
  zelk::verifyErrorText(3, small, sizeof small);
  EXPECT_STREQ(small, "verify ") << "cut to the buffer";
}

}  // namespace
