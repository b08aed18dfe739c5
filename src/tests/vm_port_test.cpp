// The event paths' VM port as the Java side fills it, over the class library image: an
// upcall event drained on the VM thread reaches the dispatch slot with its items made as the
// image's own int arrays, Strings and Object array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nativebridge.h"
#include "nativestrings.h"
#include "test_root.h"
#include "vmstart.h"
#include "zelk_os.h"
#include "zelk_upcall.h"
#include "zelk_vm_links.h"
#include "zelk_vmport.h"

namespace {

using zelk::Addr;

// args is a bare heap address that nothing here keeps alive, so the tests read it straight after
// the drain.
struct Delivered {
  int32_t target = 0, kind = 0, subtype = 0;
  Addr args = 0;
  int calls = 0;
};
Delivered g_delivered;

void captureUpcall(int32_t target, int32_t kind, int32_t subtype, JRef args) {
  // The new record is built in full before it is assigned, so calls continues from the old count
  // while the other fields are replaced.
  g_delivered = {target, kind, subtype, zelk::addrOf(args), g_delivered.calls + 1};
}

/// The dotted name of an object's class.
std::string className(Addr o) {
  Addr name = zelk::ptr<zelk::ClassDescriptor>(zelk::classOfObject(o))->name;
  zelk::StringChars c = zelk::stringChars(name);
  return std::string(c.chars, c.chars + c.length);
}

/// The characters of a String as 8-bit text.
std::string text(Addr s) {
  zelk::StringChars c = zelk::stringChars(s);
  return std::string(c.chars, c.chars + c.length);
}

/// The length of an array.
int32_t arrayLength(Addr a) { return zelk::ptr<zelk::ArrayHeader>(a)->length; }

/// The elements of an int array.
std::vector<int32_t> ints(Addr a) {
  std::vector<int32_t> v(static_cast<size_t>(arrayLength(a)));
  // Elements are 4 bytes wide and start ARRAY_DATA bytes into the object, so element 2 lies at
  // ARRAY_DATA + 8.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int32_t>(zelk::loadWord(a + zelk::layout::ARRAY_DATA + 4 * i));
  return v;
}

/// Element i of an Object array.
Addr element(Addr a, uint32_t i) { return zelk::loadWord(a + zelk::layout::ARRAY_DATA + 4 * i); }

class VmPort : public ::testing::Test {
 protected:
  // The order matters: the VM needs its heap and links before it starts, and the port is read
  // after the start because the Java side fills it.
  void SetUp() override {
    OPL_os_setHeapSizeWord(2 << 20);
    ASSERT_EQ(OPL_os_allocateHeap(), 0);
    OPL_vm_linkWithPort(nullptr);
    Zelk_StartVm(0, nullptr);
    ASSERT_TRUE(zelk::javaRunning());
    ZelkVmPort port = zelkVmPort();
    saved = port;
    // Only the final delivery is replaced. The slots that create arrays and Strings stay the real
    // ones, so the captured objects are genuine.
    port.dispatchUpcall = captureUpcall;
    Zelk_setVmPort(&port);
    queue = Zelk_createUpcallQueue(128, 0);
    ASSERT_NE(queue, nullptr);
    g_delivered = Delivered{};
  }
  // The original port is put back before the shutdown, and the heap goes last because the Java
  // side lives in it.
  void TearDown() override {
    Zelk_destroyUpcallQueue(queue);
    Zelk_setVmPort(&saved);
    Zelk_ShutdownVm();
    *OPL_os_links() = ZelkLinks();
    OPL_os_freeHeap();
  }
  wce_test::TempRoot root;
  ZelkVmPort saved{};
  UpcallQueue* queue = nullptr;
};

TEST_F(VmPort, TheJavaSideFillsEverySlotTheEventPathsUse) {
  const ZelkVmPort& p = zelkVmPort();
  // dispatchUpcall is left out because the fixture has put its own function there.
  EXPECT_TRUE(p.signalEvent && p.threadAsynchEvent && p.fatalError && p.newIntArrayOrNull &&
              p.intArrayData && p.newStringFromUnicodeOrNull && p.newObjectArrayOrNull &&
              p.setObjectArrayElement && p.pushReference && p.popReferences);
}

TEST_F(VmPort, AnUpcallsItemsArriveAsTheImagesOwnObjects) {
  const int32_t three[] = {7, -1, 0x7fffffff};
  const uint16_t chars[] = {'h', 0xe9, 0x4e2d};
  uint32_t* mark = zelk::nativeCallStateMark();
  ASSERT_EQ(Zelk_postUpcall(queue, 9, kUpcallKindAms, 4, "iIIsa", 42, three, 3, three, 0, chars, 3, "text"), 1);
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  ASSERT_EQ(g_delivered.calls, 1);
  EXPECT_EQ(g_delivered.target, 9);
  EXPECT_EQ(g_delivered.kind, kUpcallKindAms);
  EXPECT_EQ(g_delivered.subtype, 4);
  Addr args = g_delivered.args;
  ASSERT_NE(args, 0u);
  EXPECT_EQ(className(args), "[Ljava.lang.Object;");
  ASSERT_EQ(arrayLength(args), 5);
  EXPECT_EQ(className(element(args, 0)), "[I");
  // A single int arrives as an int array of length one, not as a boxed number.
  EXPECT_EQ(ints(element(args, 0)), std::vector<int32_t>({42}));
  EXPECT_EQ(ints(element(args, 1)), std::vector<int32_t>({7, -1, 0x7fffffff}));
  EXPECT_EQ(ints(element(args, 2)), std::vector<int32_t>()) << "an empty int item is an empty array";
  EXPECT_EQ(className(element(args, 3)), "java.lang.String");
  EXPECT_EQ(zelk::stringChars(element(args, 3)).length, 3);
  // Read directly, because the text helper narrows characters to 8 bits and would lose 0x4e2d.
  EXPECT_EQ(zelk::stringChars(element(args, 3)).chars[2], 0x4e2d);
  EXPECT_EQ(text(element(args, 4)), "text");
  EXPECT_EQ(zelk::nativeCallStateMark(), mark) << "the drain leaves no native reference behind";
}

// The Object array is made only for several items. One item is delivered as itself, here a String,
// and an event with none delivers a null reference, seen as address 0.
TEST_F(VmPort, AOneItemEventCarriesTheItemItselfAndNoItemNull) {
  ASSERT_EQ(Zelk_postUpcall(queue, 0, kUpcallKindMedia, 1, "a", "only"), 1);
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  EXPECT_EQ(text(g_delivered.args), "only");
  ASSERT_EQ(Zelk_postUpcall(queue, 0, kUpcallKindMedia, 2, ""), 1);
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  // The count shows that the second event really arrived, so the zero below belongs to it.
  EXPECT_EQ(g_delivered.calls, 2);
  EXPECT_EQ(g_delivered.args, 0u);
}

}  // namespace
