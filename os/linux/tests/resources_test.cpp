// String resources, the UI language, and the LED and phone stand-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/device.h"
#include "wce/resources.h"

namespace {

using wce_test::TempRoot;

struct LocaleCase {
  const char* name;
  LANGID id;
};

// An identifier holds the language in its low ten bits and the country variant above them: de_AT
// is 3 * 0x400 + 0x07 = 0x0C07. Encoding and modifier suffixes are ignored, an unknown country
// falls back to the language's default, and an unknown language to 0x0409.
TEST(Language, FromLocaleNames) {
  const LocaleCase cases[] = {
      {"de_AT.UTF-8", 0x0C07}, {"de_DE", 0x0407}, {"de", 0x0407}, {"fr_CA.utf8@euro", 0x0C0C},
      {"es_AR", 0x2C0A}, {"es_XX", 0x0C0A}, {"zh_HK", 0x0C04}, {"pt_BR", 0x0416},
      {"C", 0x0409}, {"POSIX", 0x0409}, {"", 0x0409}, {"xx_YY", 0x0409},
  };
  for (const LocaleCase& c : cases) EXPECT_EQ(languageIdOfLocaleName(c.name), c.id) << c.name;
}

TEST(Language, FromTheEnvironment) {
  // An empty LC_ALL counts as unset, so LC_MESSAGES decides, ahead of LANG. The answer changes as
  // variables are removed, so it must not be cached between calls.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "sv_FI.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x081D);
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
  unsetenv("LANG");
  unsetenv("LC_ALL");
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
}

TEST(Resources, StringsFromAModuleFile) {
  TempRoot root;
  ASSERT_TRUE(wce::makeDirectories(root.host("Windows")));
  ASSERT_TRUE(wce_test::writeHostFile(root.host("Windows/test.0409.mui"),
                                      "# comment\n2001\tInstall\n2002\tTwo\\nlines\\t\\\\\n"
                                      "junk line\n99999999\ttoo big\n3001\t\n"));
  HMODULE m = LoadLibraryW(u"test.0409.mui");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(LoadLibraryW(u"test.0409.mui"), m) << "loaded once";
  EXPECT_EQ(GetModuleHandleW(u"test.0409.mui"), m);
  WCHAR buf[512];
  EXPECT_EQ(LoadStringW(m, 2001, buf, 512), 8) << "the stored NUL is part of the string";
  EXPECT_EQ(std::u16string(buf), u"Install");
  // Escapes count as one character each: 3 + 1 + 5 + 1 + 1 is 11, and the stored NUL makes 12.
  EXPECT_EQ(LoadStringW(m, 2002, buf, 512), 12);
  EXPECT_EQ(std::u16string(buf), u"Two\nlines\t\\");
  // An entry with empty text returns 1 for its NUL, which sets it apart from the absent 2003,
  // which returns 0.
  EXPECT_EQ(LoadStringW(m, 3001, buf, 512), 1);
  EXPECT_EQ(LoadStringW(m, 2003, buf, 512), 0);
  // Four places hold three characters and a terminator, and a cut string returns 3, without
  // counting the NUL.
  EXPECT_EQ(LoadStringW(m, 2001, buf, 4), 3);
  EXPECT_EQ(std::u16string(buf), u"Ins");
  EXPECT_EQ(LoadLibraryW(u"missing.mui"), nullptr);
  EXPECT_EQ(LoadLibraryW(u"..\\..\\test.0409.mui"), nullptr);
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 2001, buf, 512), 0) << "own module is empty";
  SetOwnModuleStrings("2001\tOwn\n");
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 2001, buf, 512), 4);
  SetOwnModuleStrings(nullptr);
}

TEST(Device, LedAndPhoneAreSilentWithoutTheTrace) {
  TempRoot root;
  std::string log = root.host("debug.log");
  setenv("ZELK_DEBUG_LOG", log.c_str(), 1);
  const char* off[] = {nullptr, "", "0"};
  // Unset, empty and "0" all mean off. Each pass ends by switching the LED off, so the state of 1
  // read in the next pass comes from that pass's own call.
  for (const char* setting : off) {
    if (setting) setenv("ZELK_DEVICE_TRACE", setting, 1);
    else unsetenv("ZELK_DEVICE_TRACE");
    NLED_SETTINGS_INFO led = {1, 1, 0, 0, 0, 1, 0};
    EXPECT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &led));
    EXPECT_EQ(NLedGetState(1), 1) << "the LED is switched all the same";
    led.OffOnBlink = 0;
    EXPECT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &led));
    PHONEMAKECALLINFO call = {sizeof(PHONEMAKECALLINFO), PMCF_PROMPTBEFORECALLING, u"+441234", nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(PhoneMakeCall(&call), 0);
  }
  unsetenv("ZELK_DEVICE_TRACE");
  unsetenv("ZELK_DEBUG_LOG");
  EXPECT_EQ(wce_test::readHostFile(log), "<missing>") << "nothing written, not even the log made";
}

TEST(Device, LedAndPhoneAreTracedActions) {
  TempRoot root;
  std::string log = root.host("debug.log");
  setenv("ZELK_DEBUG_LOG", log.c_str(), 1);
  setenv("ZELK_DEVICE_TRACE", "1", 1);
  NLED_SETTINGS_INFO led = {1, 1, 0, 0, 0, 1, 0};
  EXPECT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &led));
  EXPECT_EQ(NLedGetState(1), 1);
  led.OffOnBlink = 0;
  EXPECT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &led));
  EXPECT_EQ(NLedGetState(1), 0);
  // There is no LED 9, so the call fails.
  led.LedNum = 9;
  EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &led));
  PHONEMAKECALLINFO call = {sizeof(PHONEMAKECALLINFO), PMCF_PROMPTBEFORECALLING, u"+441234", nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(PhoneMakeCall(&call), 0);
  // A cbSize other than the structure's own size is refused with -1, where an accepted call
  // returns 0.
  call.cbSize = 12;
  EXPECT_EQ(PhoneMakeCall(&call), -1);
  unsetenv("ZELK_DEVICE_TRACE");
  unsetenv("ZELK_DEBUG_LOG");
  // The exact match also proves that the refused LED and the refused call left no line in the log.
  EXPECT_EQ(wce_test::readHostFile(log), "[LED] 1 on\n[LED] 1 off\n[PHONE] call +441234\n");
}

}  // namespace
