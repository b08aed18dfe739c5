// Device services: the lights through the notification LED with its timer thread, the
// device property natives and phone calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "test_root.h"
#include "wce/device.h"
#include "wce/kernel.h"
#include "zelk_os.h"

namespace {

std::vector<int> g_thrown;
void recordThrow(int code) { g_thrown.push_back(code); }

class Device : public testing::Test {
 protected:
  void SetUp() override {
    g_thrown.clear();
    OPL_os_links()->Zelk_ThrowByCode = recordThrow;
  }
  void TearDown() override {
    DeviceProperties_setBooleanProperty(1, 0);
    OPL_os_links()->Zelk_ThrowByCode = nullptr;
  }
  wce_test::TempRoot root;
};

TEST_F(Device, LightsWithoutLimitThenOff) {
  EXPECT_EQ(DeviceProperties_setBooleanProperty(1, 1), 1);
  EXPECT_EQ(NLedGetState(1), 1);
  EXPECT_EQ(OPL_device_lightsOn(), 1);
  EXPECT_EQ(OPL_device_lightsEndTime(), 0xFFFFFFFFLL);
  Sleep(100);
  EXPECT_EQ(NLedGetState(1), 1) << "no limit";
  EXPECT_EQ(DeviceProperties_setBooleanProperty(1, 0), 1);
  EXPECT_EQ(NLedGetState(1), 0) << "off at once";
  EXPECT_EQ(OPL_device_lightsOn(), 0);
  EXPECT_EQ(OPL_device_lightsEndTime(), 0);
}

TEST_F(Device, TimedLightsGoOffAndANewSettingReplacesTheOld) {
  int64_t before = OPL_os_currentTimeMillis();
  EXPECT_EQ(DeviceProperties_setIntProperty(1, 150), 1);
  EXPECT_EQ(NLedGetState(1), 1);
  EXPECT_GE(OPL_device_lightsEndTime(), before + 150);
  Sleep(50);
  EXPECT_EQ(DeviceProperties_setIntProperty(1, 600), 1);
  Sleep(250);
  EXPECT_EQ(NLedGetState(1), 1) << "the first time has passed, the second has not";
  for (int waited = 0; NLedGetState(1) != 0 && waited < 5000; waited += 10) Sleep(10);
  EXPECT_EQ(NLedGetState(1), 0) << "off once the second time has passed";
  EXPECT_GE(OPL_os_currentTimeMillis() - before, 640) << "not before it";
  int switches = NLedSwitchCount(1);
  EXPECT_EQ(DeviceProperties_setIntProperty(1, 0), 1);
  EXPECT_EQ(DeviceProperties_setIntProperty(1, -5), 1);
  EXPECT_EQ(NLedSwitchCount(1), switches) << "values <= 0 do nothing";
}

TEST_F(Device, PropertyIds) {
  EXPECT_EQ(DeviceProperties_setBooleanProperty(6, 1), 1);
  EXPECT_EQ(DeviceProperties_setIntProperty(6, 1), 1);
  EXPECT_EQ(DeviceProperties_setIntProperty(8, 1), 1);
  EXPECT_TRUE(g_thrown.empty());
  DeviceProperties_setBooleanProperty(7, 1);
  DeviceProperties_setIntProperty(7, 1);
  DeviceProperties_setBooleanProperty(8, 1);
  DeviceProperties_getStringProperty(14);
  EXPECT_EQ(g_thrown, (std::vector<int>{17, 17, 17, 17}));
  EXPECT_EQ(DeviceProperties_isPropertySupported(1), 1);
  const int others[] = {6, 8, 14, 15, 0};
  for (int id : others) EXPECT_EQ(DeviceProperties_isPropertySupported(id), 0) << id;
}

TEST_F(Device, PhoneCallIsATracedAction) {
  std::string log = root.host("debug.log");
  setenv("ZELK_DEBUG_LOG", log.c_str(), 1);
  setenv("ZELK_DEVICE_TRACE", "1", 1);
  EXPECT_EQ(OPL_phone_makeCall(u"+15551234"), 0);
  unsetenv("ZELK_DEVICE_TRACE");
  unsetenv("ZELK_DEBUG_LOG");
  EXPECT_EQ(wce_test::readHostFile(log), "[PHONE] call +15551234\n");
}

}  // namespace
