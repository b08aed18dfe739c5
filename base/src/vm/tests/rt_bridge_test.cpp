// The native bridge under qemu: exceptions thrown by natives through the Zelk_* entries (by
// code, by name, pending in a stub frame), the stub's argument block, String entries over
// modified UTF-8 and 8-bit text, and a full native-call state area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exceptions.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "rt_harness.h"
#include "schedulerroots.h"

using namespace rttest;
using zelk::Addr;
using zelk::RtException;
using zelk::ThreadRecord;

namespace {

// Small natives defined beside the tests are run through Java fixtures, and what comes out the
// other side is checked. A test wraps a native's address and hands it to fx_callNative with one
// argument word, or to fx_callStub with three words and a data block. callFixture then returns
// either the native's result or the exception that reached the Java caller, so one value serves
// both kinds of check. Natives that have more to report leave it in globals, which the test reads
// after the call. Each test starts with setUpRuntime, since threads, monitors and the native-call
// area are shared state.
Addr native(void (*f)(Addr)) { return zelk::addrOf(reinterpret_cast<void*>(f)); }
Addr nativeInt(int32_t (*f)()) { return zelk::addrOf(reinterpret_cast<void*>(f)); }
// The data a generated stub hands the stub entry for f: the function, three argument words,
// no reference among them.
Addr stubData(int32_t (*f)()) {
  // Static, because the caller gets the address of an entry and the stub reads it after this
  // function has returned.
  static uint32_t pool[16][3];
  static int used = 0;
  // The same function gets the same block on every call, so repeated use of a native takes only
  // one of the 16 entries.
  for (int i = 0; i < used; ++i) {
    if (pool[i][0] == nativeInt(f)) return zelk::addrOf(pool[i]);
  }
  // A seventeenth distinct function gets 0 instead of a block.
  if (used == 16) return 0;
  uint32_t* d = pool[used++];
  d[0] = nativeInt(f);
  d[1] = 3;
  d[2] = 0;
  return zelk::addrOf(d);
}

/// The Java text of a String.
std::u16string text(Addr s) {
  // The length is passed explicitly, so the copy depends on no terminator and keeps embedded zero
  // characters.
  return std::u16string(reinterpret_cast<const char16_t*>(zelk::javaStringChars(s)),
                        zelk::javaStringLength(s));
}

// Fixtures pass a native one Addr word, so the code travels as an address and is cast back here.
void throwByCode(Addr code) { Zelk_ThrowByCode(static_cast<int32_t>(code)); }

TEST(NativeBridge, ThrowByCodeMapsEveryCodeAndUsesThePreallocatedOutOfMemoryError) {
  setUpRuntime();
  const struct {
    int32_t code;
    RtException kind;
  } table[] = {
      {0, RtException::NullPointer},
      {1, RtException::ArrayIndexOutOfBounds},
      {16, RtException::StringIndexOutOfBounds},
      {17, RtException::IllegalArgument},
      {18, RtException::OutOfMemory},
      {19, RtException::IoException},
      {20, RtException::IndexOutOfBounds},
  };
  // Each row makes a separate trip through Java, as a throw ends the native that raised it.
  for (const auto& row : table) {
    Addr e = callFixture(fx_callNative, native(throwByCode), row.code);
    ASSERT_NE(e, 0u) << row.code;
    EXPECT_EQ(zelk::defaultExceptionKind(e), row.kind) << row.code;
  }
  // Comparing the kind alone would also accept a newly allocated error. The address shows that
  // code 18 hands out the one object made in advance.
  Addr oom = callFixture(fx_callNative, native(throwByCode), 18);
  EXPECT_EQ(oom, zelk::preallocatedException(RtException::OutOfMemory));
}

void throwByName(Addr name) { Zelk_ThrowByName(zelk::ptr<const char>(name)); }
// The bytes c3 a9 are the UTF-8 form of U+00E9, so the message must be decoded on its way into the
// String: six bytes become five characters.
void throwWithMessage(Addr name) { Zelk_ThrowByNameWithMessage(zelk::ptr<const char>(name), "bad \xc3\xa9"); }

// Class names are accepted with slashes or with dots. Without a message the exception's message
// field stays 0, while an unknown class gives an Error whose message is the name in dotted form.
TEST(NativeBridge, ThrowByNameAlwaysThrows) {
  setUpRuntime();
  Addr e = callFixture(fx_callNative, native(throwByName),
                       zelk::addrOf("java/lang/IllegalArgumentException"));
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::IllegalArgument);
  EXPECT_EQ(zelk::defaultExceptionMessage(e), 0u);
  e = callFixture(fx_callNative, native(throwWithMessage), zelk::addrOf("java.io.IOException"));
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::IoException);
  EXPECT_EQ(text(zelk::defaultExceptionMessage(e)), u"bad \u00e9");
  // A class that does not exist still throws: the native must never come back.
  e = callFixture(fx_callNative, native(throwByName), zelk::addrOf("no/such/Class"));
  ASSERT_NE(e, 0u);
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::Error);
  EXPECT_EQ(text(zelk::defaultExceptionMessage(e)), u"no.such.Class");
}

