// The VM start over the library's class image as the image builder wrote it: the name tables
// are where the builder puts them, every class of the image is found by name, array classes
// are made over its element classes, and the start brings the runtime up over it (its
// exceptions, Strings and argument array made from the image's own classes) before the main
// task finds that the image has no start class yet.
#include <gtest/gtest.h>

#include <string>

#include "classimage_layout.h"
#include "lowmemory.h"
#include "classimage.h"
#include "exceptions.h"
#include "methodinfo.h"
#include "monitors.h"
#include "nativebridge.h"
#include "vmnatives.h"
#include "vmstart.h"
#include "zelk_slice.h"

#define ZELK_EXTRA_ROW(name, value) constexpr int32_t k##name = (value);
ZELK_IMAGE_HEADER_EXTRA_TABLE(ZELK_EXTRA_ROW)
#undef ZELK_EXTRA_ROW
static_assert(zelk::kHeaderMethodNames == kHDR_METHOD_NAMES, "method names header word");
static_assert(zelk::kHeaderFieldNames == kHDR_FIELD_NAMES, "field names header word");
static_assert(zelk::kHeaderSignatures == kHDR_SIGNATURES, "signatures header word");

extern "C" {
uint32_t vs_callNative2(), vs_call3(), vs_callNativeCall();
}

namespace {

using zelk::Addr;

Addr code(uint32_t (*f)()) { return zelk::addrOf(reinterpret_cast<void*>(f)); }

struct ExpectedClass {
  int32_t number;
  const char* name;
};
#define ZELK_EXPECTED_CLASS(id, number, name) ExpectedClass{number, name},
const ExpectedClass kClasses[] = {ZELK_IMAGE_CLASS_TABLE(ZELK_EXPECTED_CLASS)};
#undef ZELK_EXPECTED_CLASS

std::string g_out;
Addr g_heap = 0;
constexpr uint32_t kHeapSize = 2u << 20;

void getHeapArea(void** base, int32_t* size) {
  bool initial = *size == 0;
  if (initial && g_heap == 0) g_heap = zelk::lowMemoryMap(kHeapSize);
  *base = initial ? zelk::ptr<void>(g_heap) : nullptr;
  *size = initial ? static_cast<int32_t>(kHeapSize) : 0;
}
void* releaseHeapArea(void* block) { return block; }
void debugOutput(const char* text) { g_out += text; }

// The Java side started over the library image.
struct Started {
  // A start class the image does not hold: these tests run the initialisers only (the
  // application manager, the default start class, needs natives these programs lack).
  zelk::StartImage image = zelk::startImageAt(zelk::addrOf(zelk_class_image), "com.zelk.NoSuchStart");
  bool ok = false;
  Started() {
    zelk::setStartImage(&image);
    zelk::setVmPortServices({getHeapArea, releaseHeapArea, nullptr, nullptr, nullptr, debugOutput, nullptr});
    g_out.clear();
    char a0[] = "-manage";
    char* argv[] = {a0};
    ok = zelk::startJava(1, argv);
  }
  ~Started() { zelk::stopJava(); }
};

TEST(LibraryImage, TheStartBringsTheRuntimeUpOverTheImagesOwnClasses) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  zelk::ClassRegistry& r = zelk::classRegistry();
  EXPECT_NE(s.image.methodNames, 0u);
  EXPECT_NE(s.image.fieldNames, 0u);
  EXPECT_NE(s.image.signatures, 0u);
  for (const ExpectedClass& c : kClasses) {
    if (c.number < 16) continue;  // primitive classes have no name lookup
    Addr cls = r.classForNumber(c.number);
    ASSERT_NE(cls, 0u) << c.name;
    EXPECT_EQ(r.findImageClass(c.name), cls) << c.name;
    Addr name = zelk::ptr<zelk::ClassDescriptor>(cls)->name;
    EXPECT_EQ(r.findClassByName(name, true), cls) << c.name << " by its interned name";
  }
  // The runtime's own objects come from the image's classes and live in the heap.
  Addr oom = zelk::preallocatedException(zelk::RtException::OutOfMemory);
  EXPECT_EQ(zelk::classOfObject(oom), r.findImageClass("java.lang.OutOfMemoryError"));
  EXPECT_TRUE(zelk::vmCore().heap.inHeap(oom));
  Addr args = zelk::startArguments();
  EXPECT_EQ(zelk::classOfObject(args), r.findImageClass("[Ljava.lang.String;"));
  Addr arg0 = zelk::loadWord(args + zelk::layout::ARRAY_DATA);
  EXPECT_EQ(zelk::classOfObject(arg0), r.findImageClass("java.lang.String"));
  EXPECT_TRUE(zelk::vmCore().heap.inHeap(arg0));
  // An exception made with a message keeps it in the image's Throwable field.
  Addr e = zelk::rtServices().newException(zelk::RtException::IllegalArgument, "bad");
  ASSERT_NE(e, 0u);
  EXPECT_EQ(zelk::classOfObject(e), r.findImageClass("java.lang.IllegalArgumentException"));
  g_out.clear();
  zelk::printUncaught(e);
  zelk::consoleLine().flush();
  EXPECT_EQ(g_out, "[JAVA]Uncaught exception java.lang.IllegalArgumentException: bad\n");
  // Array classes over the image's element classes.
  Addr strings = zelk::rtServices().newString(3);
  zelk::StringChars sc = zelk::stringChars(strings);
  const_cast<uint16_t*>(sc.chars)[0] = '[';
  const_cast<uint16_t*>(sc.chars)[1] = '[';
  const_cast<uint16_t*>(sc.chars)[2] = 'I';
  zelk::ClassLookup ii = r.loadClass(strings, true);
  ASSERT_NE(ii.cls, 0u);
  EXPECT_EQ(zelk::ptr<zelk::ClassDescriptor>(ii.cls)->superclass, r.findImageClass("[I"));
  EXPECT_TRUE(zelk::ClassRegistry::isVisibleToApplications(r.findImageClass("java.lang.String")));
}

