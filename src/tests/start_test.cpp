// Start-up: command-line splitting, options, install URLs, single instance and hand-over,
// the memory check, registry properties, directories and the heap area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_root.h"
#include "wce/kernel.h"
#include "wce/registry.h"
#include "wce/text.h"
#include "zelk_os.h"

namespace {

// Splits a command line and returns the arguments as UTF-8.
std::vector<std::string> split(const char16_t* line) {
  int count = 0;
  // The third argument becomes entry 0, ahead of what the line holds. The returned array stays
  // ours until OPL_os_freeArgv takes it back with the same count, so the entries are copied to
  // UTF-8 strings before that call.
  WCHAR** argv = OPL_os_splitCommandLine(line, &count, u"zelk.exe");
  std::vector<std::string> out;
  for (int i = 0; i < count; i++) out.push_back(wce::toUtf8(argv[i]));
  OPL_os_freeArgv(count, argv);
  return out;
}

using Args = std::vector<std::string>;

// Space and newline separate arguments, a tab does not. A quote opens a quoted argument only at
// the start of that argument, so a"b keeps its quote as text. Inside quotes a doubled quote stands
// for one quote, and a single one ends the argument even with no space after it, as "x y"z shows.
// Traced for """x": the first quote opens, the next two give one quote, x follows and the last
// quote closes, leaving "x.
TEST(CommandLine, Splitting) {
  struct Case {
    const char16_t* line;
    Args args;
  } cases[] = {
      {u"", {"zelk.exe"}},
      {u"  a   b ", {"zelk.exe", "a", "b"}},
      {u"a\tb", {"zelk.exe", "a\tb"}},
      {u"a\nb", {"zelk.exe", "a", "b"}},
      {u"\"x y\" z", {"zelk.exe", "x y", "z"}},
      {u"\"x y\"z", {"zelk.exe", "x y", "z"}},
      {u"a\"b c", {"zelk.exe", "a\"b", "c"}},
      {u"a \"unterminated arg", {"zelk.exe", "a", "unterminated arg"}},
      {u"\"\" b", {"zelk.exe", "", "b"}},
      {u"\"a\"\"b\" c", {"zelk.exe", "a\"b", "c"}},
      {u"\"\"\"x\"", {"zelk.exe", "\"x"}},
      {u"\"\"\"\"", {"zelk.exe", "\""}},
      {u"-ginstall \"\\My Documents\\a.jad\"", {"zelk.exe", "-ginstall", "\\My Documents\\a.jad"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.line), c.args) << wce::toUtf8(c.line);
  std::u16string many;
  // With the program name in entry 0, argument aN sits at index N, so indexes 19 and 25 check the
  // middle and the very end of a list of 26.
  for (int i = 1; i <= 25; i++) many += u"a" + wce::fromUtf8(std::to_string(i)) + u" ";
  Args kept = split(many.c_str());
  ASSERT_EQ(kept.size(), 26u) << "the program name and all 25";
  EXPECT_EQ(kept[19], "a19");
  EXPECT_EQ(kept[25], "a25");
}

TEST(CommandLine, QuotedArgumentsSplitBackAsTheyWere) {
  // The process entry joins its arguments with OPL_os_quoteArgument: whatever they hold, the
  // split gives every one of them back.
  Args args = {"zelk.exe", "\"", "\"starts", "ends\"", "in\"side", "\"\"", "", "two words", "line\nbreak",
               "\" \"", "tab\there", "-install", "\u00e9\u4e2d"};
  // Thirty plain arguments on top of the 13 awkward ones bring the list to 43, so the round trip
  // also covers a long command line.
  for (int i = 0; i < 30; i++) args.push_back("a" + std::to_string(i));
  std::u16string line;
  // Starts at 1 because split puts the program name in front by itself. The single space goes only
  // between arguments, and each argument has to bring its own quoting.
  for (size_t i = 1; i < args.size(); i++) {
    if (i > 1) line.push_back(u' ');
    line += OPL_os_quoteArgument(wce::fromUtf8(args[i]));
  }
  EXPECT_EQ(split(line.c_str()), args) << wce::toUtf8(line.c_str());
  EXPECT_EQ(OPL_os_quoteArgument(u"plain"), u"plain") << "nothing to quote";
}

TEST(CommandLine, InstallUrlNormalisation) {
  const char16_t* in[] = {u"file:\\Storage\\a.jad", u"wsp://host/x.jad", u"File:\\x", u"http://h\\a\\b", u"file:///ok"};
  const char* out[] = {"file:///Storage/a.jad", "http://host/x.jad", "File:/x", "http://h/a/b", "file:///ok"};
  for (int i = 0; i < 5; i++) {
    char* s = OPL_os_normalizeInstallUrl(in[i]);
    EXPECT_STREQ(s, out[i]);
    std::free(s);
  }
}

// Parses options from UTF-8 arguments (entry 0 the program) and returns the VM arguments;
// a refused command line gives {"refused", <the refusal line>}.
Args parse(Args args) {
  std::vector<char*> argv;
  // The parser wants writable char pointers. They point into this function's own copy of the
  // arguments, which lives until the results have been copied out below.
  for (std::string& a : args) argv.push_back(&a[0]);
  // Starts at -1 so that the check for 0 on a refusal proves the parser wrote the count itself.
  int n = -1;
  char** vm = OPL_os_parseOptions(static_cast<int>(argv.size()), argv.data(), &n);
  // Null means refused, and nothing else: an accepted command line with no arguments left for the
  // VM still returns an array, with a count of 0.
  if (vm == nullptr) {
    EXPECT_EQ(n, 0);
    return {"refused", OPL_os_optionRefusal()};
  }
  EXPECT_STREQ(OPL_os_optionRefusal(), "");
  Args out;
  for (int i = 0; i < n; i++) out.push_back(vm[i]);
  // Only the array is released here, not the strings its entries point to.
  std::free(vm);
  return out;
}

// The manager property is set beforehand as if the registry had supplied it. A command line with
// the program name alone must still end with the built-in manager class, so the parse has to
// override the earlier value.
TEST(Options, NoArgumentsGiveTheManager) {
  OPL_os_setProperty("com.zelk.ams.Main.manager", "from.registry");
  EXPECT_TRUE(parse({"zelk.exe"}).empty());
  EXPECT_STREQ(OPL_os_getProperty("com.zelk.ams.Main.manager"), "com.zelk.ams.Manager");
}

// Accepted sizes are held between 307200 and 8388608 bytes. 100 is raised to the lower bound, 16M
// (16777216) is cut to the upper one, and 300k is 300 * 1024 = 307200, exactly the lower bound.
// 5000000 lies between them and is kept as it is. When the option is repeated the last value
// counts.
TEST(Options, HeapSizeClamping) {
  struct Case {
    Args args;
    int32_t heap;
  } cases[] = {
      {{"-heapsize", "100"}, 307200},   {{"-heapsize", "4096K"}, 4194304}, {{"-heapsize", "16M"}, 8388608},
      {{"-heapsize", "300k"}, 307200},  {{"-heapsize", "1m"}, 1048576},    {{"-heapsize", "5000000"}, 5000000},
      {{"-heapsize", "1M", "-heapsize", "2M"}, 2097152},
  };
  for (const Case& c : cases) {
    // The heap size word is global and outlives a parse, so it is cleared before each case;
    // otherwise a value left by the previous case could hide a parse that stored nothing.
    OPL_os_setHeapSizeWord(0);
    Args args = {"zelk.exe"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_TRUE(parse(args).empty());
    EXPECT_EQ(OPL_os_getHeapSizeWord(), c.heap) << c.args.back();
  }
  OPL_os_setHeapSizeWord(0);
}

TEST(Options, ValuesThatAreNoneAreRefusedInOneLine) {
  // An option takes only a valid value, never the next option: the whole command line is
  // refused with one line naming the option and what it got, and nothing is set.
  struct Case {
    Args args;
    const char* line;
  } cases[] = {
      {{"-heapsize", "-list"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); -list is an option\n"},
      {{"-heapsize"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); nothing follows it\n"},
      {{"-heapsize", "abc"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); abc is none\n"},
      {{"-heapsize", "0"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); 0 is none\n"},
      {{"-heapsize", "-5"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); -5 is none\n"},
      {{"-heapsize", "2048M"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); 2048M is none\n"},
      {{"-heapsize", "99999999999"},
       "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); 99999999999 is none\n"},
      {{"-heapsize", "400000xyz"},
       "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); 400000xyz is none\n"},
      {{"-heapsize", "4KB"}, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); 4KB is none\n"},
      {{"-D"}, "Error: -D takes <name>=<value>; -D is none\n"},
      {{"-Dopt.b="}, "Error: -D takes <name>=<value>; -Dopt.b= is none\n"},
      {{"-D=v"}, "Error: -D takes <name>=<value>; -D=v is none\n"},
      {{"-Dopt.b"}, "Error: -D takes <name>=<value>; -Dopt.b is none\n"},
      {{"-Dcom.zelk.vm.heapLimit=abc"},
       "Error: com.zelk.vm.heapLimit takes a size in bytes, K or M (such as 512K or 4M); abc is none\n"},
      {{"-Dcom.zelk.vm.heapLimit=0"},
       "Error: com.zelk.vm.heapLimit takes a size in bytes, K or M (such as 512K or 4M); 0 is none\n"},
      {{"-Dcom.zelk.vm.gcStress=x"}, "Error: com.zelk.vm.gcStress takes a number from 1; x is none\n"},
      {{"-Dcom.zelk.vm.gcStress=0"}, "Error: com.zelk.vm.gcStress takes a number from 1; 0 is none\n"},
      {{"-Dcom.zelk.vm.heapReport=yes"}, "Error: com.zelk.vm.heapReport takes 0 (off) or 1 (on); yes is none\n"},
      {{"-orientation", "45"}, "Error: -orientation takes 0, 90, 180 or 270 (degrees); 45 is none\n"},
      {{"-orientation", "90x"}, "Error: -orientation takes 0, 90, 180 or 270 (degrees); 90x is none\n"},
      {{"-orientation", ""}, "Error: -orientation takes 0, 90, 180 or 270 (degrees);  is none\n"},
      {{"-orientation", "-run"}, "Error: -orientation takes 0, 90, 180 or 270 (degrees); -run is an option\n"},
      {{"-orientation"}, "Error: -orientation takes 0, 90, 180 or 270 (degrees); nothing follows it\n"},
      {{"-tck"}, "Error: -tck takes the test server's URL; nothing follows it\n"},
      {{"-tck1"}, "Error: -tck1 takes the test server's URL; nothing follows it\n"},
      {{"-autotest", "-help"}, "Error: -autotest takes the test server's URL; -help is an option\n"},
      {{"-list", "-Dopt.ok=1", "-heapsize", "x", "-Dopt.late=1"},
       "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); x is none\n"},
  };
  for (const Case& c : cases) {
    // Taken before the parse and handed back at the end of the pass, so that properties set by one
    // case, such as -Dopt.ok=1 in the last one, do not carry over into the next.
    const void* mark = OPL_os_propertyMark();
    OPL_os_setHeapSizeWord(0);
    Args args = {"zelk.exe"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Covers both ways to fail: an accepted command line returns no "refused" entry, and a refused
    // one must match its line to the last character, newline included.
    EXPECT_EQ(parse(args), Args({"refused", c.line})) << c.args[0];
    EXPECT_EQ(OPL_os_getHeapSizeWord(), 0) << c.args[0];
    EXPECT_EQ(OPL_os_getProperty("opt.b"), nullptr);
    EXPECT_EQ(OPL_os_getProperty("opt.late"), nullptr) << "the parse stops at the refusal";
    // A -tck1 without its URL must not leave the single-run setting behind. This needs the
    // property to be unset beforehand, so the test has to run before PropertiesAndTestRunner,
    // which sets it to 1; gtest follows the order of definition by default.
    EXPECT_EQ(OPL_os_getProperty("TCKRunnerMIDP.single"), nullptr);
    OPL_os_releaseProperties(mark);
  }
}

// A -D option is split at its first equals sign, so -Dopt.c=x=y gives the value x=y. Checked
// values such as 512K are stored as the text that was typed, not as a number of bytes.
TEST(Options, PropertiesAndTestRunner) {
  EXPECT_TRUE(parse({"zelk.exe", "-Dopt.a=1", "-Dopt.c=x=y", "-Dcom.zelk.vm.heapLimit=512K",
                     "-Dcom.zelk.vm.gcStress=3"})
                  .empty());
  EXPECT_STREQ(OPL_os_getProperty("opt.a"), "1");
  EXPECT_STREQ(OPL_os_getProperty("opt.c"), "x=y");
  EXPECT_STREQ(OPL_os_getProperty("com.zelk.vm.heapLimit"), "512K");
  EXPECT_STREQ(OPL_os_getProperty("com.zelk.vm.gcStress"), "3");
  EXPECT_TRUE(parse({"zelk.exe", "-Dopt.a=2", "-Dopt.a=3"}).empty());
  EXPECT_STREQ(OPL_os_getProperty("opt.a"), "3") << "the later setting shadows";

  // -autotest and -tck1 each store the URL that follows them. The first is also checked for
  // switching the manager class to the test runner, the second for setting the single property.
  EXPECT_TRUE(parse({"zelk.exe", "-autotest", "http://t/x.jad"}).empty());
  EXPECT_STREQ(OPL_os_getProperty("TCKRunnerMIDP.URL"), "http://t/x.jad");
  EXPECT_STREQ(OPL_os_getProperty("com.zelk.ams.Main.manager"), "com.zelk.ams.TCKRunner");
  EXPECT_TRUE(parse({"zelk.exe", "-tck1", "http://t/y"}).empty());
  EXPECT_STREQ(OPL_os_getProperty("TCKRunnerMIDP.single"), "1");
  EXPECT_STREQ(OPL_os_getProperty("TCKRunnerMIDP.URL"), "http://t/y");
}

// The form is decimal digits with at most one K or M in either case, and no sign, blank or further
// letter. The result must be at least 1 and fit a signed 32-bit integer: 2047M is 2047 * 1048576 =
// 2146435072 and fits, while 2048M is 2147483648, one more than 0x7FFFFFFF, and is refused.
TEST(ByteSize, OneFormForEverySize) {
  struct Case {
    const char* text;
    int ok;
    int32_t size;
  } cases[] = {
      {"1", 1, 1},       {"512K", 1, 524288}, {"4m", 1, 4194304}, {"2147483647", 1, 0x7FFFFFFF},
      {"2047M", 1, 2146435072}, {"2048M", 0, 0}, {"2147483648", 0, 0}, {"0", 0, 0},
      {"", 0, 0},        {"K", 0, 0},         {"4KB", 0, 0},       {"-4", 0, 0},
      {" 4", 0, 0},      {"4 ", 0, 0},
  };
  for (const Case& c : cases) {
    int32_t size = 0;
    EXPECT_EQ(OPL_os_parseByteSize(c.text, &size), c.ok) << c.text;
    EXPECT_EQ(size, c.size) << c.text;
  }
  // A null text is refused like any malformed one. The 7 shows that the output is left alone,
  // which a start value of 0 could not tell from a written 0.
  int32_t untouched = 7;
  EXPECT_EQ(OPL_os_parseByteSize(nullptr, &untouched), 0);
  EXPECT_EQ(untouched, 7);
}

// -1 means that the link was not called, since no accepted orientation has that value.
int g_orientation = -1;

// Records the orientation asked for.
void recordOrientation(int degrees) { g_orientation = degrees; }

// -orientation and its value are used up during the parse and applied through the link, while the
// remaining arguments reach the VM in their original order.
TEST(Options, OrientationHelpAndPassThrough) {
  OPL_os_links()->OPL_os_setDisplayOrientation = recordOrientation;
  EXPECT_EQ(parse({"zelk.exe", "-orientation", "90", "-manage", "-help", "x"}), Args({"-manage", "-help", "x"}))
      << "the application manager answers -help";
  EXPECT_EQ(g_orientation, 90);
  // Back to the unset mark, so that the check after the refusal proves the link was not called
  // with 45 or with anything else.
  g_orientation = -1;
  EXPECT_EQ(parse({"zelk.exe", "-orientation", "45"})[0], "refused");
  EXPECT_EQ(g_orientation, -1);
  // The link table is shared by the whole process, so the slot is emptied again for the tests that
  // follow.
  OPL_os_links()->OPL_os_setDisplayOrientation = nullptr;
}

// Free memory must be strictly greater than the heap size plus 65536. With no heap, 65536 is
// refused and 65537 passes. A heap of 307200 needs 307200 + 65536 = 372736, and one of 8388608
// needs 8454144, which 8454145 exceeds by one. The message is compared exactly, including its
// spelling.
TEST(MemoryCheck, MessageWhenNotEnough) {
  struct Case {
    const char* avail;
    int32_t heap;
    int ok;
    const char* message;
  } cases[] = {
      {"100000", 0, 1, ""},
      {"65536", 0, 0, "Memory not enough : avil 65536, need 65536\n"},
      {"65537", 0, 1, ""},
      {"100000", 307200, 0, "Memory not enough : avil 100000, need 372736\n"},
      {"8454145", 8388608, 1, ""},
  };
  for (const Case& c : cases) {
    // The variable supplies the amount of free memory, which makes the limits testable on any
    // machine.
    setenv("ZELK_AVAIL_PHYS", c.avail, 1);
    OPL_os_setHeapSizeWord(c.heap);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OPL_os_checkMemory(), c.ok) << c.avail;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  unsetenv("ZELK_AVAIL_PHYS");
  OPL_os_setHeapSizeWord(0);
}

TEST(Registry, StringValuesBecomePropertiesAndOptionsShadowThem) {
  wce_test::TempRoot root;
  // This first load has to come before the key is opened: it creates the key, and RegOpenKeyExW
  // does not create one.
  EXPECT_EQ(OPL_os_loadRegistryProperties(), 1) << "a missing key is created";
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Halvoran\\Zelk3DMod\\Properties", 0, 0, &key),
            ERROR_SUCCESS);
  auto setString = [&](const char16_t* name, const std::u16string& value) {
    // The size is in bytes and counts the terminating zero: a one-character value takes (1 + 1) *
    // 2 = 4 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
  };
  setString(u"reg.one", u"1");
  setString(u"reg.shadowed", u"registry");
  setString(u"", u"no name");
  // 200 characters take 402 bytes with the terminator, well past the 256-byte buffer, so the value
  // is skipped rather than cut short.
  setString(u"reg.long", std::u16string(200, u'x'));
  setString(u"reg.utf", u"\u00e9\u4e2d");
  DWORD number = 5;
  RegSetValueExW(key, u"reg.dword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
  RegCloseKey(key);
  // The second load finds the key present and reads the values written above.
  EXPECT_EQ(OPL_os_loadRegistryProperties(), 1);
  EXPECT_STREQ(OPL_os_getProperty("reg.one"), "1");
  EXPECT_STREQ(OPL_os_getProperty("reg.utf"), "\xc3\xa9\xe4\xb8\xad");
  EXPECT_EQ(OPL_os_getProperty("reg.long"), nullptr) << "does not fit the 256-byte buffer";
  EXPECT_EQ(OPL_os_getProperty("reg.dword"), nullptr) << "only strings";
  EXPECT_EQ(OPL_os_getProperty(""), nullptr);
  // Options are parsed after the registry is loaded, and the later setting of a name is the one
  // found. Turning the two steps round would let the registry win.
  parse({"zelk.exe", "-Dreg.shadowed=option"});
  EXPECT_STREQ(OPL_os_getProperty("reg.shadowed"), "option");
}

// Three rounds of initialise and free. The properties are read when the directories are
// initialised, so each round sets them first. The first round needs File.rootdir to be unset.
TEST(Directories, DefaultsThenSettings) {
  OPL_os_initDirectories();
  EXPECT_STREQ(OPL_os_getProperty("File.rootdir"), "/Windows/");
  EXPECT_STREQ(OPL_os_getBaseDir(), "/Windows/appdb/");
  EXPECT_STREQ(OPL_os_getProperty("Ams.local-install-dir"), "/Windows/LocalInstall/");
  EXPECT_STREQ(OPL_os_getProperty("Ams.pending-install-dir"), "/Windows/PendingInstall/");
  EXPECT_STREQ(OPL_os_getPendingInstallDir(), "/Windows/PendingInstall/");
  OPL_os_freeDirectories();
  EXPECT_EQ(OPL_os_getRootDir(), nullptr);

  // A root of / is not accepted: the root goes back to /Windows/ and the base to /Windows/appdb/,
  // although File.basedir is set too. The local install directory is still taken from its
  // property, with a slash added to the value in use.
  OPL_os_setProperty("File.rootdir", "/");
  OPL_os_setProperty("File.basedir", "/Installed/");
  OPL_os_setProperty("Ams.local-install-dir", "/X");
  OPL_os_initDirectories();
  EXPECT_STREQ(OPL_os_getRootDir(), "/Windows/");
  EXPECT_STREQ(OPL_os_getBaseDir(), "/Windows/appdb/");
  EXPECT_STREQ(OPL_os_getLocalInstallDir(), "/X/");
  EXPECT_STREQ(OPL_os_getProperty("Ams.local-install-dir"), "/X") << "left unchanged";
  OPL_os_freeDirectories();

  OPL_os_setProperty("File.rootdir", "/Data");
  OPL_os_setProperty("File.basedir", "/Data/db");
  OPL_os_initDirectories();
  // Unlike the local install property above, File.rootdir is written back with the slash, so /Data
  // reads as /Data/ afterwards.
  EXPECT_STREQ(OPL_os_getProperty("File.rootdir"), "/Data/");
  EXPECT_STREQ(OPL_os_getBaseDir(), "/Data/db") << "the property stays as given";
  OPL_os_freeDirectories();
}

TEST(Directories, TrailingSlash) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{nullptr, "/"}, {"", "/"}, {"a/", "a/"}, {"a\\", "a\\"}, {"a", "a/"}};
  for (const Case& c : cases) {
    // The function takes its argument over, which is why it gets a heap copy and not a literal.
    // Only the result is freed here.
    char* in = c.in != nullptr ? strdup(c.in) : nullptr;
    char* out = OPL_os_withTrailingSlash(in);
    EXPECT_STREQ(out, c.out);
    std::free(out);
  }
}

TEST(HeapArea, OneBlockOfTheHeapSize) {
  OPL_os_setHeapSizeWord(0x800000);
  ASSERT_EQ(OPL_os_allocateHeap(), 0);
  void* base = nullptr;
  int32_t size = 0;
  Zelk_getHeapArea(&base, &size);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(size, 0x800000);
  // The block must start on a 4096-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 4096, 0u);
  // Writing the first and the last byte shows that the whole reported range is really mapped, not
  // just its start.
  static_cast<char*>(base)[0] = 1;
  static_cast<char*>(base)[size - 1] = 2;
  // The size goes in as a request and comes back as a result. Asking again for 4 bytes must clear
  // both outputs, as there is just the one block.
  size = 4;
  Zelk_getHeapArea(&base, &size);
  EXPECT_EQ(base, nullptr);
  EXPECT_EQ(size, 0) << "no further block";
  EXPECT_EQ(Zelk_releaseHeapArea(&size), &size);
  EXPECT_EQ(OPL_os_getNativeStackMargin(), 4096);
  OPL_os_freeHeap();
  OPL_os_setHeapSizeWord(0);
}

// A made-up handle that is compared but never dereferenced. Its low bit is clear, so that 0x1001
// later shows the bit being set before the window is brought forward.
void* const kWindow = reinterpret_cast<void*>(0x1000);
void* g_foreground = nullptr;
std::string g_handedOver;
int g_findCalls = 0;

// Stands in for the window search of the running instance.
void* findWindow(LPCWSTR className, LPCWSTR) {
  g_findCalls++;
  // Only the right class name finds the window, so a search under another name looks like no
  // running instance window.
  return std::u16string(className) == u"Zelk_NativeUI" ? kWindow : nullptr;
}

// Records the window brought forward.
BOOL foreground(void* window) {
  g_foreground = window;
  return TRUE;
}

// Records the URL handed to the running instance.
void handOver(void*, const char* url, uint32_t length) { g_handedOver.assign(url, length); }

// Runs OPL_os_main over a split command line.
int runMain(const char16_t* line) {
  int count = 0;
  WCHAR** argv = OPL_os_splitCommandLine(line, &count, u"zelk.exe");
  // OPL_os_main gets the arguments just as split, program name first, and its result is the exit
  // status the tests check. The array is released only after it has returned.
  int result = OPL_os_main(count, argv);
  OPL_os_freeArgv(count, argv);
  return result;
}

TEST(SingleInstance, SecondInstanceHandsTheUrlOverAndEnds) {
  wce_test::TempRoot root;
  ZelkLinks* links = OPL_os_links();
  links->FindWindowW = findWindow;
  links->SetForegroundWindow = foreground;
  links->sendInstallHandOver = handOver;
  // Holding this named mutex open is what makes every start below the second one. It must stay
  // open until the last runMain of the test.
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Zelk_NativeUI");  // the running instance
  void* window = nullptr;
  // 0 means that another instance holds the name. The window found is passed back and has been
  // brought forward by then.
  EXPECT_EQ(OPL_os_checkSingleInstance(u"Zelk_NativeUI", &window), 0);
  EXPECT_EQ(window, kWindow);
  EXPECT_EQ(g_foreground, reinterpret_cast<void*>(0x1001)) << "low bit set";
  // The URL is normalised before it is handed over, so the running instance receives the slash
  // form.
  EXPECT_EQ(runMain(u"-ginstall file:\\Storage\\a.jad"), 0);
  EXPECT_EQ(g_handedOver, "file:///Storage/a.jad");
  g_handedOver.clear();
  EXPECT_EQ(runMain(u"-ginstall wsp://h/a.jad -ginstall http://h/b.jad"), 0);
  EXPECT_EQ(g_handedOver, "http://h/b.jad") << "the last one wins";
  g_handedOver.clear();
  EXPECT_EQ(runMain(u""), 0) << "a plain start only brings the first to the front";
  // A request the running instance cannot take is refused in words, with a failing status.
  const char16_t* refused[] = {u"-list", u"-install file:///a.jad", u"-remove all", u"-run 0", u"-manage"};
  // Of the install requests only -ginstall is handed over; -install is refused here along with the
  // other commands, each with status 1 and a message that names the data root.
  for (const char16_t* line : refused) {
    testing::internal::CaptureStderr();
    int status = runMain(line);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << std::string(line, line + std::char_traits<char16_t>::length(line));
    EXPECT_NE(out.find("Another runtime holds the data root " + root.path()), std::string::npos) << out;
  }
  EXPECT_EQ(g_handedOver, "") << "nothing sent without a URL";
  CloseHandle(first);
  // With a name that nobody holds the result is 1. The window variable still has kWindow from the
  // earlier call, so null proves that it is reset.
  EXPECT_EQ(OPL_os_checkSingleInstance(u"Zelk_Other", &window), 1);
  EXPECT_EQ(window, nullptr);
  links->FindWindowW = nullptr;
  links->SetForegroundWindow = nullptr;
  links->sendInstallHandOver = nullptr;
}

TEST(Options, ARefusedOptionStartsNothingAndFails) {
  wce_test::TempRoot root;
  testing::internal::CaptureStderr();
  int status = runMain(u"-heapsize -list");
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // Comparing all of the error output, not just searching it, shows that the start went no further
  // and printed nothing else.
  EXPECT_EQ(out, "Error: -heapsize takes a size in bytes, K or M (such as 512K or 4M); -list is an option\n");
}

TEST(MemoryCheck, TooLittleMemoryEndsTheStartWithAFailingStatus) {
  wce_test::TempRoot root;
  // 1000 bytes is below the fixed 65536, so the check fails whatever the heap size is. Since -list
  // is a valid option, the failing status can only come from the memory check.
  setenv("ZELK_AVAIL_PHYS", "1000", 1);
  testing::internal::CaptureStderr();
  int status = runMain(u"-list");
  std::string out = testing::internal::GetCapturedStderr();
  unsetenv("ZELK_AVAIL_PHYS");
  EXPECT_EQ(status, 1) << "the runtime did not start: a script must not read success";
  EXPECT_NE(out.find("Memory not enough"), std::string::npos) << out;
}

}  // namespace