// Reads the three argument words through Zelk_nativeArgs, as a stub native has no parameters. With
// 2, 3 and 4 the result is 2 + 3 * 4 = 14, which differs if words are swapped between the first
// place and the others.
int32_t stubSum() {
  const uint32_t* block = zelk::ptr<uint32_t>(Zelk_nativeArgs);
  return static_cast<int32_t>(block[0] + block[1] * block[2]);
}

// Setting a pending exception does not leave the native: both calls return, and the throw happens
// once the stub regains control. The unknown class gives -1 and leaves the first exception
// pending. The result 5 is dropped, because the caller receives the exception in its place.
int32_t stubPending() {
  Addr name = Zelk_NewStringUTF("java.lang.ArithmeticException");
  Addr message = Zelk_NewStringUTF("pending");
  EXPECT_EQ(Zelk_SetPendingException(name, message), 0);
  Addr missing = Zelk_NewStringUTF("java.lang.Nothing");
  EXPECT_EQ(Zelk_SetPendingException(missing, message), -1);
  return 5;
}

TEST(NativeBridge, StubNativesReadTheArgumentBlockAndThrowThePendingException) {
  setUpRuntime();
  EXPECT_EQ(callFixture(fx_callStub, 2, 3, 4, stubData(stubSum)), 14);
  Addr e = callFixture(fx_callStub, 0, 0, 0, stubData(stubPending));
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::Arithmetic);
  EXPECT_EQ(text(zelk::defaultExceptionMessage(e)), u"pending");
  EXPECT_EQ(Zelk_nativeArgs, 0u) << "the enclosing block is restored";
  EXPECT_EQ(g_failures, 0) << "the caller's r4 survives the stub";
}

