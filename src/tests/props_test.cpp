// System properties, locale, localized texts, string conversions and CRC-32.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_root.h"
#include "wce/dataroot.h"
#include "zelk_os.h"

namespace {

// Calls the property, locale, text and conversion functions directly, with no window or VM
// running. Where a function has to build a Java string, the test puts a recording function into
// the link table and takes it out again afterwards. Properties and the locale index are
// process-wide and outlive each test, so most tests use keys of their own, and the one that
// shadows a default sets its value again. This first test expects microedition.locale to be unset
// and therefore has to run before the locale tests, which set it.
TEST(Properties, NativeDefaults) {
  const char* table[][2] = {
      {"file.separator", "\\"}, {"vm.buildID", "20071119.3.1"}, {"File.basedir", "/Windows/appdb/"},
      {"File.rootdir", "/Windows/"}, {"File.localroots", "/"}, {"microedition.platform", "Zelk"},
      {"com.zelk.imagebufferlimit", "2M"},
  };
  for (auto& row : table) EXPECT_STREQ(OPL_os_getProperty(row[0]), row[1]) << row[0];
  EXPECT_EQ(OPL_os_getProperty("microedition.locale"), nullptr) << "class image keys are not native";
  EXPECT_EQ(OPL_os_getProperty(nullptr), nullptr);
}

// A lookup meets the latest entry first and reaches the built-in defaults last, so setting a key
// again hides the old value. Keys match in full and with case.
TEST(Properties, NewerEntriesShadowOlderOnesAndDefaults) {
  EXPECT_STREQ(OPL_os_setProperty("test.key", "first"), "first");
  EXPECT_STREQ(OPL_os_getProperty("test.key"), "first");
  OPL_os_setProperty("test.key", "second");
  EXPECT_STREQ(OPL_os_getProperty("test.key"), "second");
  EXPECT_EQ(OPL_os_getProperty("test.ke"), nullptr) << "exact key comparison";
  EXPECT_EQ(OPL_os_getProperty("TEST.KEY"), nullptr);
  OPL_os_setProperty("microedition.platform", "Shadow");
  EXPECT_STREQ(OPL_os_getProperty("microedition.platform"), "Shadow");
  // This does not uncover the default but adds a third layer with the same text, which the Java
  // key test below relies on when it expects "Zelk".
  OPL_os_setProperty("microedition.platform", "Zelk");
  // An empty value is still a value: the lookup gives an empty string, not the null of an unknown
  // key.
  OPL_os_setProperty("empty.value", "");
  EXPECT_STREQ(OPL_os_getProperty("empty.value"), "");
}

TEST(Properties, ReleasingToAMarkFreesOnlyWhatCameAfterIt) {
  OPL_os_setProperty("MARK.KEPT", "old");
  // The mark names the newest entry at this moment. Releasing to it removes the two entries set
  // after it and keeps the marked one, so "old" becomes visible again.
  const void* mark = OPL_os_propertyMark();
  OPL_os_setProperty("MARK.KEPT", "new");
  OPL_os_setProperty("MARK.ADDED", "x");
  EXPECT_STREQ(OPL_os_getProperty("MARK.KEPT"), "new");
  OPL_os_releaseProperties(mark);
  EXPECT_EQ(OPL_os_propertyMark(), mark);
  EXPECT_STREQ(OPL_os_getProperty("MARK.KEPT"), "old") << "the value from before the mark is back";
  EXPECT_EQ(OPL_os_getProperty("MARK.ADDED"), nullptr);
  OPL_os_releaseProperties(mark);
  EXPECT_STREQ(OPL_os_getProperty("MARK.KEPT"), "old") << "releasing again changes nothing";
}

TEST(Properties, JavaKeysLongerThan127BytesReadAsNull) {
  OPL_os_setProperty(std::string(127, 'k').c_str(), "fits");
  std::u16string key(127, u'k');
  EXPECT_STREQ(OPL_os_propertyOfJavaKey(reinterpret_cast<const uint16_t*>(key.c_str()), 127), "fits");
  key.push_back(u'k');
  EXPECT_EQ(OPL_os_propertyOfJavaKey(reinterpret_cast<const uint16_t*>(key.c_str()), 128), nullptr);
  // The limit counts UTF-8 bytes, not characters. This letter takes two bytes, so 63 of them make
  // 126 and fit, while 64 make 128 and read as null although a property with that very key is
  // stored.
  std::string e63, e64;
  for (int i = 0; i < 63; i++) e63 += "\xc3\xa9";
  e64 = e63 + "\xc3\xa9";
  OPL_os_setProperty(e63.c_str(), "126 bytes");
  OPL_os_setProperty(e64.c_str(), "128 bytes");
  std::u16string wide(63, u'\u00e9');
  EXPECT_STREQ(OPL_os_propertyOfJavaKey(reinterpret_cast<const uint16_t*>(wide.c_str()), 63), "126 bytes");
  wide.push_back(u'\u00e9');
  EXPECT_EQ(OPL_os_propertyOfJavaKey(reinterpret_cast<const uint16_t*>(wide.c_str()), 64), nullptr);
  std::u16string nul(u"a\0b", 3);  // NUL takes two bytes, so it never matches a C key
  EXPECT_EQ(OPL_os_propertyOfJavaKey(reinterpret_cast<const uint16_t*>(nul.c_str()), 3), nullptr);
  std::u16string platform = u"microedition.platform";
  EXPECT_STREQ(OPL_os_propertyOfJavaKey(reinterpret_cast<const uint16_t*>(platform.c_str()),
                                        static_cast<int>(platform.size())),
               "Zelk");
}

// Its address serves as the Java object the recorder returns, so comparing pointers shows that the
// native lookup hands the constructor's result through unchanged.
std::string g_newString;
// Stands in for the bridge's String constructor from modified UTF-8.
void* newStringUtf(const char* text) {
  g_newString = text;
  return &g_newString;
}

TEST(Properties, NativeLookupMakesAStringOfTheValue) {
  OPL_os_links()->Zelk_NewStringUTF = newStringUtf;
  std::u16string key = u"vm.buildID";
  EXPECT_EQ(OPL_os_nativeGetProperty(reinterpret_cast<const uint16_t*>(key.c_str()), 10), &g_newString);
  EXPECT_EQ(g_newString, "20071119.3.1");
  std::u16string missing = u"no.such.key";
  // An unknown key gives null rather than an empty string, and so does the key of 200 characters
  // below, which is over the limit of 127 bytes.
  EXPECT_EQ(OPL_os_nativeGetProperty(reinterpret_cast<const uint16_t*>(missing.c_str()), 11), nullptr);
  std::u16string tooLong(200, u'k');
  EXPECT_EQ(OPL_os_nativeGetProperty(reinterpret_cast<const uint16_t*>(tooLong.c_str()), 200), nullptr);
  OPL_os_links()->Zelk_NewStringUTF = nullptr;
}

struct LanguageCase {
  LANGID language;
  const char* locale;
};

// Regional variants mostly fall back to one entry for their language: 0x0C07 has the same low ten
// bits as 0x0407 and gives de-DE. Chinese is split, with 0x0404 for zh-TW and the other two for
// zh-CN. An id with no entry, such as 0x1234, ends at en-US.
TEST(Locale, LanguageIdsSelectTableEntries) {
  const LanguageCase cases[] = {
      {0x0409, "en-US"}, {0x040C, "fr-FR"}, {0x0407, "de-DE"}, {0x0C07, "de-DE"}, {0x1407, "de-DE"},
      {0x040A, "es-ES"}, {0x500A, "es-ES"}, {0x0C0A, "es-ES"}, {0x180C, "fr-FR"}, {0x0810, "it-IT"},
      {0x0813, "nl-NL"}, {0x0414, "nn-NO"}, {0x0814, "nn-NO"}, {0x0416, "pt-PT"}, {0x081D, "sv-SE"},
      {0x0C04, "zh-CN"}, {0x1404, "zh-CN"}, {0x0404, "zh-TW"}, {0x040B, "fi_FI"}, {0x041B, "sk_SK"},
      {0x041F, "tr-TR"}, {0x0809, "en-US"}, {0x0000, "en-US"}, {0x1234, "en-US"},
  };
  for (const LanguageCase& c : cases) {
    EXPECT_STREQ(OPL_os_localeName(OPL_os_localeIndexOfLanguage(c.language)), c.locale) << std::hex << c.language;
  }
  // The table has 23 entries, 0 to 22, so 23 is the first index out of range and 22 is the Turkish
  // entry.
  EXPECT_EQ(OPL_os_localeName(23), nullptr);
  EXPECT_EQ(OPL_os_localeLanguage(22), 0x041F);
}

TEST(Locale, SetLocaleSetsThePropertyAndIgnoresBadIndices) {
  OPL_os_setLocale(4);
  EXPECT_STREQ(OPL_os_getProperty("microedition.locale"), "nn-NO");
  EXPECT_EQ(OPL_os_getLocaleIndex(), 4);
  // One index past the end and one below zero: both must leave the index and the property as the
  // valid call set them.
  OPL_os_setLocale(23);
  OPL_os_setLocale(-1);
  EXPECT_EQ(OPL_os_getLocaleIndex(), 4);
  EXPECT_STREQ(OPL_os_getProperty("microedition.locale"), "nn-NO");
}

uint16_t g_made[600];
// Length in UTF-16 units, needed because the copy carries no terminator. It is -1 until the
// constructor has run, so made() may be called only after a text was fetched.
int g_madeLength = -1;

// Stands in for the bridge's String constructor.
void* makeString(const uint16_t* chars, int count) {
  std::memcpy(g_made, chars, count * sizeof(uint16_t));
  g_madeLength = count;
  return g_made;
}

// The text last handed to the String constructor, as UTF-16.
std::u16string made() { return std::u16string(reinterpret_cast<char16_t*>(g_made), g_madeLength); }

TEST(LocalizedTexts, ModuleByUiLanguageAndGroups) {
  wce_test::TempRoot root;
  ASSERT_TRUE(wce::makeDirectories(root.host("Windows")));
  // Each line holds group times 1000 plus number, a tab and the text: 2001 is group 2, number 1,
  // and 7999 is group 7, number 999.
  ASSERT_TRUE(wce_test::writeHostFile(root.host("Windows/zelk.exe.0407.mui"),
                                      "2001\tInstallieren\n7999\tSieben\n5001\tFünf\n4000\t\n"));
  // Austrian German has no file of its own here; it leads to the 0407 module and to de-DE. LC_ALL
  // and LC_MESSAGES take precedence over LANG by convention, so they are removed first.
  setenv("LANG", "de_AT.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  OPL_os_links()->Zelk_NewString = makeString;
  ASSERT_NE(OPL_os_loadResourceModule(), nullptr);
  unsetenv("LANG");
  EXPECT_STREQ(OPL_os_getProperty("microedition.locale"), "de-DE");
  EXPECT_EQ(OPL_os_getLocaleIndex(), 2);
  EXPECT_EQ(OPL_os_getLocalizedString(0, 2, 1), g_made);
  EXPECT_EQ(made(), u"Installieren");
  OPL_os_getLocalizedString(0, 7, 999);
  EXPECT_EQ(made(), u"Sieben");
  OPL_os_getLocalizedString(0, 4, 0);
  EXPECT_EQ(made(), u"") << "an empty stored text";
  // The pair 5/1 is stored in the file as 5001 and still comes back as unknown, so having a text
  // is not enough: the group must be one the lookup serves. The pair 2/2 is in a served group but
  // has no text.
  const int missing[][2] = {{5, 1}, {8, 1}, {2, 2}, {1, 1}};
  for (auto& m : missing) {
    OPL_os_getLocalizedString(0, m[0], m[1]);
    EXPECT_EQ(made(), u"<unknown>") << m[0] << "/" << m[1];
  }
  OPL_os_links()->Zelk_NewString = nullptr;
}

// The result counts the terminator, 5 units giving 6. The Chinese character and the embedded zero
// each become a question mark. With room for 3 the call writes two characters and a terminator and
// returns -1.
TEST(Conversions, Utf16ToLatin1) {
  const uint16_t text[] = {'a', 0x00E9, 0x4E2D, 0, 'z'};
  char out[8];
  EXPECT_EQ(Zelk_utf16ToLatin1(text, 5, out, 8), 6);
  EXPECT_STREQ(out, "a\xe9??z");
  EXPECT_EQ(Zelk_utf16ToLatin1(text, 5, out, 3), -1);
  EXPECT_STREQ(out, "a\xe9");
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(Zelk_utf16ToLatin1(text, 5, out, 0), 6);
  EXPECT_EQ(out[0], 'x') << "size 0 writes nothing";
}

// The size is in bytes, so 8 gives room for 4 characters and six do not fit. Unlike the Latin-1
// direction, the result leaves the terminator out, and a null buffer of size 0 asks for the length
// alone.
TEST(Conversions, Latin1ToUtf16) {
  uint16_t out[8] = {};
  EXPECT_EQ(Zelk_latin1ToUtf16("ab\xe9", 3, out, 16), 3);
  EXPECT_EQ(out[2], 0x00E9);
  EXPECT_EQ(Zelk_latin1ToUtf16("ab\0cd", 5, out, 16), 2) << "stops at a NUL";
  EXPECT_EQ(Zelk_latin1ToUtf16("abcdef", 6, nullptr, 0), 6);
  EXPECT_EQ(Zelk_latin1ToUtf16("abcdef", 6, out, 8), -1) << "room for 4 characters";
}

TEST(Conversions, Utf16ToUtf8) {
  const uint16_t text[] = {'A', 0, 0x07FF, 0x0800, 0xFFFF};
  EXPECT_EQ(Zelk_utf16ToUtf8(text, 5, nullptr, 0), 1 + 2 + 2 + 3 + 3 + 1);
  char out[16];
  EXPECT_EQ(Zelk_utf16ToUtf8(text, 5, out, 16), 12);
  EXPECT_EQ(std::string(out, 11), std::string("A\xc0\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf", 11));
  // Six bytes hold 1 + 2 + 2 and the terminator. The next character needs three more, so the
  // output ends there, still terminated, and the result is -1.
  EXPECT_EQ(Zelk_utf16ToUtf8(text, 5, out, 6), -1);
  EXPECT_EQ(std::string(out, 6), std::string("A\xc0\x80\xdf\xbf\0", 6))
      << "stops before a character that does not fit with the NUL";
  // A single byte has room for the terminator only, so the text comes out empty.
  EXPECT_EQ(Zelk_utf16ToUtf8(text, 1, out, 1), -1);
  EXPECT_EQ(out[0], 0);
  const uint16_t pair[] = {'x', 0xD83D, 0xDE00};
  EXPECT_EQ(Zelk_utf16ToUtf8(pair, 3, nullptr, 0), 1 + 4 + 1) << "a pair is one four-byte sequence";
  // The letter, the four bytes of the pair and the terminator need 6. With 5 the whole pair is
  // left out instead of being split.
  EXPECT_EQ(Zelk_utf16ToUtf8(pair, 3, out, 5), -1);
  EXPECT_EQ(std::string(out), "x") << "never cut inside the pair's bytes";
}

// A running value is passed back in to continue: the CRC of "a" fed into a call over "bc" equals
// the CRC of "abc" in one go. Starting from 0, an empty input gives 0.
TEST(Crc32, KnownValuesAndContinuation) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(Zelk_crc32(0, abc, 3), 0x352441C2u);
  EXPECT_EQ(Zelk_crc32(Zelk_crc32(0, abc, 1), abc + 1, 2), 0x352441C2u);
  const char* digits = "123456789";
  EXPECT_EQ(Zelk_crc32(0, reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
  EXPECT_EQ(Zelk_crc32(0, abc, 0), 0u);
}

}  // namespace
