// The product's links of the window parts: the main window's and the form window's texts
// come from the localized resource module (the "Open URL ?" caption, the soft-key labels
// "Menu", "Applications", "Settings", "Keep running").
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "nativeui_host.h"
#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/resources.h"
#include "zelk_mainwnd.h"
#include "zelk_os.h"
#include "zelk_window_links.h"

namespace {

TEST(WindowLinks, TextsComeFromTheResourceModule) {
  wce_test::TempRoot root;
  ASSERT_TRUE(wce::makeDirectories(root.host("Windows")));
  ASSERT_TRUE(wce_test::writeHostFile(root.host("Windows/links-test.0409.mui"),
                                      "4000\tMenü\n4065\tÖffnen\n4633\tProgramme\n4235\tEinstellungen\n"
                                      "46666\tWeiterlaufen\n"));
  HMODULE module = LoadLibraryW(u"links-test.0409.mui");
  ASSERT_NE(module, nullptr);
  OPL_os_setResourceModule(module);
  OPL_ui_linkWithPort();

  const MainWindowHooks& hooks = OPL_ui_hooks();
  ASSERT_NE(hooks.localizedText, nullptr) << "the main window's caption text is linked";
  WCHAR caption[512];
  ASSERT_TRUE(hooks.localizedText(4, 65, caption, 512));
  EXPECT_EQ(std::u16string(caption), u"Öffnen");
  WCHAR small[4];
  ASSERT_TRUE(hooks.localizedText(4, 65, small, 4));
  EXPECT_EQ(std::u16string(small), u"Öff") << "cut to the buffer, terminated";
  EXPECT_FALSE(hooks.localizedText(4, 66, caption, 512)) << "a missing text";

  const struct {
    int number;
    const char16_t* text;
  } labels[] = {{4000, u"Menü"}, {4633, u"Programme"}, {4235, u"Einstellungen"}, {46666, u"Weiterlaufen"}};
  for (const auto& l : labels) {
    EXPECT_EQ(nuiLocalized(l.number, u"fallback"), l.text) << l.number;
  }
  EXPECT_EQ(nuiLocalized(4001, u"fallback"), u"fallback") << "a missing text keeps the built-in label";
  OPL_os_setResourceModule(nullptr);
}

TEST(WindowLinks, TheHelpPageOpensInTheBrowser) {
  // The platform's help viewer is the browser the setting names; the page's URL, made with
  // the device's backslashes, names the host file.
  wce_test::TempRoot root;
  std::string script = root.host("browser.sh");
  std::string seen = root.host("seen.txt");
  ASSERT_TRUE(wce_test::writeHostFile(script, "#!/bin/sh\necho \"$1\" > \"" + seen + "\"\n"));
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  setenv("ZELK_BROWSER", script.c_str(), 1);
  OPL_ui_linkWithPort();
  ASSERT_NE(OPL_ui_hooks().launchHelp, nullptr);
  OPL_ui_hooks().launchHelp(u"peghelp.exe", u"file://\\opt\\zelk\\Zelk-help.0409.htm");
  std::string got;
  for (int i = 0; i < 200; ++i) {
    got = wce_test::readHostFile(seen);
    if (!got.empty() && got.back() == '\n') break;
    usleep(50 * 1000);
  }
  unsetenv("ZELK_BROWSER");
  EXPECT_EQ(got, "file:///opt/zelk/Zelk-help.0409.htm\n");
}

}  // namespace
