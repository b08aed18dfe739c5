// The file-system port: path conversion and length, the storage quota through write, seek,
// truncate and delete, types, renames, sizes, attributes, listing and name checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/kernel.h"
#include "zelk_file.h"
#include "zelk_os_props.h"

namespace {

// A VM path as UTF-16 with its length.
struct Path {
  // The Path owns its copy of the text, so the pointer from c() is good for as long as the Path
  // lives. n() counts UTF-16 units without the closing NUL, which is the count the port's calls
  // take.
  explicit Path(const std::u16string& s) : text(s) {}
  const WCHAR* c() const { return text.c_str(); }
  int n() const { return static_cast<int>(text.size()); }
  std::u16string text;
};

// Creates a file with the given number of bytes through the port; its handle stays open
// when keep is given.
void makeFile(const Path& p, int size, FileHandle* keep = nullptr) {
  // The ASSERT macros leave just this helper when they fail; the calling test goes on, with *keep
  // unset.
  FileHandle h;
  // Flags 3 are read (1) plus write (2); the write bit makes the port create a missing file and
  // compute the quota first.
  ASSERT_EQ(OPL_file_open(p.c(), p.n(), 3, 0, &h), 0);
  std::string bytes(size, 'z');
  if (size > 0) {
    // The write is charged to the quota, so a known free quota drops by size with each file made
    // here.
    ASSERT_EQ(OPL_file_write(h, bytes.data(), size), size);
  }
  if (keep != nullptr) {
    *keep = h;
  } else {
    OPL_file_close(h);
  }
}

// Each test gets a fresh temporary root, but the port keeps its storage maximum and free quota in
// process-wide variables, so they have to be forgotten between tests.
class FilePort : public testing::Test {
 protected:
  void SetUp() override {
    // An empty value selects the default of 16777216 bytes. It is set before the reset, so the
    // next quota call reads it anew instead of using a number cached by the test before.
    OPL_os_setProperty("File.maxStorageSize", "");
    OPL_file_resetQuota();
    // Opening a file does not create its parent folders, so the folder that the tests work in has
    // to exist first.
    ASSERT_TRUE(wce::makeDirectories(root.host("Windows/appdb")));
  }
  wce_test::TempRoot root;
};

TEST_F(FilePort, NativePathConversion) {
  // 260 units hold the longest accepted path, 258, with its NUL and one unit to spare.
  WCHAR buffer[260];
  Path p(u"/Windows/appdb/x");
  EXPECT_EQ(OPL_file_toNativePath(p.c(), p.n(), buffer), p.n());
  EXPECT_EQ(std::u16string(buffer), u"\\Windows\\appdb\\x");
  // The slash and 257 letters make 258 units, the longest path accepted; the next case has one
  // unit more and gets -1 instead of being cut short.
  Path long258(u"/" + std::u16string(257, u'a'));
  EXPECT_EQ(OPL_file_toNativePath(long258.c(), 258, buffer), 258);
  Path long259(u"/" + std::u16string(258, u'a'));
  EXPECT_EQ(OPL_file_toNativePath(long259.c(), 259, buffer), -1);
}

TEST_F(FilePort, PathOf258CharactersWorksAnd259FailsEverywhere) {
  // The folders take 1 + 100 + 1 + 100 + 1 = 203 units, which leaves 55 for the file name.
  // Splitting the path this way keeps each single name well under the usual host limit of 255
  // bytes.
  std::u16string dirs = u"/" + std::u16string(100, u'a') + u"/" + std::u16string(100, u'b') + u"/";
  ASSERT_TRUE(wce::makeDirectories(root.host(std::string(100, 'a') + "/" + std::string(100, 'b'))));
  Path ok(dirs + std::u16string(258 - dirs.size(), u'c'));
  ASSERT_EQ(ok.n(), 258);
  FileHandle h;
  ASSERT_EQ(OPL_file_open(ok.c(), ok.n(), 3, 0, &h), 0);
  EXPECT_EQ(OPL_file_write(h, "abc", 3), 3);
  OPL_file_close(h);
  EXPECT_EQ(OPL_file_getType(ok.c(), ok.n()), 1);
  EXPECT_EQ(OPL_file_fileSize(ok.c(), ok.n()), 3);
  // One more unit makes 259. Each call below has to refuse the path by itself, since each converts
  // the path on its own.
  Path bad(ok.text + u"d");
  EXPECT_EQ(OPL_file_open(bad.c(), bad.n(), 3, 0, &h), -1);
  EXPECT_EQ(OPL_file_getType(bad.c(), bad.n()), -1);
  EXPECT_EQ(OPL_file_fileSize(bad.c(), bad.n()), -1);
  EXPECT_EQ(OPL_file_mkdir(bad.c(), bad.n()), -1);
  EXPECT_EQ(OPL_file_lastModified(bad.c(), bad.n()), -1);
  EXPECT_EQ(OPL_file_setHidden(bad.c(), bad.n(), 1), -1);
  // Both paths are converted before anything is moved, so the file with the valid name is still
  // there for the last delete.
  EXPECT_EQ(OPL_file_rename(ok.c(), ok.n(), bad.c(), bad.n()), -1);
  EXPECT_EQ(OPL_file_delete(bad.c(), bad.n()), -1);
  EXPECT_EQ(OPL_file_delete(ok.c(), ok.n()), 0);
}

TEST_F(FilePort, MaxStorageSizeSetting) {
  // Text without leading digits, such as "abc" or "-5", parses as 0 and falls back to the default.
  // 3000M would be 3145728000, above the int range, so the plain 3000 counts. An unknown suffix,
  // as in "7x", scales by 1.
  struct Case {
    const char* value;
    int bytes;
  } cases[] = {{"", 16777216}, {"512K", 524288}, {"512k", 524288}, {"2m", 2097152}, {"1000", 1000},
               {"0", 16777216}, {"-5", 16777216}, {"abc", 16777216}, {"3000M", 3000}, {"7x", 7}};
  for (const Case& c : cases) {
    OPL_os_setProperty("File.maxStorageSize", c.value);
    // The parsed maximum is cached, so without this reset the later cases would still see the
    // first one's result.
    OPL_file_resetQuota();
    EXPECT_EQ(OPL_file_maxStorageSize(), c.bytes) << c.value;
  }
}

TEST_F(FilePort, QuotaFollowsWriteSeekTruncateAndDelete) {
  // No reset is needed here: SetUp has just cleared both cached numbers, and the first quota call
  // comes after this line.
  OPL_os_setProperty("File.maxStorageSize", "1500");
  Path f(u"/Windows/appdb/f");
  FileHandle h;
  // Opening for writing computes 1500 free before the file exists; the write then takes 1000 and
  // leaves 500. The handle stays at position 1000.
  makeFile(f, 1000, &h);
  EXPECT_EQ(OPL_file_freeQuota(), 500);
  std::string kilo(1000, 'y');
  EXPECT_EQ(OPL_file_write(h, kilo.data(), 1000), -1) << "1000 bytes at the end, 500 free";
  EXPECT_EQ(OPL_file_lastFailure(), OPL_FILE_NO_SPACE) << "a quota that is full is said as no space";
  EXPECT_EQ(OPL_file_fileSize(f.c(), f.n()), 1000) << "nothing written";
  EXPECT_EQ(OPL_file_freeQuota(), 500);
  EXPECT_EQ(OPL_file_seek(h, 0), 0);
  // At position 0 the growth is 0 + 1000 - 1000 = 0, so the write goes through although just 500
  // bytes are free.
  EXPECT_EQ(OPL_file_write(h, kilo.data(), 1000), 1000) << "overwriting needs no quota";
  EXPECT_EQ(OPL_file_freeQuota(), 500);
  // The file grows from 1000 to 1400, and the 400 new bytes are charged although nothing was
  // written.
  EXPECT_EQ(OPL_file_seek(h, 1400), 0);
  EXPECT_EQ(OPL_file_fileSize(f.c(), f.n()), 1400) << "a seek beyond the end grows the file";
  EXPECT_EQ(OPL_file_freeQuota(), 100);
  // 1501 would need 101 bytes with 100 free, one more than fits; the refused seek leaves size and
  // quota as they were.
  EXPECT_EQ(OPL_file_seek(h, 1501), -1);
  EXPECT_EQ(OPL_file_seek(h, -1), -1);
  // From 1400 to 1600 is 200 bytes, more than the 100 that are free.
  EXPECT_EQ(OPL_file_truncate(h, 1600), -1) << "growing by truncation also needs quota";
  EXPECT_EQ(OPL_file_lastFailure(), OPL_FILE_NO_SPACE);
  // The position is put below the coming new end, so that the read after the truncation can show
  // that it survived.
  EXPECT_EQ(OPL_file_seek(h, 100), 0);
  EXPECT_EQ(OPL_file_truncate(h, 400), 0);
  // Cutting 1400 to 400 gives back 1000 on top of the 100 that were free.
  EXPECT_EQ(OPL_file_freeQuota(), 1100);
  char buf[8];
  EXPECT_EQ(OPL_file_read(h, buf, 8), 8) << "the position before the new end is kept";
  EXPECT_EQ(OPL_file_seek(h, 400), 0);
  // A read that succeeds with no bytes is told apart from a failure, which would be -1.
  EXPECT_EQ(OPL_file_read(h, buf, 8), -3) << "end of file";
  EXPECT_EQ(OPL_file_flush(h), 0);
  EXPECT_EQ(OPL_file_close(h), 0);
  EXPECT_EQ(OPL_file_delete(f.c(), f.n()), 0);
  // The last 400 bytes come back with the delete: 1100 + 400 = 1500.
  EXPECT_EQ(OPL_file_freeQuota(), 1500);
  Path d(u"/Windows/appdb/emptydir");
  EXPECT_EQ(OPL_file_mkdir(d.c(), d.n()), 0);
  EXPECT_EQ(OPL_file_delete(d.c(), d.n()), 0);
  EXPECT_EQ(OPL_file_freeQuota(), 1500) << "an empty directory gives nothing back";
}

TEST_F(FilePort, TruncatingTenThousandToFourThousandReturnsSixThousand) {
  Path f(u"/Windows/appdb/big");
  FileHandle h;
  makeFile(f, 10000, &h);
  int before = OPL_file_freeQuota();
  EXPECT_EQ(OPL_file_truncate(h, 4000), 0);
  // Compared with the number before the cut, so the check holds whatever the maximum is.
  EXPECT_EQ(OPL_file_freeQuota(), before + 6000);
  OPL_file_close(h);
}

TEST_F(FilePort, DeleteBeforeTheQuotaIsKnownCountsTheFileOnce) {
  OPL_os_setProperty("File.maxStorageSize", "5000");
  Path f(u"/Windows/appdb/g");
  makeFile(f, 1000);
  // Forgets the 4000 bytes known to be free, so that the delete itself has to compute them while
  // the file is still there: 4000 + 1000 = 5000. Computed after the file had gone, the sum would
  // start at 5000 and end at 6000.
  OPL_file_resetQuota();
  EXPECT_EQ(OPL_file_delete(f.c(), f.n()), 0);
  EXPECT_EQ(OPL_file_freeQuota(), 5000);
}

TEST_F(FilePort, ReplaceGivesTheOldTargetBackToTheQuota) {
  OPL_os_setProperty("File.maxStorageSize", "5000");
  Path temp(u"/Windows/appdb/t.tmp"), target(u"/Windows/appdb/t"), dir(u"/Windows/appdb/tdir"),
      missing(u"/Windows/appdb/none");
  makeFile(target, 1000);
  makeFile(temp, 300);
  // 5000 - 1000 - 300; both files count until one replaces the other.
  EXPECT_EQ(OPL_file_freeQuota(), 3700);
  EXPECT_EQ(OPL_file_replace(temp.c(), temp.n(), target.c(), target.n()), 0);
  EXPECT_EQ(OPL_file_fileSize(target.c(), target.n()), 300);
  EXPECT_EQ(OPL_file_getType(temp.c(), temp.n()), -1);
  EXPECT_EQ(OPL_file_freeQuota(), 4700) << "the replaced 1000 bytes came back";
  Path base(u"/Windows/appdb/");
  // availableSize sums the folder again, 5000 - 300 = 4700, so this compares the running count
  // with what is really stored.
  EXPECT_EQ(OPL_file_availableSize(base.c(), base.n()), OPL_file_freeQuota()) << "as the disk says";

  EXPECT_EQ(OPL_file_replace(missing.c(), missing.n(), target.c(), target.n()), -1);
  EXPECT_EQ(OPL_file_mkdir(dir.c(), dir.n()), 0);
  makeFile(temp, 10);
  EXPECT_EQ(OPL_file_replace(temp.c(), temp.n(), dir.c(), dir.n()), -1) << "never over a directory";
  // The source has to be a plain file; a folder is refused before anything is touched, as the
  // unchanged 300 bytes of the target show.
  EXPECT_EQ(OPL_file_replace(dir.c(), dir.n(), target.c(), target.n()), -1) << "never a directory";
  EXPECT_EQ(OPL_file_fileSize(target.c(), target.n()), 300);
  EXPECT_EQ(OPL_file_replace(temp.c(), temp.n(), missing.c(), missing.n()), 0) << "a missing target";
  // 4700 less the 10 bytes of the new temp file. Moving it to a free name neither takes nor
  // returns quota.
  EXPECT_EQ(OPL_file_freeQuota(), 4690);
  // By now this path exists and holds the 10 bytes moved from temp. Replacing it with itself has
  // to fail and must not lose the content.
  EXPECT_EQ(OPL_file_replace(missing.c(), missing.n(), missing.c(), missing.n()), -1) << "itself";
  EXPECT_EQ(OPL_file_fileSize(missing.c(), missing.n()), 10);
}

TEST_F(FilePort, TypesRenameSizesAndTimes) {
  // The local Path named root hides the fixture's TempRoot of the same name in this test. The
  // folder is kept in two spellings because some calls must take it with and without the closing
  // slash.
  Path dir(u"/Windows/appdb/d/"), dirNoSlash(u"/Windows/appdb/d"), a(u"/Windows/appdb/d/a"),
      b(u"/Windows/appdb/d/b"), sub(u"/Windows/appdb/d/sub"), inner(u"/Windows/appdb/d/sub/i"),
      missing(u"/Windows/appdb/none"), root(u"/");
  EXPECT_EQ(OPL_file_mkdir(dirNoSlash.c(), dirNoSlash.n()), 0);
  EXPECT_EQ(OPL_file_mkdir(dirNoSlash.c(), dirNoSlash.n()), -1);
  EXPECT_EQ(OPL_file_getType(dir.c(), dir.n()), 2);
  EXPECT_EQ(OPL_file_getType(dirNoSlash.c(), dirNoSlash.n()), 2);
  // A lone slash keeps its separator when trailing ones are stripped, so it is still found as a
  // directory.
  EXPECT_EQ(OPL_file_getType(root.c(), root.n()), 2);
  EXPECT_EQ(OPL_file_getType(missing.c(), missing.n()), -1);
  makeFile(a, 10);
  makeFile(b, 20);
  EXPECT_EQ(OPL_file_getType(a.c(), a.n()), 1);
  EXPECT_EQ(OPL_file_fileSize(dir.c(), dir.n()), -1) << "directories have no file size";
  EXPECT_EQ(OPL_file_rename(a.c(), a.n(), b.c(), b.n()), -1) << "the new name exists";
  EXPECT_EQ(OPL_file_rename(missing.c(), missing.n(), inner.c(), inner.n()), -1);
  EXPECT_EQ(OPL_file_mkdir(sub.c(), sub.n()), 0);
  // Moves the 10-byte file down into sub, so the flat sum below is 20 and the recursive one 30.
  EXPECT_EQ(OPL_file_rename(a.c(), a.n(), inner.c(), inner.n()), 0);
  EXPECT_EQ(OPL_file_getType(a.c(), a.n()), -1);
  EXPECT_EQ(OPL_file_directorySize(dir.c(), dir.n(), 0), 20);
  EXPECT_EQ(OPL_file_directorySize(dir.c(), dir.n(), 1), 30);
  EXPECT_EQ(OPL_file_directorySize(missing.c(), missing.n(), 1), 0) << "a missing directory sums to 0";
  int64_t modified = OPL_file_lastModified(b.c(), b.n());
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
  // A minute of slack both ways allows for a file system clock that differs a little from the
  // system clock, yet still catches a wrong epoch or unit.
  EXPECT_LT(now - modified, 60000);
  EXPECT_GT(now - modified, -60000);
  EXPECT_GT(OPL_file_lastModified(dir.c(), dir.n()), 0);
  EXPECT_EQ(OPL_file_lastModified(missing.c(), missing.n()), -1);
  Path base(u"/Windows/appdb/");
  // Holds when the volume is at least as large as the storage maximum; the free size below
  // likewise needs that much free space on the host.
  EXPECT_EQ(OPL_file_totalSize(base.c(), base.n()), OPL_file_maxStorageSize());
  EXPECT_EQ(OPL_file_availableSize(base.c(), base.n()), OPL_file_maxStorageSize() - 30);
  EXPECT_EQ(OPL_file_availableSize(b.c(), b.n()), OPL_file_maxStorageSize() - 30)
      << "the directory part of a file path";
}

TEST_F(FilePort, Attributes) {
  Path f(u"/Windows/appdb/attr"), missing(u"/Windows/appdb/none");
  makeFile(f, 1);
  // The query functions answer 0 for yes and -1 for no, so -1 here means that the file is not
  // hidden.
  EXPECT_EQ(OPL_file_isHidden(f.c(), f.n()), -1);
  EXPECT_EQ(OPL_file_setHidden(f.c(), f.n(), 1), 0);
  EXPECT_EQ(OPL_file_isHidden(f.c(), f.n()), 0);
  EXPECT_EQ(OPL_file_canWrite(f.c(), f.n()), 0);
  EXPECT_EQ(OPL_file_setWritable(f.c(), f.n(), 0), 0);
  EXPECT_EQ(OPL_file_canWrite(f.c(), f.n()), -1);
  EXPECT_EQ(OPL_file_isHidden(f.c(), f.n()), 0) << "the other attribute is kept";
  FileHandle h;
  // Flag 2 alone asks for writing, which the read-only attribute refuses. The failure kind has to
  // be asked for right after the call, as it comes from the last error.
  EXPECT_EQ(OPL_file_open(f.c(), f.n(), 2, 0, &h), -1);
  EXPECT_EQ(OPL_file_lastFailure(), OPL_FILE_NOT_WRITABLE) << "a read-only file is said as not writable";
  EXPECT_EQ(OPL_file_open(missing.c(), missing.n(), 1, 0, &h), -1);
  EXPECT_EQ(OPL_file_lastFailure(), 0) << "a missing file is neither";
  EXPECT_EQ(OPL_file_open(f.c(), f.n(), 1, 0, &h), 0);
  OPL_file_close(h);
  EXPECT_EQ(OPL_file_setWritable(f.c(), f.n(), 1), 0);
  EXPECT_EQ(OPL_file_setHidden(f.c(), f.n(), 0), 0);
  EXPECT_EQ(OPL_file_isHidden(f.c(), f.n()), -1);
  EXPECT_EQ(OPL_file_canWrite(f.c(), f.n()), 0);
  EXPECT_EQ(OPL_file_setReadable(f.c(), f.n(), 0), 0);
  // Taking the read right away is accepted but changes nothing, so the file still counts as
  // readable.
  EXPECT_EQ(OPL_file_canRead(f.c(), f.n()), 0);
  EXPECT_EQ(OPL_file_isHidden(missing.c(), missing.n()), -1);
  EXPECT_EQ(OPL_file_canWrite(missing.c(), missing.n()), -1);
  EXPECT_EQ(OPL_file_setHidden(missing.c(), missing.n(), 1), -1);
}

// Lists a directory through the port with an output buffer of capacity bytes.
std::vector<std::string> list(const Path& dir, int capacity, int* last) {
  FileListState state;
  OPL_file_listOpen(state);
  // A fresh state says that the search has yet to be started (1) and holds no search handle (-1).
  EXPECT_EQ(state[0], 1);
  EXPECT_EQ(state[1], -1);
  std::vector<std::string> out;
  // The capacity is in bytes and a WCHAR takes two, so 38 bytes are 19 units; one more is added as
  // a spare.
  std::vector<WCHAR> buffer(capacity / 2 + 1);
  for (;;) {
    int n = OPL_file_listNext(dir.c(), dir.n(), buffer.data(), capacity, 0, state);
    *last = n;
    // 0 is the regular end and a negative number a failure. The result is stored in *last first,
    // so the caller can tell an empty folder from a missing one.
    if (n <= 0) break;
    std::string s;
    // Narrowing each unit to one byte is enough because the names used in these tests are ASCII.
    for (int i = 0; i < n; i++) s.push_back(static_cast<char>(buffer[i]));
    out.push_back(s);
  }
  // Closing is needed after the regular end too, since listNext leaves the search handle open
  // there.
  OPL_file_listClose(state);
  EXPECT_EQ(state[1], -1);
  return out;
}

TEST_F(FilePort, ListingMarksDirectoriesAndSkipsDots) {
  Path dir(u"/Windows/appdb/l/"), missing(u"/Windows/appdb/none/"), empty(u"/Windows/appdb/l/sub/");
  Path d(u"/Windows/appdb/l"), sub(u"/Windows/appdb/l/sub");
  OPL_file_mkdir(d.c(), d.n());
  OPL_file_mkdir(sub.c(), sub.n());
  makeFile(Path(u"/Windows/appdb/l/alpha"), 1);
  makeFile(Path(u"/Windows/appdb/l/b"), 1);
  int last = 99;
  // The comparison is by position, so it fixes the order of the entries as well as the closing
  // slash on the folder.
  EXPECT_EQ(list(dir, 2048, &last),
            (std::vector<std::string>{"/Windows/appdb/l/alpha", "/Windows/appdb/l/b", "/Windows/appdb/l/sub/"}));
  EXPECT_EQ(last, 0);
  // 38 bytes hold 18 characters and a NUL: the longer entries are skipped.
  EXPECT_EQ(list(dir, 38, &last), (std::vector<std::string>{"/Windows/appdb/l/b"}));
  EXPECT_TRUE(list(empty, 2048, &last).empty());
  EXPECT_EQ(last, 0);
  EXPECT_TRUE(list(missing, 2048, &last).empty());
  EXPECT_EQ(last, -1);
}

TEST_F(FilePort, NameChecks) {
  // The name limit is 259 units, one more than for a path. A star passes in mode 3 but not in mode
  // 1, and a colon passes just as the second unit. The name with an inner NUL needs its length
  // given, or the literal would end at "a".
  struct Case {
    std::u16string name;
    int mode;
    int result;
  } cases[] = {
      {u"a.txt", 1, 0}, {u"", 1, -1}, {std::u16string(259, u'n'), 1, 0}, {std::u16string(260, u'n'), 1, -1},
      {u"a\\b", 1, -1}, {std::u16string(u"a\0b", 3), 1, -1}, {u"a*", 1, -1}, {u"a*", 3, 0},
      {u"C:x", 1, 0}, {u"ab:", 1, -1}, {u":a", 1, -1}, {u"a/b", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OPL_file_checkName(c.name.c_str(), static_cast<int>(c.name.size()), c.mode), c.result)
        << c.name.size() << " mode " << c.mode;
  }
}

TEST_F(FilePort, BaseDirectoryAccess) {
  // The runtime's own folders and everything below them are out of reach: the system folder
  // (certificate stores, wording files, the preinstall folder), the base directory, the
  // security root and the install folders, wherever their settings put them. The boundary is
  // a '/', so a sibling that shares the prefix is not.
  ASSERT_TRUE(wce::makeDirectories(root.host("Windowsx")));
  ASSERT_TRUE(wce::makeDirectories(root.host("Security/certs")));
  // The folders are spelled with and without a closing slash, and both forms have to work.
  const char* settings[][2] = {{"Ams.securityroot", "/Security/"}, {"File.rootdir", "/Sys/"},
                               {"Ams.local-install-dir", "/Local/"}, {"Ams.pending-install-dir", "/Pending"}};
  std::vector<std::string> before;
  for (auto& setting : settings) {
    // The old value is copied into a string before it is overwritten. An unset property is later
    // restored as empty, which the port skips just like an unset one.
    const char* old = OPL_os_getProperty(setting[0]);
    before.push_back(old != nullptr ? old : "");
    OPL_os_setProperty(setting[0], setting[1]);
  }
  // 0 means that the path reaches a protected folder, 3 that it does not. The cases mix letter
  // case, "." and ".." steps and files that do not exist, so the check has to work on the resolved
  // path rather than on the text given.
  struct Case {
    std::u16string path;
    int result;
  } cases[] = {
      {u"/Windows/appdb/", 0},         {u"/windows/APPDB/", 0},  {u"/Windows/appdb", 0},
      {u"/Windows/appdb/x", 0},        {u"/Windows/appdb/s1_d1.db", 0},
      {u"/Windows/appdb/pushlist.txt", 0}, {u"/WINDOWS/AppDb/sub/x", 0},
      {u"/Windows/appdb/../appdb/x", 0}, {u"/Windows/./appdb/x", 0},
      {u"/Security/policy.utf", 0},    {u"/security/certs/a.cer", 0},
      {u"/Windows/", 0},               {u"/Windows", 0},         {u"/Windows/appdbx", 0},
      {u"/Windows/certs/Root/planted.cer", 0}, {u"/Windows/certs/My/", 0},
      {u"/Windows/zelk.exe.0409.mui", 0}, {u"/Windows/JPreinstall/a.jad", 0},
      {u"/Windows/LocalInstall/a.jar", 0}, {u"/Windows/\u00e9", 0},
      {u"/Sys/x", 0},                  {u"/Local/a.jad", 0},     {u"/Pending/", 0},
      {u"/Windowsx/", 3},              {u"/Sysx/a", 3},          {u"/Other/", 3},
      {u"/", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OPL_file_checkBaseDirAccess(c.path.c_str(), static_cast<int>(c.path.size())), c.result)
        << std::string(c.path.begin(), c.path.end());
  }
  // The loop above uses EXPECT, so a failing case still gets here and the settings do not leak
  // into later tests.
  for (size_t i = 0; i < before.size(); i++) OPL_os_setProperty(settings[i][0], before[i].c_str());
}

TEST_F(FilePort, BaseDirectoryThroughALink) {
  // A link elsewhere that points into the base directory is the base directory.
  ASSERT_TRUE(wce::makeDirectories(root.host("Card")));
  // The path through the link shares no text with the base directory; it is recognised just by
  // following the link.
  ASSERT_EQ(symlink(root.host("Windows/appdb").c_str(), root.host("Card/db").c_str()), 0);
  Path viaLink(u"/Card/db/selector.utf");
  EXPECT_EQ(OPL_file_checkBaseDirAccess(viaLink.c(), viaLink.n()), 0);
  Path plain(u"/Card/other.txt");
  EXPECT_EQ(OPL_file_checkBaseDirAccess(plain.c(), plain.n()), 3);
}

TEST_F(FilePort, AncestorsOfTheBaseDirectory) {
  // 1 marks a path that is a protected folder or lies above one. A path below such a folder gives
  // 0 here, because that side is covered by checkBaseDirAccess.
  struct Case {
    std::u16string path;
    int result;
  } cases[] = {
      {u"/", 1}, {u"/Windows", 1}, {u"/windows/", 1}, {u"/Windows/appdb/", 1},
      {u"/Windows/appdb/x", 0}, {u"/Windows/apps", 0}, {u"/Card/", 0}, {u"/Windowsx", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OPL_file_isProtectedAncestor(c.path.c_str(), static_cast<int>(c.path.size())), c.result)
        << std::string(c.path.begin(), c.path.end());
  }
}

TEST_F(FilePort, ConfinementOfResolvedPaths) {
  ASSERT_TRUE(wce::makeDirectories(root.host("SD/dir")));
  ASSERT_TRUE(wce::makeDirectories(root.host("Other")));
  // A sibling of the temporary root: its text begins like the root's path, but it lies outside, so
  // a plain prefix comparison would take it for inside.
  std::string outside = root.path() + "-outside";
  ASSERT_TRUE(wce::makeDirectories(outside));
  ASSERT_EQ(symlink(outside.c_str(), root.host("SD/out").c_str()), 0);
  ASSERT_EQ(symlink(root.host("Other").c_str(), root.host("SD/other").c_str()), 0);
  ASSERT_TRUE(wce::makeDirectories(root.host(".platform")));
  ASSERT_EQ(symlink(root.host(".platform").c_str(), root.host("SD/state").c_str()), 0);
  // The target of this link does not exist, so the check has to judge where the link points and
  // not whether the file is there.
  ASSERT_EQ(symlink((outside + "/missing").c_str(), root.host("SD/dangling").c_str()), 0);
  ASSERT_EQ(symlink(root.host("SD/dir").c_str(), root.host("SD/inside").c_str()), 0);
  // 0 means confined. SD/other leaves SD/ but stays on the device, so it fails for root SD/ and
  // passes for the empty root. The .platform folder is refused even for the whole device, reached
  // directly or through a link.
  struct Case {
    std::u16string path, root;
    int result;
  } cases[] = {
      {u"SD/dir/a.txt", u"SD/", 0},     {u"SD/new/deeper/x", u"SD/", 0},
      {u"SD/inside/a.txt", u"SD/", 0},  {u"SD/out/a.txt", u"SD/", -1},
      {u"SD/out", u"SD/", -1},          {u"SD/other/a.txt", u"SD/", -1},
      {u"SD/other/a.txt", u"", 0},      {u"SD/state/registry.txt", u"", -1},
      {u"/Other/x", u"/", 0},           {u"SD/out/x", u"", -1},
      {u"SD/dangling", u"SD/", -1},     {u"SD/dangling/x", u"SD/", -1},
      {u"/.platform/registry.txt", u"/", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OPL_file_checkConfined(c.path.c_str(), static_cast<int>(c.path.size()), c.root.c_str(),
                                     static_cast<int>(c.root.size())),
              c.result)
        << std::string(c.path.begin(), c.path.end());
  }
  // The folder lies outside the temporary root, so it is removed by hand. rmdir takes just an
  // empty folder, which also shows that the checks created nothing in it.
  EXPECT_EQ(rmdir(outside.c_str()), 0);
}

TEST_F(FilePort, HooksOfTheLoop) {
  EXPECT_EQ(OPL_file_init(), 0);
  OPL_file_shutdown();
}

}  // namespace
