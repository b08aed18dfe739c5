// The natives of java.lang and of the runtime's Java door over the library's own class
// image, called the way compiled code calls them (argument words in r0-r3 and on the stack,
// a long as two words without alignment): array copies with their checks, identity hashes,
// monitors' errors, interning across the switch of the dynamic table, in-place array
// shrinking, the byte behind a byte array, the character pool copy, the clock and the
// native property lookup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "lowmemory.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "vmnatives.h"
#include "vmnatives_lang.h"
#include "vmnatives_vm.h"
#include "vmstart.h"
#include "zelk_slice.h"

extern "C" {
// Neither routine is called directly from C++. callJava gets its address together with the address
// of a word block, in which word 0 is the target's address and the words after it are the target's
// arguments.
uint32_t nl_callNative5();
uint32_t nl_callJava5();
// Non-zero after a native called through nl_callNative5 threw. It describes the latest call only,
// so className has to read it before another native is called.
extern uint32_t nl_threw;
extern char zelk_class_image[];
}

namespace {

using zelk::Addr;

// Mapped on the first start and then reused by each later Started in the process, so the tests
// share one block of memory while each starts its own heap in it.
Addr g_heap = 0;
constexpr uint32_t kHeapSize = 2u << 20;
std::string g_out;

// The value passed in *size tells the two kinds of request apart. Zero is the first request and
// gets the whole 2 MB block. A later request to grow gets null and size 0, so a test has to live
// within 2,097,152 bytes.
void getHeapArea(void** base, int32_t* size) {
  bool initial = *size == 0;
  if (initial && g_heap == 0) g_heap = zelk::lowMemoryMap(kHeapSize);
  *base = initial ? zelk::ptr<void>(g_heap) : nullptr;
  *size = initial ? static_cast<int32_t>(kHeapSize) : 0;
}
// The block is handed back without being unmapped. g_heap keeps its address, and getHeapArea gives
// out the same memory at the next start.
void* releaseHeapArea(void* block) { return block; }
void debugOutput(const char* text) { g_out += text; }

// The port's property lookup for the test: one key.
Addr lookup(const uint16_t* chars, int32_t count) {
  // The count is tested first, so memcmp reads its six bytes only when three 16-bit characters are
  // there. A longer name that merely begins with the key is refused too, and 0 reaches the caller
  // as an absent property.
  static const uint16_t key[] = {'k', 'e', 'y'};
  if (count != 3 || std::memcmp(chars, key, sizeof key) != 0) return 0;
  return Zelk_NewStringUTF("value");
}

// The Java side started over the library image.
struct Started {
  // A start class the image does not hold: these tests run the initialisers only (the
  // application manager, the default start class, needs natives these programs lack).
  zelk::StartImage image = zelk::startImageAt(zelk::addrOf(zelk_class_image), "com.zelk.NoSuchStart");
  // A constructor cannot use ASSERT, so the result of the start is kept here. Each test checks it
  // before touching the VM and prints g_out as the reason when the start failed.
  bool ok = false;
  // Image, port services and property lookup are all in place before startJava runs. g_out is
  // emptied before the start rather than after it, so messages from the start itself are kept and
  // those of the previous test are not.
  Started() {
    zelk::setStartImage(&image);
    zelk::setVmPortServices({getHeapArea, releaseHeapArea, nullptr, nullptr, nullptr, debugOutput, nullptr});
    zelk::setNativePropertyLookup(lookup);
    g_out.clear();
    ok = zelk::startJava(0, nullptr);
  }
  // Runs also when an ASSERT leaves the test early, so the next Started finds the Java side
  // stopped. The lookup goes only after the stop and therefore stays available while the Java side
  // shuts down.
  ~Started() {
    zelk::stopJava();
    zelk::setNativePropertyLookup(nullptr);
  }
};

// Calls a direct native with up to five argument words; its 64-bit result, or the
// exception it threw in the low word.
template <typename F>
uint64_t call64(F* native, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, uint32_t e = 0) {
  // Word 0 is the native and words 1 to 5 are its arguments, with zeros for those not given. A
  // long takes two neighbouring words, low half first: a wait of 10 ms on o is passed as o, 10, 0
  // and then the nanoseconds.
  uint32_t words[6] = {zelk::addrOf(reinterpret_cast<void*>(native)), a, b, c, d, e};
  return zelk::callJava(zelk::addrOf(reinterpret_cast<void*>(nl_callNative5)), zelk::addrOf(words));
}
// Keeps only the low word, which is enough for a reference, an int or a thrown exception. A native
// with a long or double result needs call64. The value alone does not show whether it is a result
// or an exception; className decides that by nl_threw.
template <typename F>
Addr call(F* native, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, uint32_t e = 0) {
  return static_cast<Addr>(call64(native, a, b, c, d, e));
}

// The dotted name of an object's class.
std::string nameOfClass(Addr o) {
  Addr name = zelk::ptr<zelk::ClassDescriptor>(zelk::classOfObject(o))->name;
  char text[128];
  Zelk_GetStringUTF(name, text, sizeof text);
  return text;
}

// The dotted name of the exception the last call threw, or "none" after a normal return.
std::string className(Addr o) { return nl_threw == 0 ? "none" : nameOfClass(o); }

Addr image(const char* name) { return zelk::classRegistry().findImageClass(name); }

// A new array of the image's array class of that name.
Addr newArray(const char* name, int32_t n) {
  zelk::VmStatus st;
  return zelk::vmCore().objects.allocateArray(n, image(name), &st);
}

// Both helpers give the raw address of element 0. Writes through them skip the bounds and
// store-type checks of Java code, so a test can lay out contents freely before the native under
// test looks at them.
int32_t* ints(Addr a) { return zelk::ptr<int32_t>(a + zelk::layout::ARRAY_DATA); }
Addr* refs(Addr a) { return zelk::ptr<Addr>(a + zelk::layout::ARRAY_DATA); }

TEST(LangNatives, ArrayCopiesCheckTheirArgumentsAndStoreTypes) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  auto* copy = Java_java_lang_System_arraycopy;
  Addr a = newArray("[I", 6);
  for (int i = 0; i < 6; ++i) ints(a)[i] = i;
  // Overlapping copies within one array keep the source's values.
  EXPECT_EQ(className(call(copy, a, 0, a, 2, 4)), "none");
  // The source 0 1 2 3 overlaps its target from index 2 on. A plain ascending loop would read
  // elements it had already overwritten and leave 0 1 0 1 0 1.
  EXPECT_EQ((std::vector<int32_t>(ints(a), ints(a) + 6)), (std::vector<int32_t>{0, 1, 0, 1, 2, 3}));
  EXPECT_EQ(className(call(copy, a, 2, a, 0, 4)), "none");
  // The opposite direction: elements 2 to 5, now 0 1 2 3, move to the front. A descending loop
  // would leave 2 3 2 3 2 3 here, so the two copies together rule out a fixed loop direction.
  EXPECT_EQ((std::vector<int32_t>(ints(a), ints(a) + 6)), (std::vector<int32_t>{0, 1, 2, 3, 2, 3}));
  // One array with another primitive element type and one object that is no array at all. Both
  // must end in ArrayStoreException although the positions and lengths used with them are valid.
  Addr chars = newArray("[C", 6);
  Addr text = Zelk_NewStringUTF("text");
  struct Case {
    Addr src;
    int32_t srcPos;
    Addr dst;
    int32_t dstPos;
    int32_t length;
    const char* thrown;
  };
  // The ranges are judged against length 6: 5 + 2 = 7 is too far, while 6 + 0 = 6 still fits. With
  // 0x7fffffff + 2 the sum does not fit in 32 signed bits and would wrap to a negative number, so
  // a check that simply compares the sum with the length would let it through.
  const Case cases[] = {
      {0, 0, a, 0, 1, "java.lang.NullPointerException"},
      {a, 0, 0, 0, 1, "java.lang.NullPointerException"},
      {a, -1, a, 0, 1, "java.lang.ArrayIndexOutOfBoundsException"},
      {a, 0, a, 5, 2, "java.lang.ArrayIndexOutOfBoundsException"},
      {a, 0, a, 0, -1, "java.lang.ArrayIndexOutOfBoundsException"},
      {a, 0x7fffffff, a, 0, 2, "java.lang.ArrayIndexOutOfBoundsException"},
      {a, 0, chars, 0, 1, "java.lang.ArrayStoreException"},
      {text, 0, a, 0, 1, "java.lang.ArrayStoreException"},
      {a, 6, a, 0, 0, "none"},  // an empty copy at the very end is no error
  };
  for (const Case& c : cases) {
    Addr e = call(copy, c.src, static_cast<uint32_t>(c.srcPos), c.dst, static_cast<uint32_t>(c.dstPos),
                  static_cast<uint32_t>(c.length));
    EXPECT_EQ(className(e), c.thrown) << c.srcPos << " " << c.dstPos << " " << c.length;
  }
  // Object[] into String[]: element by element; the elements before a wrong one stay copied.
  Addr objects = newArray("[Ljava.lang.Object;", 3);
  Addr strings = newArray("[Ljava.lang.String;", 3);
  refs(objects)[0] = Zelk_NewStringUTF("a");
  // An int[] is a valid element of Object[] but not of String[], so the copy below stores element
  // 0, throws at element 1 and never reaches element 2.
  refs(objects)[1] = newArray("[I", 1);
  refs(objects)[2] = Zelk_NewStringUTF("c");
  EXPECT_EQ(className(call(copy, objects, 0, strings, 0, 3)), "java.lang.ArrayStoreException");
  EXPECT_EQ(refs(strings)[0], refs(objects)[0]);
  EXPECT_EQ(refs(strings)[1], 0u);
  // String[] into Object[] needs no check.
  EXPECT_EQ(className(call(copy, strings, 0, objects, 1, 2)), "none");
  // Elements 0 and 1 of strings went to objects[1] and objects[2], so the int[] that stood at
  // index 1 has been replaced by the first String.
  EXPECT_EQ(refs(objects)[1], refs(strings)[0]);
}