// Sizes returned by the entries include the terminating zero. The first text takes 1 + 2 + 3 bytes
// for its three characters, plus one, which makes 7.
TEST(NativeBridge, StringEntriesConvertModifiedUtf8AndLatin1) {
  setUpRuntime();
  Addr s = Zelk_NewStringUTF("a\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(text(s), u"a\u00e9\u20ac");
  char buffer[16];
  EXPECT_EQ(Zelk_GetStringUTF(s, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "a\xc3\xa9\xe2\x82\xac");
  Addr e9 = Zelk_NewStringFromUnicode(reinterpret_cast<const uint16_t*>(u"\u00e9"), 1);
  EXPECT_EQ(Zelk_GetStringUTF(e9, buffer, 3), 3);
  // U+00E9 needs two bytes and a terminator, so 3 is the smallest buffer that works. With 2 the
  // UTF entry fails and leaves an empty string, not half a character.
  EXPECT_EQ(Zelk_GetStringUTF(e9, buffer, 2), -1);
  EXPECT_EQ(buffer[0], 0);
  Addr five = Zelk_NewStringUTF("hello");
  // The Latin-1 entry also returns -1 when the buffer is short, but keeps what fits: three
  // characters and the terminator in 4 bytes.
  EXPECT_EQ(Zelk_GetStringLatin1(five, buffer, 4), -1);
  EXPECT_STREQ(buffer, "hel");
  EXPECT_EQ(Zelk_GetStringRangeLatin1(five, 1, 3, buffer, 16), 4);
  EXPECT_STREQ(buffer, "ell");
  // The count of 6 covers x, the three bytes of U+20AC, y and a lone lead byte c3 whose second
  // byte lies outside the count.
  Addr counted = Zelk_NewStringFromUtf8Bytes(reinterpret_cast<const uint8_t*>("x\xe2\x82\xacy\xc3"), 6);
  EXPECT_EQ(text(counted), u"x\u20acy") << "the cut sequence at the end is dropped";
  // With 1 as the second argument, slashes in the text become dots.
  EXPECT_EQ(text(Zelk_NewStringFromUtf8("java/lang/Object", 1)), u"java.lang.Object");
  // The OrNull entries answer bad input with 0 instead of throwing, so they can be called here
  // with no Java caller to receive an exception.
  EXPECT_EQ(Zelk_NewStringFromUnicodeOrNull(nullptr, 3), 0u);
  EXPECT_EQ(Zelk_NewStringOfLengthOrNull(-1), 0u);
}

// The VM thread's native stack for stub natives.
constexpr uint32_t kNativeStackSize = 64 * 1024;
Addr g_nativeStack = 0;
bool inNativeStack(Addr a) { return a >= g_nativeStack && a < g_nativeStack + kNativeStackSize; }
// Addresses of locals stand in for the stack pointer: each shows which stack a native was running
// on.
Addr g_spA1 = 0, g_spA2 = 0, g_spB = 0, g_spNested = 0;

// Called from Java that stubOuter itself called, so its frame has to lie below stubOuter's on the
// same stack.
int32_t stubNested() {
  uint32_t here;
  g_spNested = zelk::addrOf(&here);
  return 1;
}

int32_t stubOuter() {
  uint32_t here;
  g_spA1 = zelk::addrOf(&here);
  // While a native runs on this stack, the limit is that of the native stack, with kRuntimeReserve
  // bytes kept free at its low end.
  EXPECT_EQ(Zelk_stackLimit, g_nativeStack + zelk::kRuntimeReserve);
  // Java called from here runs on the native stack too, and a stub it calls stays there.
  callFixture(fx_callStub, 0, 0, 0, stubData(stubNested));
  zelk::callJava(code(fx_clinitSlow), 0);  // sleeps 10 ms: another thread runs meanwhile
  g_spA2 = zelk::addrOf(&here);
  return 2;
}

int32_t stubOther() {
  uint32_t here;
  g_spB = zelk::addrOf(&here);
  return 3;
}

// Has no return statement because Zelk_ThrowByCode does not come back.
int32_t stubThrows() { Zelk_ThrowByCode(kCodeIo); }

void ownerScript(JavaThread*) { callFixture(fx_callStub, 0, 0, 0, stubData(stubOuter)); }

void otherScript(JavaThread*) {
  // The argument is in microseconds. One millisecond lets the owner enter the native stack first,
  // and its own sleep of 10 ms then keeps that stack occupied when this thread makes its stub
  // calls.
  zelk::sleepCurrent(1000);
  callFixture(fx_callStub, 0, 0, 0, stubData(stubOther));
  Addr e = callFixture(fx_callStub, 0, 0, 0, stubData(stubThrows));
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::IoException);
}

TEST(NativeBridge, StubNativesRunOnTheNativeStackWhileItIsFree) {
  setUpRuntime();
  static uint8_t stack[kNativeStackSize] __attribute__((aligned(8)));
  g_nativeStack = zelk::addrOf(stack);
  // Must come before the threads start, as their stub calls pick a stack when they are made.
  zelk::setNativeStack(g_nativeStack, kNativeStackSize);
  start(newScriptThread(ownerScript, 5));
  start(newScriptThread(otherScript, 5));
  runUntilDone();
  EXPECT_TRUE(inNativeStack(g_spA1));
  EXPECT_TRUE(inNativeStack(g_spNested));
  EXPECT_LT(g_spNested, g_spA1) << "nested natives go deeper on the same stack";
  EXPECT_EQ(g_spA2, g_spA1);
  EXPECT_FALSE(inNativeStack(g_spB)) << "taken by the sleeping thread: the other stays home";
  EXPECT_EQ(g_log, "sS");
  EXPECT_FALSE(zelk::onNativeStack());
  // The throw above left the native stack free again: the next stub call moves there.
  g_spB = 0;
  callFixture(fx_callStub, 0, 0, 0, stubData(stubOther));
  EXPECT_TRUE(inNativeStack(g_spB));
  // Takes the static buffer out of use again, so that later tests do not run on it.
  zelk::setNativeStack(0, 0);
}

// Start 3 and length 5 reach position 8 in a string of 4 characters.
void badRange(Addr s) { Zelk_GetStringRangeUTF(s, 3, 5, nullptr, 0); }
// The throwing counterpart of Zelk_NewStringOfLengthOrNull, which returns 0 for a negative length.
void negativeLength(Addr) { Zelk_NewStringOfLength(-2); }

TEST(NativeBridge, ThrowingStringEntriesRaiseInTheCallingJava) {
  setUpRuntime();
  Addr s = Zelk_NewStringUTF("abcd");
  Addr e = callFixture(fx_callNative, native(badRange), s);
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::StringIndexOutOfBounds);
  e = callFixture(fx_callNative, native(negativeLength), 0);
  EXPECT_EQ(zelk::defaultExceptionKind(e), RtException::NegativeArraySize);
}

