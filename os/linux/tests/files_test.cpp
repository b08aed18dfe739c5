// The file API of the platform layer: the data-root mapping, handles with share modes,
// attributes, directories, renames and directory searches.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/files.h"
#include "wce/text.h"

namespace {

using wce_test::TempRoot;

struct MapCase {
  const char* device;
  const char* host;  // relative to the root; null = refused
};

// Each row goes through mapDevicePath() and, where accepted, is compared with root.path() plus the
// host column, so an empty string there stands for the root itself. In \a\.\b\..\c the dot
// vanishes and .. cancels b, leaving /a/c. In \a\..\..\x the first .. cancels a and the second
// would climb above the root, so the whole path is refused rather than clamped.
TEST(DataRoot, DevicePathsMapBelowTheRootAndNeverLeaveIt) {
  TempRoot root;
  const MapCase cases[] = {
      {"\\Windows\\appdb\\selector.utf", "/Windows/appdb/selector.utf"},
      {"/Windows/appdb/", "/Windows/appdb"},
      {"\\", ""},
      {"relative\\x", "/relative/x"},
      {"\\a\\.\\b\\..\\c", "/a/c"},
      {"\\a\\\\b", "/a/b"},
      {"\\..\\etc\\passwd", nullptr},
      {"\\a\\..\\..\\x", nullptr},
      {"..", nullptr},
      {"", nullptr},
      {"\\.platform\\registry.txt", nullptr},
  };
  for (const MapCase& c : cases) {
    std::string host;
    bool ok = wce::mapDevicePath(std::string(c.device), &host);
    if (c.host == nullptr) {
      EXPECT_FALSE(ok) << c.device;
    } else {
      EXPECT_TRUE(ok) << c.device;
      EXPECT_EQ(host, root.path() + c.host) << c.device;
    }
  }
}

TEST(DataRoot, CreatedOnFirstUse) {
  TempRoot root;
  // Two levels are asked for at once, so the parent folder has to be made as well as the root
  // itself. Existence is checked before this test calls dataRoot().
  std::string nested = root.host("deeper/root");
  wce::setDataRoot(nested);
  EXPECT_TRUE(wce_test::hostExists(nested));
  EXPECT_EQ(wce::dataRoot(), nested);
}

// Opens a device path with the given access, share mode and disposition.
HANDLE openFile(const char16_t* path, DWORD access, DWORD share, DWORD disposition) {
  // Nothing runs after CreateFileW, so a caller can read GetLastError() straight after this
  // returns, even when the open succeeded.
  return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads, writes, seeks and SetEndOfFile all work on the one file pointer of this handle, so each
// step depends on where the previous one left it.
TEST(Files, WriteSeekReadTruncate) {
  TempRoot root;
  HANDLE f = openFile(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(f, nullptr), 11u);
  // The write left the pointer at 11. Going back to 6 leaves five bytes, so the 16-byte read below
  // succeeds with n = 5.
  EXPECT_EQ(SetFilePointer(f, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u) << "end of file reads nothing and succeeds";
  // Three back from the end of 11 bytes is 8. The next seek asks for 8 - 20 = -12, which is before
  // the start and must fail with its own error code.
  EXPECT_EQ(SetFilePointer(f, -3, nullptr, FILE_END), 8u);
  EXPECT_EQ(SetFilePointer(f, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // SetEndOfFile cuts at the current pointer, so the seek to 5 is what decides the new length.
  EXPECT_EQ(SetFilePointer(f, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_TRUE(SetEndOfFile(f));
  EXPECT_EQ(GetFileSize(f, nullptr), 5u);
  // Seeking past the end is allowed, and SetEndOfFile then grows the file from 5 to 100 bytes.
  EXPECT_EQ(SetFilePointer(f, 100, nullptr, FILE_BEGIN), 100u);
  EXPECT_TRUE(SetEndOfFile(f));
  EXPECT_EQ(GetFileSize(f, nullptr), 100u);
  EXPECT_TRUE(FlushFileBuffers(f));
  FILETIME written = {};
  EXPECT_TRUE(GetFileTime(f, nullptr, nullptr, &written));
  // FILETIME counts 100 ns steps from 1601 and its high half goes up about every 429 seconds, so
  // it is nonzero for any present-day time.
  EXPECT_NE(written.dwHighDateTime, 0u);
  EXPECT_TRUE(CloseHandle(f));
  // The file is 100 bytes long by now, so only the five bytes that survived the cut are compared.
  EXPECT_EQ(wce_test::readHostFile(root.host("data.bin")).substr(0, 5), "hello");
}

// The steps share the file \f and build on each other: it is created, filled with three bytes,
// reopened with its content kept, then emptied. The two failed opens at the start differ in what
// is missing: the last name gives ERROR_FILE_NOT_FOUND, a parent folder gives
// ERROR_PATH_NOT_FOUND.
TEST(Files, Dispositions) {
  TempRoot root;
  EXPECT_EQ(openFile(u"\\missing", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(openFile(u"\\nodir\\missing", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  HANDLE f = openFile(u"\\f", GENERIC_WRITE, 0, OPEN_ALWAYS);
  // OPEN_ALWAYS succeeds whether or not the file was there, and the last error tells the two
  // apart. It must be read before any other call can change it.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD n;
  WriteFile(f, "abc", 3, &n, nullptr);
  CloseHandle(f);
  EXPECT_EQ(openFile(u"\\f", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  f = openFile(u"\\f", GENERIC_WRITE, 0, OPEN_ALWAYS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(f, nullptr), 3u) << "open-always keeps the content";
  CloseHandle(f);
  f = openFile(u"\\f", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(GetFileSize(f, nullptr), 0u) << "create-always empties it";
  CloseHandle(f);
  CreateDirectoryW(u"\\dir", nullptr);
  EXPECT_EQ(openFile(u"\\dir", 0, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "directories cannot be opened";
}

struct ShareCase {
  DWORD access1, share1, access2, share2;
  bool secondOpens;
};

// The check runs both ways: the second open succeeds only if the first handle shares the access it
// asks for and it shares the access the first already holds. In the fourth row the first handle
// allows reading, yet the open fails because the second shares only reading while the first
// writes.
TEST(Files, ShareModes) {
  TempRoot root;
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  const ShareCase cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},  // the first does not share writing
      {R, SR | SW, W, SR | SW, true},
      {W, SR | SW, R, SR, false},  // the second does not share the first's writing
      {R | W, 0, 0, SR | SW, true},  // attribute access never conflicts
      {R | W, 0, R, SR | SW, false},
  };
  for (const ShareCase& c : cases) {
    // OPEN_ALWAYS creates the file in the first round and reuses it later, because the delete
    // attempted in each round has to fail.
    HANDLE a = openFile(u"\\shared", c.access1, c.share1, OPEN_ALWAYS);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = openFile(u"\\shared", c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens) << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(b);
    }
    // The second handle is closed by now, so the first alone must block the delete, whatever share
    // mode it has.
    EXPECT_FALSE(DeleteFileW(u"\\shared")) << "an open file cannot be deleted";
    CloseHandle(a);
  }
  // With both handles closed in every round, the same delete goes through.
  EXPECT_TRUE(DeleteFileW(u"\\shared"));
}

TEST(Files, AttributesReadOnlyAndHidden) {
  TempRoot root;
  HANDLE f = openFile(u"\\attr", GENERIC_WRITE, 0, CREATE_NEW);
  CloseHandle(f);
  EXPECT_EQ(GetFileAttributesW(u"\\attr"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetFileAttributesW(u"\\attr", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"\\attr"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(openFile(u"\\attr", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileW(u"\\attr"));
  // Setting the normal attribute clears both flags. The delete refused just above works only after
  // this.
  EXPECT_TRUE(SetFileAttributesW(u"\\attr", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"\\attr"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(u"\\attr"));
  EXPECT_EQ(GetFileAttributesW(u"\\attr"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(u"\\"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Files, DirectoriesAndRenames) {
  TempRoot root;
  EXPECT_TRUE(CreateDirectoryW(u"\\d", nullptr));
  EXPECT_FALSE(CreateDirectoryW(u"\\d", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(u"\\x\\y", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Creates an empty file and releases it at once, since an open handle would get in the way of
  // the renames and deletes below.
  CloseHandle(openFile(u"\\d\\a", GENERIC_WRITE, 0, CREATE_NEW));
  CloseHandle(openFile(u"\\d\\b", GENERIC_WRITE, 0, CREATE_NEW));
  EXPECT_FALSE(RemoveDirectoryW(u"\\d"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(MoveFileW(u"\\d\\a", u"\\d\\b"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileW(u"\\d\\a", u"\\d\\c"));
  // \d\a became \d\c one step earlier, so the source is now missing.
  EXPECT_FALSE(MoveFileW(u"\\d\\a", u"\\d\\e"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The target climbs out of the root. The refused move must leave \d\c in place, which its
  // successful delete below confirms.
  EXPECT_FALSE(MoveFileW(u"\\d\\c", u"\\..\\outside"));
  EXPECT_TRUE(DeleteFileW(u"\\d\\b"));
  EXPECT_TRUE(DeleteFileW(u"\\d\\c"));
  EXPECT_TRUE(RemoveDirectoryW(u"\\d"));
  EXPECT_FALSE(RemoveDirectoryW(u"\\")) << "the root stays";
}

// All refusals come before the first successful replace and use the same two files. Their
// different contents show at the end that no refused move touched either one.
TEST(Files, ReplaceExisting) {
  TempRoot root;
  CreateDirectoryW(u"\\r", nullptr);
  CreateDirectoryW(u"\\r\\dir", nullptr);
  ASSERT_TRUE(wce_test::writeHostFile(root.host("r/new"), "new content"));
  ASSERT_TRUE(wce_test::writeHostFile(root.host("r/old"), "old"));
  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\r\\old", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "without the flag an existing target stays";
  EXPECT_FALSE(MoveFileW(u"\\r\\new", u"\\r\\old")) << "MoveFileW still refuses it";
  EXPECT_EQ(wce_test::readHostFile(root.host("r/old")), "old");

  // The reader shares both reading and writing, so what blocks the replace is the open handle
  // itself and not a narrow share mode.
  HANDLE reader = openFile(u"\\r\\old", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\r\\old", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "an open target is not replaced";
  CloseHandle(reader);
  HANDLE writer = openFile(u"\\r\\new", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\r\\old", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "a file still being written is not moved";
  CloseHandle(writer);

  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\r\\dir", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a directory is never replaced";
  EXPECT_FALSE(MoveFileExW(u"\\r\\dir", u"\\r\\old", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "nor moved over a file";
  // The dot component drops out in the mapping, so both arguments name the same host file.
  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\r\\.\\new", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "one file under two names";
  EXPECT_FALSE(MoveFileExW(u"\\r\\gone", u"\\r\\old", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\..\\outside", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileExW(u"\\r\\new", u"\\r\\old", 0x4)) << "unknown flags";

  EXPECT_TRUE(MoveFileExW(u"\\r\\new", u"\\r\\old", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(wce_test::readHostFile(root.host("r/old")), "new content");
  EXPECT_FALSE(wce_test::hostExists(root.host("r/new")));
  // The flag permits replacing but does not require a target to exist.
  EXPECT_TRUE(MoveFileExW(u"\\r\\old", u"\\r\\dir\\moved", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      << "into another directory, with no target";
  EXPECT_EQ(wce_test::readHostFile(root.host("r/dir/moved")), "new content");
}

#if defined(ZELK_TEST_FACILITIES) && ZELK_TEST_FACILITIES
// One change of each kind, in order: write, truncate by SetEndOfFile, truncate on open,
// rename, replace, delete, directory removal.
void changeEveryWay() {
  // Creating a file is not counted as a change, here or for \k\c below. The counted ones run from
  // 1, the write, to 7, the directory removal.
  HANDLE h = openFile(u"\\k\\a", GENERIC_WRITE, 0, CREATE_ALWAYS);
  DWORD written = 0;
  WriteFile(h, "abc", 3, &written, nullptr);
  WriteFile(h, "", 0, &written, nullptr);  // writes nothing: no change
  // The pointer is at 3, already the end of the file, so the size stays the same but the call
  // still counts. That is why two neighbouring entries in the expected table both read a=abc.
  SetEndOfFile(h);
  CloseHandle(h);
  CloseHandle(openFile(u"\\k\\a", GENERIC_WRITE, 0, TRUNCATE_EXISTING));
  MoveFileW(u"\\k\\a", u"\\k\\b");
  CloseHandle(openFile(u"\\k\\c", GENERIC_WRITE, 0, CREATE_NEW));
  MoveFileExW(u"\\k\\c", u"\\k\\b", MOVEFILE_REPLACE_EXISTING);
  DeleteFileW(u"\\k\\b");
  RemoveDirectoryW(u"\\k");
}

TEST(Files, KillPointEndsTheProcessBeforeTheNthChange) {
  TempRoot root;
  // What is left on disk when the process dies before change n (1..7), and after all of them.
  const char* const expected[] = {
      "a=",        // before the write (the create is no change)
      "a=abc",     // before SetEndOfFile
      "a=abc",     // before the truncating open
      "a=",        // before the rename
      "b= c=",     // before the replace
      "b=",        // before the delete
      "",          // before the directory goes
  };
  // Lists the files present in \k as name=content with spaces between, leaving out missing ones.
  // Two empty files b and c give "b= c=".
  auto state = [&]() {
    std::string s;
    for (const char* name : {"a", "b", "c"}) {
      std::string host = root.host(std::string("k/") + name);
      if (wce_test::hostExists(host)) s += (s.empty() ? "" : " ") + std::string(name) + "=" + wce_test::readHostFile(host);
    }
    return s;
  };
  for (int n = 1; n <= 7; n++) {
    // Creates the folder in the first round. In later rounds it is still there, because the child
    // dies before removing it, and the failed call does no harm.
    CreateDirectoryW(u"\\k", nullptr);
    // EXPECT_EXIT runs the block in a child process, so the kill ends only the child while its
    // file changes stay on disk for the checks below. If no kill came, exit(0) would end the child
    // normally and the expectation would fail.
    EXPECT_EXIT(
        {
          wce::armKillPoint(n);
          changeEveryWay();
          std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "")
        << "change " << n;
    EXPECT_EQ(state(), expected[n - 1]) << "killed before change " << n;
    EXPECT_TRUE(wce_test::hostExists(root.host("k"))) << n;
    // Clears what the killed child left behind, so the next round starts from an empty folder.
    for (const char16_t* name : {u"\\k\\a", u"\\k\\b", u"\\k\\c"}) DeleteFileW(name);
  }
  RemoveDirectoryW(u"\\k");
  CreateDirectoryW(u"\\k", nullptr);
  // This run is in the test process itself, so an eighth counted change would kill the whole
  // program. After the seven changes the next one would be that eighth, hence the reset to 0
  // straight afterwards.
  wce::armKillPoint(8);
  changeEveryWay();
  wce::armKillPoint(0);
  EXPECT_FALSE(wce_test::hostExists(root.host("k"))) << "eight changes never reach the eighth";
}
#endif

// Names a search reports, with '/' after directories.
std::vector<std::string> search(const char16_t* pattern, DWORD* error) {
  // Returns names in the order the search gives them and sets *error on both ways out. After a
  // listing it holds the code that ended the loop, read before FindClose could alter it.
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(pattern, &data);
  if (h == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return names;
  }
  // FindFirstFileW has already filled in the first entry, so the body runs before the first
  // FindNextFileW.
  do {
    names.push_back(wce::toUtf8(data.cFileName) +
                    ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
  } while (FindNextFileW(h, &data));
  *error = GetLastError();
  EXPECT_TRUE(FindClose(h));
  return names;
}

TEST(Files, DirectorySearch) {
  TempRoot root;
  CreateDirectoryW(u"\\s", nullptr);
  CreateDirectoryW(u"\\s\\sub", nullptr);
  HANDLE f = openFile(u"\\s\\One.TXT", GENERIC_WRITE, 0, CREATE_NEW);
  DWORD n;
  WriteFile(f, "12345", 5, &n, nullptr);
  CloseHandle(f);
  CloseHandle(openFile(u"\\s\\two.bin", GENERIC_WRITE, 0, CREATE_NEW));
  DWORD error = 0;
  // Comparing whole vectors makes the order part of the test, along with the . and .. entries.
  EXPECT_EQ(search(u"\\s\\*", &error),
            (std::vector<std::string>{"./", "../", "One.TXT", "sub/", "two.bin"}));
  EXPECT_EQ(error, ERROR_NO_MORE_FILES);
  // Matching ignores letter case, so *.txt finds One.TXT. In the next pattern ? stands for the w
  // of two.bin and * for bin.
  EXPECT_EQ(search(u"\\s\\*.txt", &error), std::vector<std::string>{"One.TXT"});
  EXPECT_EQ(search(u"\\s\\t?o.*", &error), std::vector<std::string>{"two.bin"});
  EXPECT_TRUE(search(u"\\s\\*.jar", &error).empty());
  // An empty result alone is ambiguous: here the folder exists but nothing matches, while below
  // the folder itself is missing. Only the error code separates the two.
  EXPECT_EQ(error, ERROR_NO_MORE_FILES);
  EXPECT_TRUE(search(u"\\nothere\\*", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"\\s\\one.txt", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The five bytes written earlier show that the lower-case name led to One.TXT.
  EXPECT_EQ(data.nFileSizeLow, 5u);
  FindClose(h);
  CreateMutexW(nullptr, FALSE, u"x");  // makes the platform's own state folder
  // The mutex has to come first, so that there is a state folder for the root listing to hide. The
  // slash is added to the name because search() marks directories that way.
  for (const std::string& name : search(u"\\*", &error)) {
    EXPECT_NE(name, std::string(wce::kStateDirName) + "/") << "state folder is not shown";
  }
}

TEST(Files, FreeSpace) {
  TempRoot root;
  ULARGE_INTEGER freeBytes, total, totalFree;
  // This test does not create \Windows\appdb, yet the query must succeed.
  EXPECT_TRUE(GetDiskFreeSpaceExW(u"\\Windows\\appdb\\", &freeBytes, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(freeBytes.QuadPart, total.QuadPart);
}

}  // namespace