TEST(LangNatives, IdentityHashesAreStableAndNeverZeroAndBitViewsKeepEveryBit) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  Addr o = Zelk_NewStringUTF("x");
  int32_t h = static_cast<int32_t>(call(Java_com_zelk_system_VMRuntime_identityHash, o));
  EXPECT_NE(h, 0);
  // The object is a String, but this calls Object's native directly. The answer is therefore the
  // identity hash again and not a hash of the characters.
  EXPECT_EQ(static_cast<int32_t>(call(Java_java_lang_Object_hashCode, o)), h);
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_identityHash, 0), 0u);
  EXPECT_EQ(call(Java_java_lang_Object_getClass, o), image("java.lang.String"));
  // A NaN with payload 0x123 in its low word. Passing through a floating-point conversion that
  // normalises NaNs would drop the payload, so equality in both directions shows that the two
  // words are handed through unchanged. The float NaN below carries payload 1 for the same
  // purpose.
  uint64_t nan = 0x7ff8000000000123ull;
  EXPECT_EQ(call64(Java_java_lang_Double_doubleToRawBits, static_cast<uint32_t>(nan), static_cast<uint32_t>(nan >> 32)), nan);
  EXPECT_EQ(call64(Java_java_lang_Double_rawBitsToDouble, static_cast<uint32_t>(nan), static_cast<uint32_t>(nan >> 32)), nan);
  EXPECT_EQ(call(Java_java_lang_Float_floatToRawBits, 0x7fc00001u), 0x7fc00001u);
}