// A native that fills the native-call state area and then calls Java: the record no longer
// fits, and the Java caller gets StackOverflowError instead of an overrun area.
void fillThenCallJava(Addr) {
  // Static, since the area stores the addresses of these slots and not their values. The index
  // wraps at 600, so the same slot may be entered more than once.
  static Addr held[600];
  int n = 0;
  while (Zelk_nativeCallStateLimit - Zelk_nativeCallStateAdr > 4) zelk::pushReferenceEntry(&held[n++ % 600]);
  // At most four words are free at this point, too few for the record that a call into Java opens.
  // The next line is reached only if the call wrongly returns.
  zelk::callJava(code(fx_seven), 0);
  ++g_failures;
}

TEST(NativeBridge, AFullNativeCallStateAreaThrowsInsteadOfOverrunning) {
  setUpRuntime();
  uint32_t* limit = Zelk_nativeCallStateLimit;
  // The word at the limit lies just outside the area. Its value is kept so that a write past the
  // end shows up afterwards.
  uint32_t guard = limit[0];
  Addr e = callFixture(fx_callNative, native(fillThenCallJava), 0);
  EXPECT_EQ(e, zelk::preallocatedException(RtException::StackOverflow));
  EXPECT_EQ(limit[0], guard) << "nothing written past the area";
  EXPECT_EQ(g_failures, 0);
  // The throw must also unwind the bookkeeping: a record left open would outlive the native it
  // belonged to.
  EXPECT_FALSE(zelk::nativeRecordOpen());
}

// Has no exit of its own, so the assertion in pushReferenceEntry is what ends it.
void overfill() {
  static Addr held;
  for (;;) zelk::pushReferenceEntry(&held);
}

// The asserted condition is strict, so a push fails already when a single word is left.
// EXPECT_DEATH runs the statement in a child process, and the full area does not affect later
// tests.
TEST(NativeBridgeDeathTest, PushingPastTheAreaFailsTheAssertionWithItsReport) {
  setUpRuntime();
  EXPECT_DEATH(overfill(),
               "\\*\\*\\* ASSERTION FAILED in .*nativebridge.cpp\\([0-9]+\\):\n"
               "\\(Zelk_nativeCallStateAdr \\+ 1\\) < Zelk_nativeCallStateLimit");
}

// The call into Java is made straight from the test, with no Java caller above it that could take
// the exception.
TEST(NativeBridgeDeathTest, AnExceptionNobodyCatchesOnTheVmThreadIsFatal) {
  setUpRuntime();
  Addr e = zelk::rtServices().newException(RtException::IoException, nullptr);
  EXPECT_DEATH(zelk::callJava(code(fx_throwIt), e), "OPL_os_fatalError: Uncaught exception");
}