TEST(LibraryImage, AThrowableAllocatedFromJavaRecordsWhereItWasMade) {
  Started s;
  ASSERT_TRUE(s.ok);
  Addr cls = zelk::classRegistry().findImageClass("java.lang.IllegalStateException");
  uint32_t words[4] = {code(vs_callNative2),
                       zelk::addrOf(reinterpret_cast<void*>(Java_com_zelk_system_VMRuntime_allocateObject)), cls, 0};
  Addr e = static_cast<Addr>(zelk::callJava(code(vs_call3), zelk::addrOf(words)));
  ASSERT_EQ(zelk::classOfObject(e), cls);
  EXPECT_EQ(zelk::backtraceEntry(e, 0), code(vs_callNativeCall)) << "the Java call site of the allocation";
  Addr plain = zelk::rtServices().allocateInstance(cls);
  EXPECT_EQ(zelk::backtraceEntry(plain, 0), 0u) << "made by the VM thread itself: no Java code below";
}

// The image fills its code blocks, so library methods come out in pieces: a lookup by any
// address of any piece (a stack-trace line, the caller's class) names the method.
TEST(LibraryImage, EveryPieceOfASplitMethodNamesItsMethod) {
  Started s;
  ASSERT_TRUE(s.ok);
  Addr header = s.image.imageStart + zelk::layout::IMAGE_HEADER_START;
  Addr pieces = zelk::ptr<zelk::ImageParameters>(header)->codePieces;
  ASSERT_NE(pieces, 0u);
  uint32_t n = zelk::loadWord(pieces);
  EXPECT_GT(n, 100u) << "methods continue across block ends";
  for (uint32_t i = 0; i < n; ++i) {
    Addr e = pieces + 4 + 16 * i;
    Addr start = zelk::loadWord(e), end = zelk::loadWord(e + 4), cls = zelk::loadWord(e + 8);
    const zelk::MemberEntry& m = zelk::ptr<zelk::ClassDescriptor>(cls)->members()[zelk::loadWord(e + 12)];
    for (Addr pc : {start, end - 4}) {
      zelk::MethodInfo* info = zelk::methodForPc(pc);
      ASSERT_NE(info, nullptr) << std::hex << pc;
      EXPECT_EQ(info->declaringClass, cls) << std::hex << pc;
      EXPECT_EQ(info->code, m.value) << std::hex << pc << ": the method's first piece";
    }
  }
}

TEST(LibraryImage, WithoutAStartClassTheJavaSideEndsWithAFailureCode) {
  Started s;
  ASSERT_TRUE(s.ok);
  int i = 0;
  while (i++ < 100 && zelk::runJavaSide(50) != kSliceExited) {
  }
  EXPECT_LT(i, 100);
  EXPECT_EQ(g_out, "zelk: no start method main in com.zelk.NoSuchStart\n");
  EXPECT_NE(zelk::vmExitCode(), 0);
}

}  // namespace
