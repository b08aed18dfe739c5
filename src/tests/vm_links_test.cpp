// The VM loop driving the real Java side over a synthetic image: the start class prints its
// arguments through the console and exits; exit codes 1, 2 and 5 restart the Java side with
// no arguments on a fresh heap, any other code ends the loop.
#include <gtest/gtest.h>

#include <string>

#include "test_root.h"
#include "vmstart_world.h"
#include "zelk_events.h"
#include "zelk_os.h"
#include "zelk_vm_links.h"

namespace {

std::string g_out;
void capture(const char* text) { g_out += text; }

// Runs the loop over the arguments with the exit codes main asks for in turn.
std::string runLoop(std::vector<int32_t> codes, std::vector<std::string> args) {
  vstest::World world(false);
  vstest::g_exitCodes = codes;
  OPL_vm_linkWithPort(&world.start);
  zelk::VmPortServices port = OPL_vm_portServices();
  port.debugOutput = capture;
  port.standardOutput = capture;
  zelk::setVmPortServices(port);
  g_out.clear();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  OPL_os_runVm(static_cast<int>(argv.size()), argv.data());
  *OPL_os_links() = ZelkLinks();
  return g_out;
}

class VmLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    OPL_os_setHeapSizeWord(1 << 20);
    ASSERT_EQ(OPL_os_allocateHeap(), 0);
  }
  void TearDown() override { OPL_os_freeHeap(); }
  wce_test::TempRoot root;
};

TEST_F(VmLinks, ExitCodes125RestartWithoutArgumentsAndOtherCodesEnd) {
  std::string out = runLoop({2, 1, 5, 3}, {"-manage", "x"});
  EXPECT_EQ(out,
            "[JAVA]main: 2 arguments: [-manage] [x]\n"
            "[JAVA]main: 0 arguments:\n"
            "[JAVA]main: 0 arguments:\n"
            "[JAVA]main: 0 arguments:\n");
  EXPECT_EQ(vstest::g_log, "A5B5A5B5A5B5A5B5") << "every run runs the initialisers again";
  EXPECT_EQ(Zelk_GetExitCode(), 3);
}

TEST_F(VmLinks, TheEndOfTheJavaSideForgetsTheRegisteredEventQueue) {
  // A queue lives in the Java heap, which the end of the run gives back: producers on other
  // threads must not write into it afterwards.
  int32_t ring[kEventRingSize] = {};
  int32_t write = 0, read = 0;
  uint8_t signalled = 0;
  NativeEventQueueView view{ring, &write, &read, &signalled, nullptr};
  OPL_os_registerEventQueue(&view);
  runLoop({0}, {});
  EXPECT_EQ(OPL_os_hasEventQueue(), 0);
  OPL_os_postNativeEvent(0x13);
  EXPECT_EQ(write, 0) << "later posts are ignored";
}

TEST_F(VmLinks, ExitCodeZeroEndsAfterOneRun) {
  std::string out = runLoop({0}, {});
  EXPECT_EQ(out, "[JAVA]main: 0 arguments:\n");
  EXPECT_FALSE(zelk::javaRunning()) << "the loop shut the Java side down";
}

}  // namespace
