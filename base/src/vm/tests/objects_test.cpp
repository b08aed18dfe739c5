// Object tests: type-check tables (display depths up to 4 and deeper, interfaces, arrays of
// references and primitives), the array-store check order, allocation entries and their
// errors, identity hashes, resizeArray, multi-dimensional arrays, built-in exceptions,
// interning and the deep copy between tasks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synthimage.h"

namespace zelk::test {
namespace {

// A class hierarchy for the type checks.
struct Types {
  // Builds a chain A to F, six classes deep, whose members each list J and I, and beside it K,
  // which lists only I. Classes refer to each other by address, so a superclass, interface or
  // component class has to be made before whatever uses it.
  explicit Types(SynthImage& img) {
    object = img.objectClass();
    i = img.makeInterface("I");
    j = img.makeInterface("J", {i});
    Addr parent = object;
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int d = 0; d < 6; ++d) {
      ClassSpec s;
      s.name = names[d];
      s.superclass = parent;
      s.instanceSize = 16;
      s.interfaces = {j, i};
      // Moving parent along makes each class the superclass of the next. With Object at depth 0, A
      // is at depth 1, D at 4, E at 5 and F at 6, which puts targets on both sides of the
      // display's limit.
      chain[d] = parent = img.makeClass(s);
    }
    ClassSpec k;
    k.name = "K";
    k.superclass = object;
    k.interfaces = {i};
    kc = img.makeClass(k);
    Addr intPrim = img.makePrimitive("int", typecode::kInt, 4);
    longPrim = img.makePrimitive("long", typecode::kLong, 8);
    Addr bytePrim = img.makePrimitive("byte", typecode::kByte, 1);
    intc = intPrim;
    objArr = img.objectArrayClass();
    // The second argument is the element size as a power of two (2 for four-byte ints and
    // references, 0 for bytes), and the last one tells whether the elements are references.
    aArr = img.makeArrayClass(chain[0], 2, true);
    bArr = img.makeArrayClass(chain[1], 2, true);
    iArr = img.makeArrayClass(i, 2, true);
    intArr = img.makeArrayClass(intPrim, 2, false);
    byteArr = img.makeArrayClass(bytePrim, 0, false);
    aArrArr = img.makeArrayClass(aArr, 2, true);
    intArrArr = img.makeArrayClass(intArr, 2, true);
    intArrArrArr = img.makeArrayClass(intArrArr, 2, true);
  }
  Addr object, i, j, chain[6], kc, intc, longPrim, objArr, aArr, bArr, iArr, intArr, byteArr,
      aArrArr, intArrArr, intArrArrArr;
};

// Allocates an instance or a 2-element array of a class.
Addr instanceOf(HeapFixture& f, Addr cls) {
  VmStatus st;
  // The status is not handed on, so a caller sees a failed allocation only as a zero address.
  if (ptr<ClassDescriptor>(cls)->flags & classflag::kArray) return f.objects.allocateArray(2, cls, &st);
  return f.objects.allocateObject(cls, &st);
}

// Each pair is asked twice, once through a real object and once through the classes alone, so the
// two checks cannot drift apart unnoticed.
TEST(TypeChecks, InstanceOfTable) {
  HeapFixture f;
  Types t(f.image);
  Addr A = t.chain[0], B = t.chain[1], D = t.chain[3], E = t.chain[4], F = t.chain[5];
  struct Case {
    const char* name;
    Addr cls, target;
    bool expected;
  } cases[] = {
      {"A is an Object", A, t.object, true},
      {"A is an A", A, A, true},
      {"B is an A (display depth 1)", B, A, true},
      {"D is an A", D, A, true},
      {"E is a D (display depth 4)", E, D, true},
      {"F is an E (depth 5: by superclasses)", F, E, true},
      {"F is an A", F, A, true},
      {"E is no F", E, F, false},
      {"A is no B", A, B, false},
      {"K is no A", t.kc, A, false},
      {"A implements I", A, t.i, true},
      {"A implements J", A, t.j, true},
      {"F implements I", F, t.i, true},
      {"K implements I", t.kc, t.i, true},
      {"K does not implement J", t.kc, t.j, false},
      {"A[] is an Object", t.aArr, t.object, true},
      {"A[] is an Object[]", t.aArr, t.objArr, true},
      {"B[] is an A[]", t.bArr, t.aArr, true},
      {"A[] is no B[]", t.aArr, t.bArr, false},
      {"A[] is an I[]", t.aArr, t.iArr, true},
      {"int[] is an Object", t.intArr, t.object, true},
      {"int[] is no Object[]", t.intArr, t.objArr, false},
      {"int[] is an int[]", t.intArr, t.intArr, true},
      {"byte[] is no int[]", t.byteArr, t.intArr, false},
      {"A[][] is an Object[]", t.aArrArr, t.objArr, true},
      {"A[][] is no A[]", t.aArrArr, t.aArr, false},
      {"Object[] is no A[]", t.objArr, t.aArr, false},
      {"A is no A[]", A, t.aArr, false},
  };
  for (const Case& c : cases) {
    Addr o = instanceOf(f, c.cls);
    ASSERT_NE(o, 0u) << c.name;
    EXPECT_EQ(isInstanceOf(o, c.target), c.expected) << c.name;
    // The argument order is the reverse of isInstanceOf: the target comes first and the class
    // being tested second.
    EXPECT_EQ(isAssignableFrom(c.target, c.cls), c.expected) << c.name << " (isAssignableFrom)";
  }
  EXPECT_FALSE(isInstanceOf(0, t.object)) << "null is no instance";
}

// Interfaces and primitives have no instances, so these pairs can only be asked through the
// classes. An interface is assignable to Object but not the other way round, and a primitive
// matches nothing but itself here.
TEST(TypeChecks, AssignabilityOfInterfacesAndPrimitives) {
  HeapFixture f;
  Types t(f.image);
  struct Case {
    const char* name;
    Addr target, source;
    bool expected;
  } cases[] = {
      {"I from J", t.i, t.j, true},
      {"J from I", t.j, t.i, false},
      {"Object from I", t.object, t.i, true},
      {"I from Object", t.i, t.object, false},
      {"int from int", t.intc, t.intc, true},
      {"int from long", t.intc, t.longPrim, false},
      {"Object from int", t.object, t.intc, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isAssignableFrom(c.target, c.source), c.expected) << c.name;
}

TEST(TypeChecks, CheckCast) {
  HeapFixture f;
  Types t(f.image);
  VmStatus st;
  // Zero is both the result of casting null and the result of a failed cast, so only the status
  // tells the two apart.
  EXPECT_EQ(checkCast(0, t.chain[0], &st), 0u);
  EXPECT_TRUE(st.ok()) << "null passes";
  Addr b = instanceOf(f, t.chain[1]);
  EXPECT_EQ(checkCast(b, t.chain[0], &st), b);
  EXPECT_TRUE(st.ok());
  EXPECT_EQ(checkCast(b, t.chain[2], &st), 0u);
  EXPECT_EQ(st.kind, ThrowKind::ClassCast);
}

// The array's element class is A: B is a subclass and may be stored, while K is unrelated and may
// not. The case with index 5 and a K value breaks two rules at once, which is what shows that the
// bounds are checked before the type.
TEST(TypeChecks, ArrayStoreChecksNullThenBoundsThenType) {
  HeapFixture f;
  Types t(f.image);
  VmStatus s0;
  Addr arr = f.objects.allocateArray(3, t.aArr, &s0);
  Addr k = instanceOf(f, t.kc);
  Addr b = instanceOf(f, t.chain[1]);
  struct Case {
    const char* name;
    Addr array;
    int32_t index;
    Addr value;
    ThrowKind expected;
  } cases[] = {
      {"null array", 0, 0, b, ThrowKind::NullPointer},
      {"bad index with a wrong type: bounds first", arr, 5, k, ThrowKind::ArrayIndexOutOfBounds},
      {"negative index", arr, -1, 0, ThrowKind::ArrayIndexOutOfBounds},
      {"wrong type", arr, 1, k, ThrowKind::ArrayStore},
      {"subclass stored", arr, 2, b, ThrowKind::None},
      {"null stored", arr, 0, 0, ThrowKind::None},
  };
  for (const Case& c : cases) {
    // A new status for each case keeps an earlier failure from showing up in a later one.
    VmStatus st;
    bool ok = checkArrayStore(c.array, c.index, c.value, &st);
    EXPECT_EQ(st.kind, c.expected) << c.name;
    EXPECT_EQ(ok, c.expected == ThrowKind::None) << c.name;
  }
  // Elements start 16 bytes into the array and take four bytes each, so index 2 lies at 16 + 8.
  // The check also performs the store when it succeeds.
  EXPECT_EQ(loadWord(arr + 16 + 8), b);
  EXPECT_EQ(loadWord(arr + 16 + 4), 0u) << "a refused store writes nothing";
}

// Counts backtrace fills.
class CountingHooks : public ObjectHooks {
 public:
  void fillBacktrace(Addr) override { ++fills; }
  int fills = 0;
};

TEST(Allocation, ObjectsErrorsAndLinks) {
  HeapFixture f;
  Types t(f.image);
  VmStatus st;
  EXPECT_EQ(f.objects.allocateObject(t.i, &st), 0u);
  EXPECT_EQ(st.kind, ThrowKind::Error) << "interfaces cannot be instantiated";
  ClassSpec abs;
  abs.name = "Abs";
  abs.superclass = t.object;
  abs.flags |= classflag::kAbstract;
  Addr absc = f.image.makeClass(abs);
  VmStatus st2;
  EXPECT_EQ(f.objects.allocateObject(absc, &st2), 0u);
  EXPECT_EQ(st2.kind, ThrowKind::Error);

  ClassSpec thr;
  thr.name = "Boom";
  thr.superclass = t.object;
  thr.flags |= classflag::kThrowable;
  Addr throwable = f.image.makeClass(thr);
  CountingHooks hooks;
  // The hooks go in after the two refused allocations, so the count covers only the Throwable made
  // next.
  f.objects.setHooks(&hooks);
  VmStatus st3;
  Addr e = f.objects.allocateObject(throwable, &st3);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(hooks.fills, 1) << "a Throwable gets its backtrace at once";

  // A finalizable class and a finalizable subclass share the link word of the topmost one.
  ClassSpec fin;
  fin.name = "Fin";
  fin.superclass = t.object;
  fin.flags |= classflag::kFinalizable;
  // The link is the last word of these 20 bytes, at 20 - 4 = 16. The subclass grows to 28 bytes
  // and still answers 16, because the offset is not taken from its own size.
  fin.instanceSize = 20;
  Addr finc = f.image.makeClass(fin);
  ClassSpec sub = fin;
  sub.name = "SubFin";
  sub.superclass = finc;
  sub.instanceSize = 28;
  Addr subc = f.image.makeClass(sub);
  EXPECT_EQ(finalizationLinkOffset(finc), 16u);
  EXPECT_EQ(finalizationLinkOffset(subc), 16u);
  // Zero stands for a class without a link. It cannot be mistaken for a real offset, since the
  // object header lies there.
  EXPECT_EQ(finalizationLinkOffset(t.object), 0u);
  VmStatus st4;
  Addr f1 = f.objects.allocateObject(finc, &st4);
  Addr f2 = f.objects.allocateObject(subc, &st4);
  // New objects go to the front of the list: the head is f2, its link leads to f1, and f1 ends the
  // list with zero.
  EXPECT_EQ(f.heap.roots().finalizationList, f2);
  EXPECT_EQ(loadWord(f2 + 16), f1);
  EXPECT_EQ(loadWord(f1 + 16), 0u);
}

// Compares requests refused for their size with one that passes the limit and then finds the 64 KB
// heap too small. The two refusals meet the same byte limit: 0x1fffc000 ints of four bytes are
// 0x7fff0000 bytes, just like the byte array, while 0x1fffbfff ints come to 0x7ffefffc.
TEST(Allocation, ArrayLimitsAndPinRequests) {
  HeapFixture f(64 * 1024, 64 * 1024);
  Types t(f.image);
  uint32_t used = f.heap.bytesInUse();
  struct Case {
    const char* name;
    int32_t length;
    Addr cls;
    ThrowKind expected;
  } cases[] = {
      {"negative", -1, t.intArr, ThrowKind::NegativeArraySize},
      {"0x1fffc000 ints refused before allocating", 0x1fffc000, t.intArr, ThrowKind::OutOfMemory},
      {"0x7fff0000 bytes refused", 0x7fff0000, t.byteArr, ThrowKind::OutOfMemory},
      {"just below the limit: heap exhausted", 0x1fffbfff, t.intArr, ThrowKind::PreallocatedOutOfMemory},
  };
  for (const Case& c : cases) {
    VmStatus st;
    // Each failing call must use up the request. If it stayed set, the next successful allocation
    // would be pinned although nobody asked for that.
    f.heap.pinNextAllocation();
    EXPECT_EQ(f.objects.allocateArray(c.length, c.cls, &st), 0u) << c.name;
    EXPECT_EQ(st.kind, c.expected) << c.name;
    EXPECT_EQ(f.heap.mode(), kModeNormal) << c.name << ": the pin request is dropped";
    EXPECT_EQ(f.heap.bytesInUse(), used) << c.name;
  }
  uint32_t collections = f.heap.collectionCount();
  // 20000 ints need 80016 bytes, more than the whole 64 KB heap. The try form takes no status and
  // answers zero without starting a collection, which the unchanged collection count confirms.
  EXPECT_EQ(f.objects.tryAllocateArray(20000, t.intArr), 0u) << "above the free bytes";
  EXPECT_EQ(f.heap.collectionCount(), collections);
  Addr a = f.objects.tryAllocateArray(10, t.intArr);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(ptr<ArrayHeader>(a)->length, 10);
  // A class that cannot be instantiated also gives a plain zero here, where allocateObject would
  // report Error.
  EXPECT_EQ(f.objects.tryAllocateObject(t.i), 0u);
}

// The expected values depend on the generator's state, so the order in which objects are first
// hashed matters: asking for b before a would swap their hashes.
TEST(IdentityHash, GeneratorSequenceAndStability) {
  HeapFixture f;
  Types t(f.image);
  Addr a = instanceOf(f, t.chain[0]);
  Addr b = instanceOf(f, t.chain[0]);
  EXPECT_EQ(f.objects.identityHash(a), 0x2468ad);
  EXPECT_EQ(f.objects.identityHash(b), 0x48d15b);
  EXPECT_EQ(f.objects.identityHash(a), 0x2468ad) << "stable";
  // The hash occupies the upper 24 bits of the status word at offset 4, above eight other bits.
  EXPECT_EQ(loadWord(a + 4) >> 8, 0x2468adu);
  Addr c = instanceOf(f, t.chain[0]);
  // Writing the status word by hand plants a hash with its top bit set. The arithmetic shift by 8
  // gives 0xff800000, which is -8388608.
  storeWord(c + 4, 0x80000000u);
  EXPECT_EQ(f.objects.identityHash(c), -8388608) << "sign-extended";
  // A generator that runs into 0 starts again from the seed instead of hashing to 0.
  f.objects.seedHash(0x00800000);
  Addr d = instanceOf(f, t.chain[0]);
  EXPECT_EQ(f.objects.identityHash(d), 0x2468ad);
  Addr img = f.image.makeString("s");
  uint32_t before = loadWord(img + 4);
  // The expected value is shifted without its sign, so this comparison holds only while the image
  // String's hash has its top bit clear.
  EXPECT_EQ(static_cast<uint32_t>(f.objects.identityHash(img)), before >> 8) << "image hash preassigned";
}

TEST(Arrays, ResizeInPlaceLeavesAFiller) {
  HeapFixture f;
  Types t(f.image);
  VmStatus st;
  // Ten ints take 16 + 40 = 56 bytes and nine take 52, so both fill a 64-byte block and the first
  // resize only changes the length.
  Addr a = f.objects.allocateArray(10, t.intArr, &st);
  // This neighbour marks where the first block ends, so the test can tell whether the space freed
  // by shrinking is still covered.
  Addr next = f.objects.allocateArray(1, t.intArr, &st);
  EXPECT_EQ(f.objects.resizeArray(a, 9, &st), a) << "both round to 64 bytes";
  EXPECT_EQ(ptr<ArrayHeader>(a)->length, 9);
  EXPECT_EQ(next, a + 64);
  EXPECT_EQ(f.objects.resizeArray(a, 2, &st), a);
  EXPECT_EQ(ptr<ArrayHeader>(a)->length, 2);
  // Two ints need 24 bytes, rounded to 32. The other 32 bytes of the old block become the filler:
  // 16 for its header leave room for (32 - 16) / 4 = 4 ints.
  Addr filler = a + 32;
  EXPECT_EQ(loadWord(filler), loadWord(a)) << "filler is an array of the same class";
  EXPECT_EQ(ptr<ArrayHeader>(filler)->length, 4);
  EXPECT_EQ(blockSizeFor(objectSize(filler)), 32u);
  std::vector<Addr> walk;
  forEachBlock(f.heap, [&](Addr b, uint32_t, bool free) {
    if (!free) walk.push_back(b);
  });
  EXPECT_EQ(walk, (std::vector<Addr>{a, filler, next})) << "the chunk still walks block by block";
  // Forty ints need 176 bytes and the array's block is now 32, so growing has to return a new
  // array. A caller must go on with the returned address, not the old one.
  Addr grown = f.objects.resizeArray(a, 40, &st);
  EXPECT_NE(grown, a);
  EXPECT_EQ(ptr<ArrayHeader>(grown)->length, 40);
  Addr obj = instanceOf(f, t.chain[0]);
  EXPECT_EQ(f.objects.resizeArray(obj, 3, &st), obj) << "non-arrays unchanged";
  EXPECT_EQ(f.objects.resizeArray(0, 3, &st), 0u);
}

// Arrays are built from the innermost dimension outwards. allocateMultiArray takes a finished
// inner array, uses that very array as element 0 and makes separate ones of the same shape for the
// other elements.
TEST(Arrays, MultiDimensional) {
  HeapFixture f;
  Types t(f.image);
  VmStatus st;
  Addr inner = f.objects.allocateArray(5, t.intArr, &st);
  // An inner array is passed even for an outer length of zero, where no element can hold it.
  Addr outer0 = f.objects.allocateMultiArray(0, inner, t.intArrArr, &st);
  ASSERT_NE(outer0, 0u);
  EXPECT_EQ(ptr<ArrayHeader>(outer0)->length, 0) << "new int[0][5]";
  Addr row = f.objects.allocateArray(2, t.intArr, &st);
  Addr m = f.objects.allocateMultiArray(3, row, t.intArrArr, &st);
  ASSERT_EQ(ptr<ArrayHeader>(m)->length, 3);
  EXPECT_EQ(loadWord(m + 16), row);
  Addr r1 = loadWord(m + 20), r2 = loadWord(m + 24);
  EXPECT_NE(r1, row);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(ptr<ArrayHeader>(r2)->length, 2);
  EXPECT_EQ(classOfObject(r2), t.intArr);
  // new int[2][3][4]
  Addr t4 = f.objects.allocateArray(4, t.intArr, &st);
  Addr mid = f.objects.allocateMultiArray(3, t4, t.intArrArr, &st);
  Addr cube = f.objects.allocateMultiArray(2, mid, t.intArrArrArr, &st);
  // Element 1 is one that the call had to make itself. Its rows must be new as well: if it pointed
  // at t4, a write through one plane would show in the other.
  Addr mid1 = loadWord(cube + 20);
  ASSERT_NE(mid1, mid);
  ASSERT_EQ(ptr<ArrayHeader>(mid1)->length, 3);
  for (int i = 0; i < 3; ++i) {
    Addr leaf = loadWord(mid1 + 16 + 4 * i);
    ASSERT_NE(leaf, 0u);
    EXPECT_EQ(ptr<ArrayHeader>(leaf)->length, 4);
    EXPECT_NE(leaf, t4);
  }
}

// The position in names is the exception number, so the order matters, and the array needs an
// entry, possibly null, for each number below kBuiltinExceptionCount.
TEST(BuiltinExceptions, NumbersAndUnknownOnes) {
  HeapFixture f;
  const char* names[] = {"NullPointerException", "ArithmeticException", "ArrayIndexOutOfBoundsException",
                         "Error", nullptr, "IncompatibleClassChangeError", "ClassCastException",
                         "NoClassDefFoundError"};
  for (uint32_t i = 0; i < kBuiltinExceptionCount; ++i) {
    // Number 4 is a gap. Its class stays unset, and the later loop expects it to be treated like a
    // number outside the table.
    if (names[i] == nullptr) continue;
    ClassSpec s;
    s.name = names[i];
    s.superclass = f.image.objectClass();
    s.flags |= classflag::kThrowable;
    // The object space finds the classes through this table, so it has to be filled before the
    // first newBuiltinException call.
    f.objects.known().builtin[i] = f.image.makeClass(s);
  }
  for (uint32_t i : {0u, 2u, 6u, 7u}) {
    VmStatus st;
    Addr e = f.objects.newBuiltinException(i, &st);
    ASSERT_NE(e, 0u) << i;
    EXPECT_EQ(classOfObject(e), f.objects.known().builtin[i]) << i;
  }
  // One number is the gap and two lie past the eight names. All three give Fatal instead of an
  // exception object.
  for (uint32_t i : {4u, 8u, 100u}) {
    VmStatus st;
    EXPECT_EQ(f.objects.newBuiltinException(i, &st), 0u) << i;
    EXPECT_EQ(st.kind, ThrowKind::Fatal) << i;
    EXPECT_STREQ(st.message, "unknown exception type") << i;
  }
}

// A heap String over a fresh char[].
Addr heapString(HeapFixture& f, const std::string& text) {
  VmStatus st;
  Addr chars = f.objects.allocateArray(static_cast<int32_t>(text.size()), f.image.charArrayClass(), &st);
  // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended: 0xe9 becomes
  // 0x00e9, not 0xffe9.
  for (size_t i = 0; i < text.size(); ++i) ptr<uint16_t>(chars + 16)[i] = static_cast<uint8_t>(text[i]);
  Addr s = f.objects.allocateObject(f.image.stringClass(), &st);
  StringObject& so = *ptr<StringObject>(s);
  so.value = chars;
  // The offset counts bytes from the start of the char array, so 16 skips its header and points at
  // the first character.
  so.offset = 16;
  so.length = static_cast<int32_t>(text.size());
  return s;
}

TEST(Interning, ImageTableThenDynamicTable) {
  HeapFixture f;
  Addr hello = f.image.makeString("hello");
  // The image String is entered in the table by hand below, so its flag has to be set by hand too.
  ptr<StringObject>(hello)->interned = 1;
  std::vector<Addr> buckets(kImageInternBuckets, 0);
  // The bucket is the hash masked with the bucket count minus one, which works as a remainder only
  // if the count is a power of two. A String put into another bucket would not be found by its
  // hash.
  buckets[static_cast<uint32_t>(stringHash(hello)) & (kImageInternBuckets - 1)] = hello;
  Addr table = f.image.makeImageArray(f.image.stringArrayClass(), buckets);
  VmStatus st;
  ASSERT_TRUE(f.objects.initInterning(table, f.image.stringArrayClass(), &st));
  EXPECT_EQ(f.objects.internString(hello, true, &st), hello) << "already interned";
  // An equal String from the heap resolves to the image's own, so nothing is added to the dynamic
  // table for it.
  EXPECT_EQ(f.objects.internString(heapString(f, "hello"), true, &st), hello);
  Addr world = heapString(f, "world");
  // With false a miss just gives zero and leaves the table alone, which is why the next call still
  // has to add the String.
  EXPECT_EQ(f.objects.internString(world, false, &st), 0u) << "lookup without adding";
  Addr w1 = f.objects.internString(world, true, &st);
  ASSERT_NE(w1, 0u);
  EXPECT_NE(w1, world) << "a movable String is copied first";
  // Later lookups must keep returning this same address, so the copy must not be moved by a
  // collection.
  EXPECT_EQ(status::pinCount(loadWord(w1 + 4)), 1u) << "the copy is pinned";
  EXPECT_EQ(ptr<StringObject>(w1)->interned, 1);
  EXPECT_TRUE(stringEquals(w1, world));
  EXPECT_EQ(f.objects.internString(heapString(f, "world"), true, &st), w1);
  EXPECT_EQ(f.objects.internString(heapString(f, "world"), false, &st), w1);
}

TEST(DeepCopy, SharesImageObjectsAndCopiesGraphsOnce) {
  HeapFixture f;
  Types t(f.image);
  ClassSpec n;
  n.name = "Pair";
  n.superclass = f.image.objectClass();
  n.instanceSize = 24;
  // Only the words at 12 and 16 are references. The word at 20 is plain data, so the copy must
  // carry its 77 over unchanged.
  n.refOffsets = {12, 16};
  Addr pair = f.image.makeClass(n);
  ClassSpec task = n;
  task.name = "Task";
  Addr taskc = f.image.makeClass(task);
  // Tasks are recognised by this registered class. Task has the same layout as Pair, so without
  // the entry nothing would set its instances apart.
  f.objects.known().task = taskc;
  VmStatus st;
  EXPECT_EQ(f.objects.deepCopy(0, &st), 0u);
  Addr img = f.image.makeString("shared");
  EXPECT_EQ(f.objects.deepCopy(img, &st), img) << "library image objects are shared";
  Addr tk = f.objects.allocateObject(taskc, &st);
  EXPECT_EQ(f.objects.deepCopy(tk, &st), tk) << "Task objects are shared";

  Addr s = heapString(f, "text");
  Addr sc = f.objects.deepCopy(s, &st);
  ASSERT_NE(sc, 0u);
  EXPECT_NE(sc, s);
  // The characters are copied along with the String, so the copy shares no heap storage with the
  // original.
  EXPECT_NE(ptr<StringObject>(sc)->value, ptr<StringObject>(s)->value);
  EXPECT_TRUE(stringEquals(sc, s));

  Addr ints = f.objects.allocateArray(3, t.intArr, &st);
  for (int i = 0; i < 3; ++i) storeWord(ints + 16 + 4 * i, 100 + i);
  Addr ic = f.objects.deepCopy(ints, &st);
  EXPECT_NE(ic, ints);
  // Offset 24 is element 2, 16 + 2 * 4, which was filled with 100 + 2.
  EXPECT_EQ(loadWord(ic + 24), 102u);

  // A cycle a <-> b with a shared leaf: copied once each, shape kept.
  Addr a = f.objects.allocateObject(pair, &st);
  Addr b = f.objects.allocateObject(pair, &st);
  Addr leaf = heapString(f, "leaf");
  storeWord(a + 12, b);
  storeWord(b + 12, a);
  storeWord(a + 16, leaf);
  storeWord(b + 16, leaf);
  storeWord(a + 20, 77);
  // The links back to a and to the leaf mean the copy must remember what it has already copied.
  // Without that the cycle would never end and the leaf would be duplicated.
  Addr ac = f.objects.deepCopy(a, &st);
  ASSERT_TRUE(st.ok());
  Addr bc = loadWord(ac + 12);
  EXPECT_NE(ac, a);
  EXPECT_NE(bc, b);
  EXPECT_EQ(loadWord(bc + 12), ac) << "the cycle closes on the copy";
  EXPECT_EQ(loadWord(ac + 16), loadWord(bc + 16)) << "a shared object is copied once";
  EXPECT_NE(loadWord(ac + 16), leaf);
  EXPECT_EQ(loadWord(ac + 20), 77u);
  EXPECT_EQ(f.heap.localRootCount(), 0u);

  // Finalizable objects (native peers) are refused.
  ClassSpec fin;
  fin.name = "Peer";
  fin.superclass = f.image.objectClass();
  fin.flags |= classflag::kFinalizable;
  fin.instanceSize = 20;
  Addr peer = f.objects.allocateObject(f.image.makeClass(fin), &st);
  // The peer is wrapped in an array so that it is met while copying the graph, not at its root.
  // One such object makes the whole copy fail.
  Addr holder = f.objects.allocateArray(1, f.image.objectArrayClass(), &st);
  storeWord(holder + 16, peer);
  VmStatus st2;
  EXPECT_EQ(f.objects.deepCopy(holder, &st2), 0u);
  EXPECT_EQ(st2.kind, ThrowKind::Error);
  EXPECT_EQ(f.heap.localRootCount(), 0u);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

TEST(DeepCopy, TooLargeGraphIsRefusedNotFatal) {
  HeapFixture f(4u << 20);
  VmStatus st;
  // The graph has 24001 objects: the array, 12000 Strings and a char array for each String.
  const int32_t n = 12000;
  Addr arr = f.objects.allocateArray(n, f.image.objectArrayClass(), &st);
  for (int32_t i = 0; i < n; ++i) {
    // Making the String allocates twice, and a collection may move the array meanwhile. The root
    // slot follows it, so the address must be read back from the slot before the root is popped
    // and before the store.
    Addr slot = f.heap.pushLocalRoot(arr);
    Addr s = heapString(f, "s" + std::to_string(i));
    arr = loadWord(slot);
    f.heap.popLocalRoots(1);
    storeWord(arr + 16 + 4 * static_cast<uint32_t>(i), s);
  }
  VmStatus st2;
  EXPECT_EQ(f.objects.deepCopy(arr, &st2), 0u);
  EXPECT_EQ(st2.kind, ThrowKind::Error);
  EXPECT_EQ(f.heap.localRootCount(), 0u) << "local roots given back";
}

// A chain of nested Object[1] arrays: depth 32 is copied whole, depth 33 is refused with
// Error (the copy recurses on a small native stack), and the local roots are given back.
TEST(DeepCopy, NestingBeyondTheLimitIsRefused) {
  HeapFixture f;
  struct Case {
    int32_t levels;
    bool copied;
  } cases[] = {{1, true}, {32, true}, {33, false}, {500, false}};
  for (const Case& c : cases) {
    VmStatus st;
    Addr chain = 0;
    // The chain grows from the inside out: the first array holds zero and each later one holds the
    // array made before it.
    for (int32_t i = 0; i < c.levels; ++i) {
      Addr slot = f.heap.pushLocalRoot(chain);
      Addr a = f.objects.allocateArray(1, f.image.objectArrayClass(), &st);
      ASSERT_NE(a, 0u);
      // The value comes from the root slot rather than from chain, because the allocation just
      // above may have moved the previous array.
      storeWord(a + 16, loadWord(slot));
      f.heap.popLocalRoots(1);
      chain = a;
    }
    VmStatus st2;
    Addr copy = f.objects.deepCopy(chain, &st2);
    EXPECT_EQ(copy != 0, c.copied) << c.levels << " levels";
    EXPECT_EQ(st2.kind, c.copied ? ThrowKind::None : ThrowKind::Error) << c.levels << " levels";
    // This must hold after a refusal as well, when the recursion is left halfway with roots still
    // pushed.
    EXPECT_EQ(f.heap.localRootCount(), 0u) << c.levels << " levels";
    int32_t depth = 0;
    // Follows element 0 of each copied array until zero. A refused copy starts at zero and is not
    // walked at all.
    for (Addr x = copy; x != 0; x = loadWord(x + 16)) ++depth;
    if (c.copied) EXPECT_EQ(depth, c.levels) << "the whole chain is copied";
  }
}

}  // namespace
}  // namespace zelk::test