TEST(LangNatives, MonitorsRefuseWaitsAndNotifiesOfUnownedLocksAndBadTimes) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  Addr o = Zelk_NewStringUTF("lock");
  EXPECT_EQ(className(call(Java_java_lang_Object_notify, o)), "java.lang.IllegalMonitorStateException");
  EXPECT_EQ(className(call(Java_java_lang_Object_notifyAll, o)), "java.lang.IllegalMonitorStateException");
  EXPECT_EQ(className(call(Java_java_lang_Object_wait, o, 10, 0, 0)), "java.lang.IllegalMonitorStateException");
  // The two words form the long -1. The lock is not owned here either, so getting
  // IllegalArgumentException shows that the time-out is checked before the ownership.
  EXPECT_EQ(className(call(Java_java_lang_Object_wait, o, 0xffffffffu, 0xffffffffu, 0)),
            "java.lang.IllegalArgumentException") << "a negative time-out as two words";
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_monitorWait, o, 1000, 0)),
            "java.lang.IllegalMonitorStateException");
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_monitorWait, 0, 0, 0)), "java.lang.NullPointerException");
  // The words form -2, again low half first. sleep has no receiver, so its long starts at the
  // first argument word.
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_sleep, 0xfffffffeu, 0xffffffffu)),
            "java.lang.IllegalArgumentException");
}