TEST(NativeBridgeDeathTest, FatalErrorsReportAtMost1005Characters) {
  setUpRuntime();
  std::string longText(1200, 'x');
  Addr message = Zelk_NewStringUTF(longText.c_str());
  // The pattern needs a newline directly after 1005 characters, so a longer or shorter cut of the
  // 1200 fails too.
  EXPECT_DEATH(Zelk_FatalError(message), "OPL_os_fatalError: x{1005}\n");
  EXPECT_DEATH(Zelk_FatalError(0), "OPL_os_fatalError: KNI_FatalError called");
}

// Records what the scheduler reports to the collector.
struct Recorder : zelk::RootVisitor {
  std::vector<zelk::StackSegment> segments;
  std::vector<Addr> slots;
  void segment(const zelk::StackSegment& s) override { segments.push_back(s); }
  void slot(Addr a) override { slots.push_back(a); }
};

// Global because a native called through fx_callNative receives a single word, already used for
// the object.
Recorder g_recorder;
Addr g_held, g_derived, g_array;

// Enumerates while its own entries are still in the area. The reference entry takes one word and
// the derived entry three, 16 bytes together. g_derived points 16 bytes into the object, so it can
// only be followed together with its base, g_array.
void enumerateInNative(Addr object) {
  g_held = object;
  g_array = object;
  g_derived = object + 16;
  zelk::pushReferenceEntry(&g_held);
  zelk::pushDerivedEntry(&g_derived, g_array);
  zelk::SchedulerRoots().enumerate(g_recorder);
}

void waitForever(JavaThread*) {
  Addr l = zelk::addrOf(newObject());
  // A thread must own a monitor before it waits on it, hence the enter first. Nothing notifies
  // this object, so the thread stays blocked for the rest of the test.
  zelk::monitorEnterObject(l);
  bool early;
  zelk::waitOnMonitor(zelk::getMonitor(l, true), 0, true, &early);
}

/// True when a is within the first bytes of fixture f.
bool inside(Addr a, uint32_t (*f)()) { return a > code(f) && a < code(f) + 64; }

TEST(NativeBridge, RootsNameEveryRunOfFramesAndTheNativesEntries) {
  setUpRuntime();
  ThreadRecord* blocked = newScriptThread(waitForever, 5);
  start(blocked);
  RtException failure;
  // Lets the new thread run until it blocks in its wait, so that its frames are there to be
  // enumerated later.
  zelk::runJavaSlice(1, &failure);
  ASSERT_EQ(blocked->state, zelk::kThreadBlocked);
  g_recorder = Recorder();
  JavaObject* o = newObject();
  callFixture(fx_callNative, native(enumerateInNative), zelk::addrOf(o));
  // The VM thread: the native's Java caller with its entries, then the test's own records.
  const auto& s = g_recorder.segments;
  ASSERT_GE(s.size(), 3u);
  EXPECT_TRUE(inside(s[0].returnAddress, fx_callNative));
  EXPECT_NE(s[0].fp, 0u);
  ASSERT_EQ(s[0].entriesEnd - s[0].entriesBegin, 16u);
  // The words follow the order of the pushes: the plain slot first, then the tag that marks a
  // triple, the address of the derived slot and the base value.
  const uint32_t* e = zelk::ptr<uint32_t>(s[0].entriesBegin);
  EXPECT_EQ(e[0], zelk::addrOf(&g_held));
  EXPECT_EQ(e[1], zelk::kNativeTripleTag);
  EXPECT_EQ(e[2], zelk::addrOf(&g_derived));
  EXPECT_EQ(e[3], g_array);
  EXPECT_EQ(s[1].fp, 0u) << "the test's call into Java: no frames below it";
  // The blocked thread: its run method, stopped in the native that waits.
  bool found = false;
  // Searched for by address, as the position of the blocked thread's segment is not fixed by this
  // test.
  for (const auto& seg : s) found = found || inside(seg.returnAddress, fx_scriptRun);
  EXPECT_TRUE(found);
  bool javaThreadSlot = false;
  // What is reported is the address of the record's field, not the object it refers to.
  for (Addr a : g_recorder.slots) javaThreadSlot = javaThreadSlot || a == zelk::addrOf(&blocked->javaThread);
  EXPECT_TRUE(javaThreadSlot);
}

}  // namespace
