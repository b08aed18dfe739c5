// The registry kept in a file below the data root.
#include <gtest/gtest.h>

#include <string>

#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/registry.h"
#include "wce/text.h"

namespace {

using wce_test::TempRoot;

// The trailing separator matters: the hand-edited file's section header has none, yet opening with
// this name must still find that key.
const char16_t kKey[] = u"SOFTWARE\\Halvoran\\Zelk3DMod\\Properties\\";

// Stores a string value.
LONG setString(HKEY key, const char16_t* name, const std::u16string& value) {
  // The size counts bytes and includes the terminating NUL, so a one-character string is stored as
  // (1 + 1) * 2 = 4 bytes.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * 2));
}

TEST(Registry, CreateReportsNewThenExisting) {
  TempRoot root;
  HKEY key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\halvoran\\zelk3dmod\\properties", 0,
                            nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "names ignore case and trailing separators";
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nobody", 0, 0, &key), ERROR_FILE_NOT_FOUND);
  // The key was created under HKEY_LOCAL_MACHINE only, so the same path below another root must
  // not find it.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &key), ERROR_FILE_NOT_FOUND)
      << "the roots are separate";
}

TEST(Registry, ValuesPersistAndEnumerateInOrder) {
  TempRoot root;
  HKEY key;
  DWORD disposition;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &key, &disposition);
  // The name holds the separator of the file's name=type:value lines, and the value holds a line
  // break, a backslash and another separator, so a round trip works only if these are escaped.
  EXPECT_EQ(setString(key, u"a=b", u"line1\nline2 \\ =x"), ERROR_SUCCESS);
  DWORD number = 0x2A;
  EXPECT_EQ(RegSetValueExW(key, u"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
  EXPECT_EQ(setString(key, u"\u00e9t\u00e9", u"\u4e2d"), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, 0, &key), ERROR_SUCCESS);
  WCHAR name[256];
  BYTE data[256];
  DWORD nameLength = 256, dataLength = 256, type = 0;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type, data, &dataLength), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"a=b");
  // On return the length leaves out the NUL: 256 goes in as capacity, 3 comes out for "a=b".
  EXPECT_EQ(nameLength, 3u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(data)), u"line1\nline2 \\ =x");
  // Both lengths are capacity going in and size coming out, so they are set again before each
  // call; otherwise the 3 left from the last name would be the next capacity.
  nameLength = 256, dataLength = 256;
  ASSERT_EQ(RegEnumValueW(key, 1, name, &nameLength, nullptr, &type, data, &dataLength), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(data), 0x2Au);
  nameLength = 256, dataLength = 256;
  ASSERT_EQ(RegEnumValueW(key, 2, name, &nameLength, nullptr, &type, data, &dataLength), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"\u00e9t\u00e9");
  nameLength = 256, dataLength = 256;
  EXPECT_EQ(RegEnumValueW(key, 3, name, &nameLength, nullptr, &type, data, &dataLength), ERROR_NO_MORE_ITEMS);
  // "a=b" needs four characters with its NUL, so a capacity of 2 must be refused.
  nameLength = 2, dataLength = 256;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type, data, &dataLength), ERROR_MORE_DATA);
  // Now the name fits but the value does not: 16 characters and a NUL take 34 bytes.
  nameLength = 256, dataLength = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type, data, &dataLength), ERROR_MORE_DATA);
  dataLength = 0;
  // A null buffer asks only for the size, and the upper-case N must find the value stored as "n".
  EXPECT_EQ(RegQueryValueExW(key, u"N", nullptr, &type, nullptr, &dataLength), ERROR_SUCCESS);
  EXPECT_EQ(dataLength, 4u);
  EXPECT_EQ(RegDeleteValueW(key, u"n"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"n", nullptr, &type, nullptr, &dataLength), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(Registry, HandEditedFileWithBadLines) {
  TempRoot root;
  std::string file = wce::platformStateDir() + "/registry.txt";
  // Only good, bin and also are well formed below a key. The stray line precedes the header, "xyz"
  // is no number and "abc" has an odd count of hex digits. The CRLF endings must not become part
  // of the key name or stop the lines from being read.
  ASSERT_TRUE(wce_test::writeHostFile(file,
      "; comment\n"
      "stray=sz:before any key\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvoran\\Zelk3DMod\\Properties]\r\n"
      "good=sz:value\r\n"
      "no separator here\n"
      "bad=dword:xyz\n"
      "odd=hex:abc\n"
      "bin=hex:00ff\n"
      "also=sz:second\n"));
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, 0, &key), ERROR_SUCCESS);
  std::u16string names;
  WCHAR name[256];
  BYTE data[256];
  for (DWORD i = 0;; i++) {
    DWORD nameLength = 256, dataLength = 256, type;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
    names += std::u16string(name) + u",";
  }
  // One joined string checks order and absence together: skipped lines take no index, so bin is at
  // 1 and also at 2.
  EXPECT_EQ(names, u"good,bin,also,");
  RegCloseKey(key);
}

}  // namespace