TEST(LangNatives, InterningSurvivesTheSwitchToTheLibrarysDynamicTable) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  auto* intern = Java_com_zelk_system_VMRuntime_internString;
  Addr first = Zelk_NewStringUTF("not in the image");
  // The second argument chooses between looking up (0) and adding (1). This lookup must come
  // before the add below, while the text is still unknown.
  EXPECT_EQ(call(intern, Zelk_NewStringUTF("not in the image"), 0), 0u) << "lookup only";
  Addr kept = call(intern, first, 1);
  ASSERT_NE(kept, 0u);
  // The length is the same as that of the table accepted next, so only the array's type can be the
  // reason for the refusal.
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_setDynamicInternTable, newArray("[I", 64))),
            "java.lang.IllegalArgumentException");
  Addr table = newArray("[Ljava.lang.String;", 64);
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_setDynamicInternTable, table)), "none");
  // The argument is a new String with equal text, so getting kept back means the entry was found
  // by its characters in the new table, where the switch must have carried it.
  EXPECT_EQ(call(intern, Zelk_NewStringUTF("not in the image"), 0), kept) << "interned before the switch";
  Addr later = call(intern, Zelk_NewStringUTF("interned later"), 1);
  EXPECT_EQ(call(intern, Zelk_NewStringUTF("interned later"), 1), later);
  EXPECT_EQ(className(call(intern, 0, 1)), "java.lang.NullPointerException");
}

TEST(LangNatives, ArraysShrinkInPlaceAndByteArraysGetTheirTerminator) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  Addr a = newArray("[I", 10);
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_resizeArray, a, 4), a);
  EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(a)->length, 4);
  // The limit is the present length and not the one at allocation: the array was made with 10
  // elements, but after shrinking to 4 even 5 counts as growing and is refused.
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_resizeArray, a, 5)), "java.lang.IllegalArgumentException");
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_resizeArray, a, static_cast<uint32_t>(-1))),
            "java.lang.IllegalArgumentException");
  Addr b = newArray("[B", 5);
  uint8_t* data = zelk::ptr<uint8_t>(b + zelk::layout::ARRAY_DATA);
  std::memset(data, 'x', 6);  // the byte behind the last element lies in the block's padding
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_terminateByteArray, b)), "none");
  EXPECT_EQ(data[4], 'x');
  EXPECT_EQ(data[5], 0);
}

TEST(LangNatives, CharacterCopiesAreBoundedAndTheClockAndPropertiesAnswer) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  static const uint16_t pool[] = {'p', 'o', 'o', 'l'};
  Addr chars = newArray("[C", 4);
  // The source is a raw address, and adding 2 bytes skips the first 16-bit character. The
  // characters o, o, l land at indices 1 to 3 and index 0 keeps its zero, which is why the
  // comparison below gives an explicit length of 4.
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_copyChars, zelk::addrOf(pool) + 2, chars, 1, 3)), "none");
  const uint16_t* c = zelk::ptr<uint16_t>(chars + zelk::layout::ARRAY_DATA);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(c), 4), std::u16string(u"\0ool", 4));
  // Three characters from index 2 would end at 5 in an array of 4, so the bound is checked on the
  // target array; the source is a bare address without a length.
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_copyChars, zelk::addrOf(pool), chars, 2, 3)),
            "java.lang.ArrayIndexOutOfBoundsException");
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_readChar, zelk::addrOf(pool) + 2), 'o');
  int64_t now = static_cast<int64_t>(call64(Java_java_lang_System_currentTimeMillis));
  // std::time counts whole seconds and may lag the millisecond clock by up to 999 ms. The
  // allowance of 2000 covers that and a second that passes between the two readings.
  EXPECT_LE(std::llabs(now - static_cast<int64_t>(std::time(nullptr)) * 1000), 2000);
  Addr v = call(Java_com_zelk_system_VMRuntime_nativeGetProperty, Zelk_NewStringUTF("key"));
  char text[16] = "";
  ASSERT_NE(v, 0u);
  Zelk_GetStringUTF(v, text, sizeof text);
  EXPECT_STREQ(text, "value");
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_nativeGetProperty, Zelk_NewStringUTF("other")), 0u);
  EXPECT_GE(static_cast<int64_t>(call64(Java_com_zelk_system_VMRuntime_totalMemory)),
            static_cast<int64_t>(call64(Java_com_zelk_system_VMRuntime_freeMemory)));
}

}  // namespace

