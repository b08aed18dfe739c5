// Upcall delivery into Java over the class library image, with the VM port as the device
// port fills it: an event drained before any request broker exists is dropped without making
// one, and an exception thrown on the Java side of the delivery is caught there, so that the
// event is consumed, the native-call state is as before and the drain goes on.
#include <gtest/gtest.h>

#include "nativebridge.h"
#include "test_root.h"
#include "vmstart.h"
#include "zelk_os.h"
#include "zelk_upcall.h"
#include "zelk_vm_links.h"
#include "zelk_vmport.h"

namespace {

using zelk::Addr;

constexpr const char* kBroker = "com.zelk.system.TaskRequestBroker";

class UpcallDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    OPL_os_setHeapSizeWord(2 << 20);
    ASSERT_EQ(OPL_os_allocateHeap(), 0);
    OPL_vm_linkWithPort(nullptr);
    Zelk_StartVm(0, nullptr);
    ASSERT_TRUE(zelk::javaRunning());
    ASSERT_NE(zelkVmPort().dispatchUpcall, nullptr) << "the port delivers upcalls into Java";
    instance = zelk::staticFieldOf(kBroker, "instance");
    ASSERT_NE(instance, 0u);
    queue = Zelk_createUpcallQueue(128, 0);
    ASSERT_NE(queue, nullptr);
  }
  void TearDown() override {
    Zelk_destroyUpcallQueue(queue);
    if (instance != 0) zelk::storeWord(instance, 0);
    Zelk_ShutdownVm();
    *OPL_os_links() = ZelkLinks();
    Zelk_setVmPort(nullptr);
    OPL_os_freeHeap();
  }
  /// Posts an application manager event with a string and an int item.
  void post(int32_t subtype) {
    ASSERT_EQ(Zelk_postUpcall(queue, -1, kUpcallKindAms, subtype, "ai", "item", subtype), 1);
  }
  wce_test::TempRoot root;
  UpcallQueue* queue = nullptr;
  Addr instance = 0;  // the broker's static field
};

TEST_F(UpcallDispatch, WithoutABrokerTheEventIsDroppedAndNoneIsMade) {
  ASSERT_EQ(zelk::loadWord(instance), 0u);
  uint32_t* mark = zelk::nativeCallStateMark();
  uint32_t record = Zelk_currentRecord;
  post(1);
  EXPECT_EQ(Zelk_dispatchUpcalls(), 1);
  EXPECT_EQ(Zelk_upcallsPending(), 0) << "the event is consumed";
  EXPECT_EQ(zelk::loadWord(instance), 0u) << "delivery does not make a broker";
  EXPECT_EQ(zelk::nativeCallStateMark(), mark);
  EXPECT_EQ(Zelk_currentRecord, record);
}

TEST_F(UpcallDispatch, AnExceptionOfTheJavaSideIsCaughtAndTheDrainGoesOn) {
  // A broker whose constructor never ran: its tables are null, so posting to it throws
  // NullPointerException inside Java.
  Addr cls = zelk::classRegistry().findImageClass(kBroker);
  ASSERT_NE(cls, 0u);
  zelk::VmStatus st;
  Addr broken = zelk::vmCore().objects.allocateObject(cls, &st);
  ASSERT_NE(broken, 0u);
  zelk::storeWord(instance, broken);
  // The Java side of the delivery really throws there.
  Addr deliver = zelk::staticMethodOf(kBroker, "dispatchUpcall");
  ASSERT_NE(deliver, 0u);
  const uint32_t arguments[4] = {static_cast<uint32_t>(kUpcallKindAms), 1, 0, 0};
  Addr thrown = zelk::callJavaCatching(deliver, arguments, nullptr);
  ASSERT_NE(thrown, 0u);
  EXPECT_EQ(zelk::classOfObject(thrown), zelk::classRegistry().findImageClass("java.lang.NullPointerException"));
  uint32_t* mark = zelk::nativeCallStateMark();
  uint32_t record = Zelk_currentRecord;
  post(1);
  post(2);
  EXPECT_EQ(Zelk_dispatchUpcalls(), 1);
  EXPECT_EQ(Zelk_upcallsPending(), 0) << "both events are consumed despite the throws";
  EXPECT_EQ(zelk::nativeCallStateMark(), mark) << "the catching call leaves no record behind";
  EXPECT_EQ(Zelk_currentRecord, record);
  post(3);
  EXPECT_EQ(Zelk_dispatchUpcalls(), 1) << "later events are drained as before";
  EXPECT_EQ(Zelk_upcallsPending(), 0);
}

}  // namespace
