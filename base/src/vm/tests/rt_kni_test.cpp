// The native-interface checks over a synthetic image: passing cases, and every failure as a
// fatal report with its message.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gcworld.h"
#include "allocentries.h"
#include "kni.h"
#include "objectmodel.h"
#include "nativeentries.h"
#include "rt_harness.h"

using namespace rttest;
using zelk::Addr;

namespace {

// One object for each kind the checks tell apart: a node, an int array of 4, an object array of 3
// and a string of 5 characters. The tests count their range limits from these lengths, so changing
// one here shifts which calls pass and which fail.
struct KniWorld {
  zelk::test::GcWorld world;
  Addr node, ints, objects, string;
  KniWorld() {
    setUpRuntime();
    // The checks for kinds 'S' and 'C' need these two classes, so they are set before a test
    // verifies a string or a class.
    zelk::setKniClasses(world.f.image.stringClass(), world.f.image.classClass());
    zelk::VmStatus st;
    node = world.newNode(1, 2);
    ints = world.newIntArray(4);
    objects = world.f.objects.allocateArray(3, world.objectArray, &st);
    string = world.f.image.makeString("hello");
  }
};

TEST(KniChecks, ValidArgumentsPass) {
  KniWorld k;
  zelk::verifyObject(k.node, 'O');
  zelk::verifyObject(0, 'o');
  zelk::verifyObject(k.string, 'S');
  zelk::verifyObject(k.world.node, 'C');
  zelk::verifyObject(k.ints, 'A');
  uint16_t chars[3];
  // Offset 1 and length 3 of "hello" give e, l, l, which fills chars exactly.
  zelk::getStringRange(k.string, 1, 3, chars);
  EXPECT_EQ(chars[0], 'e');
  EXPECT_EQ(chars[2], 'l');
  // Index 3 is the last valid one of the four elements; the death test below uses 4.
  zelk::verifyArray(k.ints, 3, zelk::typecode::kInt, 0);
  zelk::verifyArray(k.objects, 0, 16, k.node);
  // This call stores as well as checks: element 2 lies at 16 + 2 * 4 bytes from the start of the
  // array, where the next line reads it back.
  zelk::verifyArraySetObj(k.objects, 2, k.node);
  EXPECT_EQ(zelk::loadWord(k.objects + 16 + 8), k.node);
  int32_t values[2] = {7, 9};
  // With true the copy goes from values into the array. Elements 2 and 3 become 7 and 9, and 2 + 2
  // just reaches the length of 4.
  zelk::verifyArrayCopy(k.ints, 2, 2, values, true);
  EXPECT_EQ(zelk::loadWord(k.ints + 16 + 12), 9u);
  zelk::verifyObjectArrayContents(k.objects, k.world.node);
}

// EXPECT_DEATH runs its statement in a child process, so a fatal report there leaves this process
// and its world usable for the next row.
TEST(KniChecksDeathTest, EveryFailureIsFatalWithItsMessage) {
  KniWorld k;
  int32_t memory[8];
  uint16_t chars[8];
  // An object whose DispatchTable names something that is not a class descriptor.
  static uint32_t fakeTable[3];
  static uint32_t fakeObject[4];
  // The node is an ordinary instance, so going from the object to its table and on to the class
  // ends at something that does not describe a class.
  fakeTable[0] = k.node;
  fakeObject[0] = zelk::addrOf(fakeTable);
  // The range rows sit just past a limit: 3 + 3 = 6 exceeds the string's 5 characters, index 4 is
  // one past the int array's end, and copying 2 elements from index 3 would need a length of 5.
  const struct {
    std::function<void()> call;
    const char* message;
  } table[] = {
      {[&] { zelk::verifyObject(0, 'O'); }, "Invalid NULL pointer"},
      {[&] { zelk::verifyObject(k.node, 'S'); }, "Object not of type java.lang.String"},
      {[&] { zelk::verifyObject(k.node, 'C'); }, "Object not of type java.lang.Class"},
      {[&] { zelk::verifyObject(k.node, 'A'); }, "Object not an array"},
      {[&] { zelk::verifyObject(zelk::addrOf(fakeObject), 'O'); }, "Object Invalid"},
      {[&] { zelk::getStringRange(k.string, 3, 3, chars); }, "Bad offset/index of string"},
      {[&] { zelk::getStringRange(k.string, -1, 1, chars); }, "Bad offset/index of string"},
      {[&] { zelk::verifyArray(k.ints, 4, zelk::typecode::kInt, 0); }, "Array index out of bounds."},
      {[&] { zelk::verifyArray(k.ints, 0, zelk::typecode::kByte, 0); },
       "Array referenced with wrong component"},
      {[&] { zelk::verifyArray(k.objects, 0, zelk::typecode::kInt, 0); },
       "Attempting to store primitive in an object array"},
      {[&] { zelk::verifyArraySetObj(k.ints, 0, k.node); },
       "Attempt to set array element to wrong type"},
      {[&] { zelk::verifyArrayCopy(k.objects, 0, 1, memory, false); },
       "raw array access is only for primitive types"},
      {[&] { zelk::verifyArrayCopy(k.ints, 3, 2, memory, false); }, "Invalid array range"},
  };
  for (const auto& row : table) {
    // The message is matched as a regular expression against the child's error output, so a full
    // stop in it matches any character.
    EXPECT_DEATH(row.call(), std::string("OPL_os_fatalError: ") + row.message) << row.message;
  }
  // A raw store puts an int array into element 0 without passing through the checking setter, so
  // the contents check has a non-node element to find.
  zelk::storeWord(k.objects + 16, k.ints);
  EXPECT_DEATH(zelk::verifyObjectArrayContents(k.objects, k.world.node),
               "OPL_os_fatalError: Invalid object type in array");
}

// An object of a class made for the test: an int field at offset 12 and a field of the node
// class (number 99) at offset 16, no superclass.
struct FieldWorld {
  // The object points to table and table to cls, all inside this struct, so a FieldWorld must stay
  // where it was built; a copy would still point into the first one.
  KniWorld k;
  alignas(8) uint8_t cls[zelk::layout::CLASS_MEMBERS + 2 * sizeof(zelk::MemberEntry)] = {};
  uint32_t table[4] = {};
  uint32_t object[6] = {};
  static Addr nodeClass;
  FieldWorld() {
    // The copied bytes make cls look like a genuine class descriptor; the fields set below then
    // replace what differs.
    std::memcpy(cls, zelk::ptr<void>(k.world.node), zelk::layout::CLASS_MEMBERS);
    auto* d = reinterpret_cast<zelk::ClassDescriptor*>(cls);
    d->superclass = 0;
    // The upper half counts fields and the lower half methods, so this means two fields and no
    // methods, and the field entries start at members()[0].
    d->memberCounts = 2u << 16;
    // The second word holds the field's type number in its upper half, and the third its offset:
    // type 10 at offset 12, then class number 99 at offset 16.
    d->members()[0] = {0, (10u << 16) | 1, 12, 0};
    d->members()[1] = {0, (99u << 16) | 2, 16, 0};
    table[0] = zelk::addrOf(cls);
    object[0] = zelk::addrOf(table);
    nodeClass = k.world.node;
    // The lambda captures nothing, which is why nodeClass is static. Number 99 resolves to the
    // node class and other numbers to no class.
    zelk::setKniClassResolver([](int32_t n) { return n == 99 ? nodeClass : Addr{0}; });
  }
  Addr obj() { return zelk::addrOf(object); }
};
Addr FieldWorld::nodeClass = 0;

TEST(KniChecks, FieldAccessesOfTheDeclaredType) {
  FieldWorld f;
  zelk::verifyField(f.obj(), 12, zelk::typecode::kInt, 0);
  zelk::verifyField(f.obj(), 16, 99, f.k.node);
  // Null is accepted for a field of a class type.
  zelk::verifyField(f.obj(), 16, 99, 0);
  zelk::verifyField(0, 0x1000, zelk::typecode::kInt, 0);  // a static field by address
  // The entry point also stores the value: offset 16 is word 4 of the object.
  Zelk_VerifyFieldSetObj(f.obj(), 16, 99, f.k.node);
  EXPECT_EQ(f.object[4], f.k.node);
}

TEST(KniChecksDeathTest, FieldFailuresAreFatalWithTheirMessages) {
  FieldWorld f;
  // Offset 20 still lies inside the six-word object, but no member entry names it, so it is
  // reported like a null field ID. The last two rows go through the exported entry points.
  const struct {
    std::function<void()> call;
    const char* message;
  } table[] = {
      {[&] { zelk::verifyField(f.obj(), 0, zelk::typecode::kInt, 0); },
       "Attempt to access field with a NULL KNI jfieldID"},
      {[&] { zelk::verifyField(f.obj(), 20, zelk::typecode::kInt, 0); },
       "Attempt to access field with a NULL KNI jfieldID"},
      {[&] { zelk::verifyField(f.obj(), 12, zelk::typecode::kByte, 0); }, "Field referenced as invalid primitive"},
      {[&] { zelk::verifyField(f.obj(), 16, zelk::typecode::kInt, 0); }, "Field referenced as invalid primitive"},
      {[&] { zelk::verifyField(f.obj(), 16, 99, f.k.string); }, "Field being set to Object of invalid type!"},
      {[&] { Zelk_VerifyFieldSetObj(f.obj(), 12, zelk::typecode::kInt, 0); },
       "Field referenced as invalid primitive"},
      {[&] { Zelk_GetStringRange(f.k.node, 0, 1, nullptr); }, "Object not of type java.lang.String"},
  };
  for (const auto& row : table) {
    EXPECT_DEATH(row.call(), std::string("OPL_os_fatalError: ") + row.message) << row.message;
  }
}

TEST(NativeEntries, InternedNamesInstancesAndAllocation) {
  KniWorld k;
  zelk::setObjectSpace(&k.world.f.objects);
  Addr object = k.world.f.image.makeString("java.lang.Object");
  zelk::ptr<zelk::StringObject>(object)->interned = 1;
  std::vector<Addr> buckets(zelk::kImageInternBuckets, 0);
  // The bucket index is the hash masked with the bucket count minus one, which works only while
  // that count is a power of two. A string in another bucket would not be found by its hash.
  buckets[static_cast<uint32_t>(zelk::stringHash(object)) & (zelk::kImageInternBuckets - 1)] = object;
  zelk::VmStatus st;
  ASSERT_TRUE(k.world.f.objects.initInterning(
      k.world.f.image.makeImageArray(k.world.f.image.stringArrayClass(), buckets),
      k.world.f.image.stringArrayClass(), &st));
  // The arguments after the name are offset, length and whether slashes become dots; a length of
  // -1 takes the rest of the text.
  EXPECT_EQ(Zelk_LookupInternedName("java/lang/Object", 0, -1, 1), object);
  EXPECT_EQ(Zelk_LookupInternedName("java/lang/Object", 0, -1, 0), 0u) << "slashes stay";
  // Skipping 2 characters and taking 16 leaves exactly java.lang.Object, without the brackets.
  EXPECT_EQ(Zelk_LookupInternedName("<<java.lang.Object>>", 2, 16, 0), object);
  EXPECT_EQ(Zelk_LookupInternedName("java.lang.Obj", 0, -1, 0), 0u);
  EXPECT_EQ(Zelk_LookupInternedName("abc", 2, 5, 0), 0u) << "a range past the end";
  EXPECT_EQ(Zelk_IsInstance(k.world.node, k.node), 1);
  EXPECT_EQ(Zelk_IsInstance(k.world.node, k.ints), 0);
  EXPECT_EQ(Zelk_IsAssignableFrom(k.world.f.image.objectClass(), k.world.node), 1);
  Addr fresh = Zelk_AllocObject(k.world.node);
  EXPECT_EQ(zelk::classOfObject(fresh), k.world.node);
}

}  // namespace