namespace {

TEST(CompilerDoorNatives, NamesClassesAndPermanentAddressesOfTheRunningVm) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  // Names: an image name keeps its key; a new one is absent until added; bytes come back.
  Addr b = newArray("[B", 8);
  std::memcpy(zelk::ptr<char>(b + zelk::layout::ARRAY_DATA), "xmainzz", 7);
  // The arguments are the name table, the byte array, offset, length and whether to add. Offset 1
  // and length 4 cut main out of xmainzz, so a wrong offset or length would look up another name.
  int32_t mainKey = static_cast<int32_t>(call(Java_com_zelk_vm_VM_internName, 0, b, 1, 4, 0));
  EXPECT_NE(mainKey, 0) << "main is a method name of the image";
  std::memcpy(zelk::ptr<char>(b + zelk::layout::ARRAY_DATA), "fresh!", 6);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_internName, 1, b, 0, 6, 0), 0u);
  int32_t fresh = static_cast<int32_t>(call(Java_com_zelk_vm_VM_internName, 1, b, 0, 6, 1));
  EXPECT_NE(fresh, 0);
  Addr out = newArray("[B", 8);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_nameBytes, 1, fresh, out), 6u);
  // Returning the length without copying lets a caller size its array first and then ask for the
  // bytes. An unknown key is told apart by -1, since 0 could be a length.
  EXPECT_EQ(call(Java_com_zelk_vm_VM_nameBytes, 1, fresh, 0), 6u) << "without an array: the length";
  EXPECT_EQ(std::string(zelk::ptr<char>(out + zelk::layout::ARRAY_DATA), 6), "fresh!");
  EXPECT_EQ(static_cast<int32_t>(call(Java_com_zelk_vm_VM_nameBytes, 0, 0xfff0, out)), -1);
  EXPECT_EQ(className(call(Java_com_zelk_vm_VM_internName, 3, b, 0, 1, 0)), "java.lang.IllegalArgumentException");
  EXPECT_EQ(className(call(Java_com_zelk_vm_VM_internName, 0, b, 4, 5, 0)),
            "java.lang.ArrayIndexOutOfBoundsException");
  call(Java_com_zelk_vm_VM_clearDynamicNames);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_internName, 1, b, 0, 6, 0), 0u) << "dynamic names forgotten";
  // Classes: image classes by name and number; placeholders are defined in this run.
  Addr string = image("java.lang.String");
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("java.lang.String"), 0), string);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_classForNumber, zelk::ptr<zelk::ClassDescriptor>(string)->classNumber), string);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("app.Missing"), 0), 0u);
  // String was just returned by loadClass, yet the count is still 0: it covers the classes defined
  // in this run, not those of the image.
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadedClassCount), 0u);
  Addr placeholder = call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("app.Missing"), 1);
  ASSERT_NE(placeholder, 0u);
  EXPECT_EQ(zelk::classOfObject(placeholder), image("java.lang.Class"));
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadedClassCount), 1u);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadedClassAt, 0), placeholder);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("app.Missing"), 0), placeholder);
  EXPECT_LT(static_cast<int16_t>(zelk::ptr<zelk::ClassDescriptor>(placeholder)->classNumber & 0xffff), 0)
      << "the image is sealed: a negative number";
  // Found even though the last argument is 0, because the element class is in the image. For an
  // array class the superclass field holds the element class. This local also hides the ints()
  // helper for the rest of the test.
  Addr ints = call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("[[I"), 0);
  ASSERT_NE(ints, 0u);
  EXPECT_EQ(zelk::ptr<zelk::ClassDescriptor>(ints)->superclass, image("[I"));
  // An array of a class not defined yet: the element gets its placeholder when asked for one.
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("[Lapp.Later;"), 0), 0u);
  Addr laterArray = call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("[[Lapp.Later;"), 1);
  ASSERT_NE(laterArray, 0u);
  Addr later = call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("app.Later"), 0);
  ASSERT_NE(later, 0u) << "the element got its placeholder";
  // Two steps down the element chain: from the two-dimensional array to the one-dimensional one,
  // and from there to app.Later. Both were created by the one call that asked for the outer array.
  EXPECT_EQ(zelk::ptr<zelk::ClassDescriptor>(zelk::ptr<zelk::ClassDescriptor>(laterArray)->superclass)->superclass, later);
  // The registry holds classes of the run by address: they never move and stay alive
  // through a collection with nothing else referring to them; asking for the address of
  // a pinned class again and again neither fails nor moves it.
  zelk::vmCore().heap.collectGarbage();
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadedClassAt, 0), placeholder);
  EXPECT_EQ(zelk::classOfObject(placeholder), image("java.lang.Class")) << "still a class after a collection";
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadClass, Zelk_NewStringUTF("app.Missing"), 0), placeholder);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(call(Java_com_zelk_vm_VM_addressOf, placeholder), placeholder) << "call " << i;
  }
  // Library classes show their member tables; classes of the run have none.
  Addr members = call(Java_com_zelk_vm_VM_memberWords, string);
  ASSERT_NE(members, 0u);
  auto* sd = zelk::ptr<zelk::ClassDescriptor>(string);
  // Four words for each member, methods and fields together. The next check reads byte offset 4,
  // the second word of the first group, which must be that member's keys.
  EXPECT_EQ(static_cast<uint32_t>(zelk::ptr<zelk::ArrayHeader>(members)->length),
            4 * (sd->methodCount() + sd->fieldCount()));
  EXPECT_EQ(zelk::loadWord(members + zelk::layout::ARRAY_DATA + 4), sd->members()[0].keys);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_memberWords, placeholder), 0u);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_memberWords, ints), 0u);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_hasMemberTables), 1u);
  // Stack-map tables of code compiled here come and go with their code.
  static uint32_t table[5] = {0x7f000000, 0, 64, 0, 1};
  // Counts are compared with this starting value, so tables that are already registered do not
  // matter. Each table registered below is unregistered again before the next comparison with it.
  size_t tables = zelk::vmCore().stackMaps.tableCount();
  call(Java_com_zelk_loader_DeviceCodeHeap_registerTable, zelk::addrOf(table), 0);
  EXPECT_EQ(zelk::vmCore().stackMaps.tableCount(), tables + 1);
  call(Java_com_zelk_loader_DeviceCodeHeap_unregisterTable, zelk::addrOf(table));
  EXPECT_EQ(zelk::vmCore().stackMaps.tableCount(), tables);
  // A table of a file is checked within its bytes; what registering sizes by (the longest
  // map) is bounded for every table, so a forged size is refused, never allocated.
  EXPECT_EQ(className(call(Java_com_zelk_loader_DeviceCodeHeap_registerTable, zelk::addrOf(table), 20)), "none");
  EXPECT_EQ(zelk::vmCore().stackMaps.tableCount(), tables + 1);
  call(Java_com_zelk_loader_DeviceCodeHeap_unregisterTable, zelk::addrOf(table));
  // Differs from the accepted table only in its last word, the longest map. With 20 bytes the
  // whole record of five words is covered, so the refusal there must come from that word; size 0
  // shows that the bound also holds when no size is given.
  static uint32_t forged[5] = {0x7f000000, 0, 64, 0, 0x40000000};
  for (uint32_t bytes : {0u, 20u, 12u}) {
    EXPECT_EQ(className(call(Java_com_zelk_loader_DeviceCodeHeap_registerTable, zelk::addrOf(forged), bytes)),
              "java.lang.IllegalArgumentException") << bytes;
  }
  EXPECT_EQ(zelk::vmCore().stackMaps.tableCount(), tables);
  call(Java_com_zelk_vm_VM_clearLoadedClasses);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_loadedClassCount), 0u);
  // Interning and permanent addresses.
  Addr t = Zelk_NewStringUTF("door text");
  // Looking up must not add the text as a side effect; otherwise this first query would already
  // find it.
  EXPECT_EQ(call(Java_com_zelk_vm_VM_findInternedString, t), 0u);
  Addr kept = call(Java_com_zelk_vm_VM_internString, t);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_findInternedString, Zelk_NewStringUTF("door text")), kept);
  EXPECT_EQ(call(Java_com_zelk_vm_VM_objectAt, call(Java_com_zelk_vm_VM_addressOf, string)), string);
}

}  // namespace

namespace {

struct Report {
  int commit, oldState, newState, argument;
};
std::vector<Report> g_reports;
// The highest state the native side allows. The VM gets the address of this word from setListener
// and reads it on each query, so a plain assignment in a test takes effect at once.
volatile int32_t g_requested = 3;
void* g_listener = nullptr;
// Records what the VM reports and answers 1 only for state 3, so a test can see that the native
// side's answer travels back through reportVmState.
int report(int, int, int commit, int oldState, int newState, int argument) {
  g_reports.push_back({commit, oldState, newState, argument});
  return newState == 3 ? 1 : 0;
}
// Called with the event on registration and with null when it is unregistered. It returns the
// word's address in both cases, so the VM's answer of -1 after unregistering does not depend on
// what is returned here.
volatile int32_t* setListener(void* listener) {
  g_listener = listener;
  return &g_requested;
}

TEST(TaskStateNatives, TheRegisteredEventReadsTheAllowedStateAndReportsReachTheNativeSide) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  zelk::setVmStatePort({report, setListener});
  g_reports.clear();
  EXPECT_EQ(static_cast<int32_t>(call(Java_com_zelk_system_VMRuntime_allowedVmState)), -1) << "no event yet";
  Addr event = Zelk_NewStringUTF("stands for the pinned event");
  int32_t reg = static_cast<int32_t>(call(Java_com_zelk_system_VMRuntime_registerTaskEvent, event));
  EXPECT_NE(reg, 0);
  EXPECT_EQ(g_listener, zelk::ptr<void>(event));
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_allowedVmState), 3u);
  g_requested = 1;
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_allowedVmState), 1u) << "read from the word each time";
  // The arguments are new state, argument and commit flag; the VM supplies the old state itself.
  // Because this call commits state 1, the next report, for state 3, must show 1 as its old state.
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_reportVmState, 1, 7, 1), 0u);
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_reportVmState, 3, 0, 0), 1u) << "the native side asks for a wake-up";
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(g_reports[0].commit, 1);
  EXPECT_EQ(g_reports[0].oldState, 0);
  EXPECT_EQ(g_reports[0].newState, 1);
  EXPECT_EQ(g_reports[0].argument, 7);
  EXPECT_EQ(g_reports[1].commit, 0);
  EXPECT_EQ(g_reports[1].oldState, 1);
  EXPECT_EQ(g_reports[1].newState, 3);
  call(Java_com_zelk_system_VMRuntime_unregisterTaskEvent, reg);
  EXPECT_EQ(g_listener, nullptr);
  EXPECT_EQ(static_cast<int32_t>(call(Java_com_zelk_system_VMRuntime_allowedVmState)), -1);
  EXPECT_EQ(className(call(Java_com_zelk_system_VMRuntime_registerTaskEvent, 0)), "java.lang.NullPointerException");
  // The port is process-wide and Started does not restore it, so it is cleared here to keep these
  // callbacks out of later tests.
  zelk::setVmStatePort({nullptr, nullptr});
}

// The code of the first method of that name of an image class, or 0.
Addr methodCode(const char* className, const char* name) {
  auto& d = *zelk::ptr<zelk::ClassDescriptor>(image(className));
  // Passing false looks the name up without adding it. A name the image does not know gives key 0,
  // and the loop is then skipped, so 0 cannot match an entry by accident.
  uint16_t key = zelk::vmCore().methodNames.intern(reinterpret_cast<const uint8_t*>(name),
                                                   static_cast<uint32_t>(std::strlen(name)), false);
  for (uint32_t i = 0; key != 0 && i < d.methodCount(); ++i) {
    // Only the low 16 bits of keys hold the name. The rest is ignored, so of several methods with
    // the same name the first in the table is returned.
    if ((d.members()[i].keys & 0xffff) == key) return d.members()[i].value;
  }
  return 0;
}

// Calls compiled Java code with up to four argument words (receiver first); its result.
int32_t callMethod(Addr code, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
  // The last word is always zero: nl_callJava5 is given a fifth argument that the methods called
  // here do not use.
  uint32_t words[6] = {code, a, b, c, d, 0};
  return static_cast<int32_t>(zelk::callJava(zelk::addrOf(reinterpret_cast<void*>(nl_callJava5)), zelk::addrOf(words)));
}

TEST(TaskStateNatives, TaskRequestsReportUncommittedAndEnteredStatesCommitted) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  zelk::setVmStatePort({report, setListener});
  g_reports.clear();
  g_requested = 3;
  Addr event = Zelk_NewStringUTF("stands for the pinned event");
  int32_t reg = static_cast<int32_t>(call(Java_com_zelk_system_VMRuntime_registerTaskEvent, event));
  // Allocation runs no constructor, so the fields are zero and the task starts in state 0, the old
  // state expected in the first report.
  Addr task = call(Java_com_zelk_system_VMRuntime_allocateObject, image("com.zelk.system.Task"));
  Addr request = methodCode("com.zelk.system.Task", "requestState");
  Addr enter = methodCode("com.zelk.system.Task", "enterState");
  Addr state = methodCode("com.zelk.system.Task", "getState");
  ASSERT_TRUE(task != 0 && request != 0 && enter != 0 && state != 0);
  // A request is reported but leaves the current state; only entering it commits.
  EXPECT_EQ(callMethod(request, task, 1, 7), 0);
  EXPECT_EQ(callMethod(state, task), 0) << "still in the old state";
  EXPECT_EQ(callMethod(request, task, 5, 0), 2) << "above the allowed state: refused, not reported";
  g_requested = 1;
  // State 3 was within the limit at the start of the test. Lowering the word to 1 is enough to
  // have it refused, with no new registration.
  EXPECT_EQ(callMethod(request, task, 3, 0), 2) << "the allowed state is re-read from the native word";
  callMethod(enter, task, 1, 0);
  EXPECT_EQ(callMethod(state, task), 1);
  EXPECT_EQ(callMethod(request, task, 1, 0), 1) << "already there: nothing reported";
  EXPECT_EQ(callMethod(request, task, 0, 4), 0) << "a step back is always allowed";
  callMethod(enter, task, 0, 4);
  // In order: request 1 with argument 7, enter 1, request 0 with argument 4, enter 0. The old
  // state changes only after an enter. The two refused requests and the one for the current state
  // leave no entry, which makes four.
  struct Expected {
    int commit, oldState, newState, argument;
  } expected[] = {{0, 0, 1, 7}, {1, 0, 1, 0}, {0, 1, 0, 4}, {1, 1, 0, 4}};
  ASSERT_EQ(g_reports.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g_reports[i].commit, expected[i].commit) << i;
    EXPECT_EQ(g_reports[i].oldState, expected[i].oldState) << i;
    EXPECT_EQ(g_reports[i].newState, expected[i].newState) << i;
    EXPECT_EQ(g_reports[i].argument, expected[i].argument) << i;
  }
  call(Java_com_zelk_system_VMRuntime_unregisterTaskEvent, reg);
  zelk::setVmStatePort({nullptr, nullptr});
}

}  // namespace

// Declared only to take its address for the comparison below; the test does not call it.
extern "C" uint32_t checkStackLimit();

namespace {

TEST(CompilerDoorNatives, RuntimeEntriesByNumberAreTheRuntimesOwn) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  // Entry 6 is checkStackLimit in the compiler's numbering.
  EXPECT_EQ(call(Java_com_zelk_vm_VM_runtimeEntry, 6), zelk::addrOf(reinterpret_cast<void*>(checkStackLimit)));
  // These two calls lie on either side of the valid numbers. A number outside them must throw
  // instead of returning whatever word lies next to the table.
  EXPECT_EQ(className(call(Java_com_zelk_vm_VM_runtimeEntry, static_cast<uint32_t>(-1))),
            "java.lang.IllegalArgumentException");
  EXPECT_EQ(className(call(Java_com_zelk_vm_VM_runtimeEntry, 1000)), "java.lang.IllegalArgumentException");
}

}  // namespace

namespace {

// The address of a static field of an image class, or 0.
Addr staticField(const char* cls, const char* field) {
  uint16_t key = zelk::vmCore().fieldNames.intern(reinterpret_cast<const uint8_t*>(field),
                                                  static_cast<uint32_t>(std::strlen(field)), false);
  auto& d = *zelk::ptr<zelk::ClassDescriptor>(image(cls));
  // A class's members are stored with the methods first, so its fields begin methodCount entries
  // in. Field names also have their own key table, separate from the one methodCode uses.
  zelk::MemberEntry* f = d.members() + d.methodCount();
  for (uint32_t i = 0; key != 0 && i < d.fieldCount(); ++i) {
    // An instance field's value is an offset within the object, while a static field's value is
    // the address of its slot. Without the flag test a small offset could be returned as an
    // address. Callers still have to load the word to get the field's content.
    if ((f[i].flags & zelk::member::kStatic) != 0 && (f[i].keys & 0xffff) == key) return f[i].value;
  }
  return 0;
}

TEST(StartWithNatives, StringsStartUpStepRunsBeforeTheInitialisersAndSystemOutIsTheConsole) {
  Started s;
  ASSERT_TRUE(s.ok) << g_out;
  int i = 0;
  // At most 100 slices, so a Java side that never exits fails the test instead of hanging it. The
  // missing start class ends the run once the start-up steps are done, and the output compared
  // next must hold that one message and nothing else.
  while (i++ < 100 && zelk::runJavaSide(50) != kSliceExited) {
  }
  EXPECT_EQ(g_out, "zelk: no start method main in com.zelk.NoSuchStart\n");
  Addr table = staticField("java.lang.String", "dynamicInternTable");
  ASSERT_NE(table, 0u);
  EXPECT_NE(zelk::loadWord(table), 0u);
  // Two places refer to the intern table: the static field in String and the heap's root. If they
  // named different arrays, strings interned by the library and by the VM would no longer be the
  // same objects.
  EXPECT_EQ(zelk::loadWord(table), zelk::vmCore().heap.roots().dynamicInternTable)
      << "the library's own table is the one interning uses";
  Addr out = staticField("java.lang.System", "out");
  ASSERT_NE(out, 0u);
  Addr stream = zelk::loadWord(out);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(nameOfClass(stream), "java.io.PrintStream");
}

}  // namespace
