// Soft keys: the layout of the merged command list on the bars and the popup menu, the
// dispatch of keys and menu entries, the manager's menu table, and the CommandManager on the
// form window with stale menu ids.
#include "commands.h"
#include "formwnd.h"
#include "nui_testkit.h"
#include "wce/screen.h"
#include "wce/winmgr.h"

using nuitest::NuiTest;

namespace {

// The type numbers carry no rank: the cases below expect kOk (4) ahead of kScreen (1), and kScreen
// ahead of kBack (2), so an expected order can't be read off these values.
enum { kScreen = 1, kBack = 2, kCancel = 3, kOk = 4, kHelp = 5, kStop = 6, kExit = 7, kItem = 8 };

// Gives both labels the same text, so these tests can't tell which of the two the layout shows.
CommandEntry entry(const std::u16string& label, int32_t type, int32_t priority, int32_t id) {
  CommandEntry e;
  e.label = e.longLabel = label;
  e.type = type;
  e.priority = priority;
  e.id = id;
  return e;
}

// The popup as text: labels, "-" separators, "[sub: ...]" sub-menus, "(x)" disabled.
std::string render(const std::vector<MenuNode>& nodes) {
  std::string out;
  for (const MenuNode& n : nodes) {
    if (!out.empty()) out += ",";
    // Narrows each UTF-16 unit to one char, which holds for the ASCII labels used here and would
    // garble others.
    std::string text(n.text.begin(), n.text.end());
    if (n.kind == MenuNode::kSeparator) out += "-";
    else if (n.kind == MenuNode::kSubmenu) out += "[" + text + ":" + render(n.children) + "]";
    else out += n.enabled ? text : "(" + text + ")";
    // The mark follows the text, so an unchecked keep entry reads "Keep_" and a checked one
    // "Keep*".
    if (n.checkable) out += n.checked ? "*" : "_";
  }
  return out;
}

TEST(SoftKeyLayout, CasesOfTheMergedList) {
  // Up to two commands sit on the keys with the menu hidden. From three on, the right key reads
  // "Menu" and the popup holds everything but the left key's command. The popup column uses the
  // notation of render.
  struct Case {
    const char* name;
    std::vector<CommandEntry> displayable, item;
    bool fullScreen;
    const char* left;
    const char* right;
    bool menuVisible;
    const char* popup;
  } cases[] = {
      {"none", {}, {}, false, "", "", false, ""},
      {"one", {entry(u"Back", kBack, 1, 113)}, {}, false, "Back", "", false, ""},
      {"two keep their sorted order", {entry(u"Exit", kExit, 1, 113), entry(u"Ok", kOk, 9, 114)}, {}, false, "Ok", "Exit", false, ""},
      {"three: OK left, the rest in the menu",
       {entry(u"Back", kBack, 1, 113), entry(u"Ok", kOk, 5, 114), entry(u"Screen", kScreen, 0, 115)}, {}, false,
       "Ok", "Menu", true, "Screen,Back"},
      {"item commands merge", {entry(u"Exit", kExit, 0, 113)}, {entry(u"Edit", kItem, 0, 114), entry(u"Help", kHelp, 0, 115)}, false,
       "Edit", "Menu", true, "Help,Exit"},
      {"priority by value, not difference",
       {entry(u"A", kScreen, 0x7FFFFFFF, 113), entry(u"B", kScreen, -0x7FFFFFFF, 114), entry(u"C", kScreen, 0, 115)}, {}, false,
       "B", "Menu", true, "C,A"},
      {"type 0 and unknown types sort last",
       {entry(u"Z", 0, 0, 113), entry(u"Q", 99, 0, 114), entry(u"S", kStop, 0, 115)}, {}, false, "S", "Menu", true, "Z,Q"},
      {"full screen: every command in the popup",
       {entry(u"Back", kBack, 1, 113), entry(u"Ok", kOk, 5, 114)}, {}, true, "", "Menu", true, "Ok,Back"},
  };
  // The priority row guards the comparison: 2147483647 minus -2147483647 does not fit in 32 bits
  // and would wrap to -2, putting A ahead of B. By value the order is B, C, A, so B takes the left
  // key and the popup reads "C,A".
  for (const Case& c : cases) {
    SoftKeyInput in;
    in.displayable = c.displayable;
    in.item = c.item;
    in.fullScreen = c.fullScreen;
    SoftKeyLayout l = nuiLayoutSoftKeys(in);
    EXPECT_EQ(std::string(l.left.begin(), l.left.end()), c.left) << c.name;
    EXPECT_EQ(std::string(l.right.begin(), l.right.end()), c.right) << c.name;
    EXPECT_EQ(l.menuVisible, c.menuVisible) << c.name;
    EXPECT_EQ(render(l.popup), c.popup) << c.name;
    EXPECT_EQ(l.bar130, c.fullScreen) << c.name;
  }
}

TEST(SoftKeyLayout, EqualCommandsKeepTheirOrderBeyondSixteen) {
  SoftKeyInput in;
  // Even i gives kOk and odd i kScreen, with one priority and ids rising from 113 to 152, so only
  // the input order can separate commands of the same type.
  for (int i = 0; i < 40; ++i) in.displayable.push_back(entry(u"c", i % 2 ? kScreen : kOk, 3, 113 + i));
  SoftKeyLayout l = nuiLayoutSoftKeys(in);
  ASSERT_EQ(l.merged.size(), 40u);
  for (size_t i = 1; i < l.merged.size(); ++i) {
    // Neighbours of different type are skipped because the id drops where the types meet:
    // merged[19] is id 151 (i = 38) and merged[20] is id 114 (i = 1).
    if (l.merged[i].type == l.merged[i - 1].type) EXPECT_LT(l.merged[i - 1].id, l.merged[i].id) << i;
  }
  EXPECT_EQ(l.merged[0].type, kOk);
  EXPECT_EQ(l.merged[20].type, kScreen);
}

TEST(SoftKeyLayout, TheImplicitSelectCommandIsNotOnTheKeys) {
  SoftKeyInput in;
  in.haveSelect = true;
  // This entry has id 0 while the listed one has 113, so keeping it off the keys can't depend on
  // equal ids; label, type and priority are what the two share.
  in.select = entry(u"Select", kScreen, 0, 0);
  in.displayable = {entry(u"Select", kScreen, 0, 113), entry(u"Exit", kExit, 1, 114)};
  SoftKeyLayout l = nuiLayoutSoftKeys(in);
  ASSERT_EQ(l.merged.size(), 1u);
  EXPECT_EQ(l.left, u"Exit");
  // The id is handed in directly, not through a key. The merged list no longer holds 113, so the
  // dispatch has to find it in the displayable list passed beside the layout.
  DispatchResult r = nuiDispatch(l, in.displayable, {}, false, 113);
  EXPECT_EQ(r.kind, DispatchResult::kCommand) << "the select command still reaches Java through the List";
}

TEST(SoftKeyDispatch, KeysAndIdsAsTabled) {
  std::vector<CommandEntry> two = {entry(u"Back", kBack, 1, 113), entry(u"Ok", kOk, 1, 114)};
  std::vector<CommandEntry> three = {entry(u"Back", kBack, 1, 113), entry(u"Ok", kOk, 1, 114), entry(u"S", kScreen, 1, 115)};
  std::vector<CommandEntry> item = {entry(u"Edit", kItem, 1, 120)};
  SoftKeyInput in2;
  in2.displayable = two;
  SoftKeyLayout l2 = nuiLayoutSoftKeys(in2);
  SoftKeyInput in3;
  in3.displayable = three;
  in3.item = item;
  SoftKeyLayout l3 = nuiLayoutSoftKeys(in3);
  // Dispatched below with the two-command list, to show that key 102 goes by the layout and not by
  // the list.
  SoftKeyLayout empty = nuiLayoutSoftKeys(SoftKeyInput{});
  // Layouts and lists are held by pointer, so the objects above must outlive the table. In l2 kOk
  // sorts ahead of kBack although it was added second, hence 114 for key 102 and 113 for key 103.
  // A result of kNothing does not settle the nudge: id 999 still nudges, the menu key and the
  // empty key do not.
  struct Case {
    const char* name;
    const SoftKeyLayout* layout;
    const std::vector<CommandEntry>* displayable;
    bool itemFocused;
    int32_t id;
    DispatchResult::Kind kind;
    int32_t posted;
    bool nudge;
  } cases[] = {
      {"left of two", &l2, &two, false, 102, DispatchResult::kCommand, 114, true},
      {"right of two", &l2, &two, false, 103, DispatchResult::kCommand, 113, true},
      {"left of three", &l3, &three, true, 102, DispatchResult::kCommand, 114, true},
      {"right of three opens the menu only", &l3, &three, true, 103, DispatchResult::kNothing, 0, false},
      {"empty list", &empty, &two, false, 102, DispatchResult::kNothing, 0, false},
      {"an item's command", &l3, &three, true, 120, DispatchResult::kItemCommand, 120, true},
      {"unknown without a focused item", &l3, &three, false, 999, DispatchResult::kNothing, 999, true},
      {"keep running", &l3, &three, false, kKeepRunningId, DispatchResult::kToggle, 0, true},
  };
  for (const Case& c : cases) {
    DispatchResult r = nuiDispatch(*c.layout, *c.displayable, item, c.itemFocused, c.id);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    // The id matters only where a command is posted; the 999 and the zeros in the other rows are
    // not compared.
    if (c.kind != DispatchResult::kNothing && c.kind != DispatchResult::kToggle) EXPECT_EQ(r.id, c.posted) << c.name;
    EXPECT_EQ(r.nudge, c.nudge) << c.name;
  }
}

TEST(ManagerMenu, TheTableRefusesWhatDoesNotFit) {
  EXPECT_EQ(CommandManager_setManagerMenu(21, 1, 1), 0) << "more than 20 entries";
  // The groups would need 4 + 2 = 6 entries and the table has 5.
  EXPECT_EQ(CommandManager_setManagerMenu(5, 4, 2), 0) << "groups larger than the table";
  EXPECT_EQ(CommandManager_setManagerMenu(-1, 0, 0), 0);
  ASSERT_EQ(CommandManager_setManagerMenu(4, 1, 1), 4);
  const uint16_t a[] = {'R', 'u', 'n', 0};
  // With a count of 4 the valid indexes are 0 to 3.
  EXPECT_EQ(CommandManager_setManagerMenuEntry(4, a, 1, 0, 0), 0) << "index at the count";
  EXPECT_EQ(CommandManager_setManagerMenuEntry(-1, a, 1, 0, 0), 0);
  EXPECT_EQ(CommandManager_setManagerMenuEntry(0, a, 1, 1, 0), 1);
  // Must follow the call above, which stores the text in entry 0. Only the third argument differs,
  // and that alone does not get the entry accepted again.
  EXPECT_EQ(CommandManager_setManagerMenuEntry(0, a, 2, 1, 0), 0) << "index 0 with the text it holds";
  // The table is kept between calls, so the count goes back to 0 before another test runs.
  CommandManager_setManagerMenu(0, 0, 0);
}

TEST(ManagerMenu, CommandsTakeTheirTableSlots) {
  ManagerMenuTable t;
  t.count = 5;
  t.group1 = 2;
  t.group2 = 1;
  const char16_t* texts[] = {u"Open", u"Delete", u"Settings", u"Launch", u"About"};
  int32_t kinds[] = {1, 1, 2, 0, 0};
  // Entries 0 and 1 form the first group, entry 2 the second, and 3 and 4 stand outside both. The
  // commands below repeat the text and the priority of entries 0, 3 and 4.
  for (int i = 0; i < 5; ++i) {
    t.entries[i].text = texts[i];
    t.entries[i].priority = 10 + i;
    t.entries[i].kind = kinds[i];
  }
  t.entries[0].separator = true;
  SoftKeyInput in;
  in.table = &t;
  in.displayable = {entry(u"Launch", kScreen, 13, 113), entry(u"Open", kScreen, 10, 114),
                    entry(u"Mgr", kScreen, kManagerPriority, 115), entry(u"About", kScreen, 14, 116)};
  in.sub1Text = u"Apps";
  in.sub2Text = u"Set";
  in.keepText = u"Keep";
  SoftKeyLayout l = nuiLayoutSoftKeys(in);
  EXPECT_TRUE(l.managerLayout);
  EXPECT_EQ(l.left, u"Launch");
  EXPECT_TRUE(l.leftEnabled);
  // Delete and Settings have no command, so they keep their places but are disabled. The separator
  // flag of entry 0 shows up after Open, inside the sub-menu.
  EXPECT_EQ(render(l.popup), "[Apps:Open,-,(Delete)],-,[Set:(Settings)],Launch,Keep_,About,Mgr");
  // Group sizes 2 + 1 make entry 3, Launch, the first one after the groups, and its command has id
  // 113.
  DispatchResult r = nuiDispatch(l, in.displayable, {}, false, 102);
  EXPECT_EQ(r.id, 113) << "the left key is the command of the entry after the groups";
}

class CommandManagerTest : public NuiTest {
 protected:
  nuitest::Obj* addCommands(const std::vector<nuitest::Obj*>& commands) {
    // The flag is set on the last command only: two commands pass 0, then 1. A later test adds a
    // single command with flag 1 and sees the bars change at once.
    for (size_t i = 0; i < commands.size(); ++i) FormDlg_addCommand(commands[i], i + 1 == commands.size());
    return nullptr;
  }
  std::u16string buttonText(HWND bar, int id) {
    char16_t text[64] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = reinterpret_cast<LPWSTR>(text);
    info.cchText = 64;
    // The button is looked up by command id because TBIF_BYINDEX is not in the mask. If the call
    // fails, the zeroed buffer makes the result an empty string.
    SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
    return text;
  }
};

TEST_F(CommandManagerTest, TheBarsShowTheLayoutAndTheKeysPostCommands) {
  FormDlg_clear();
  addCommands({world.command(u"Back", kBack, 1, 113), world.command(u"Ok", kOk, 1, 114)});
  FormDlg_show(3, kNuiKindForm);
  CommandManager* cm = g_commandManager;
  ASSERT_NE(cm, nullptr);
  EXPECT_TRUE(IsWindowVisible(cm->bar(129)));
  EXPECT_FALSE(IsWindowVisible(cm->bar(128)));
  EXPECT_EQ(buttonText(cm->bar(129), 102), u"Ok");
  EXPECT_EQ(buttonText(cm->bar(129), 103), u"Back");
  SendMessageW(form(), WM_COMMAND, 103, 0);
  EXPECT_EQ(events(), std::vector<std::string>{"{[1],[3],[113]}"});
  EXPECT_EQ(nudges(), 1);
  // The third command moves the layout to the menu bar: Ok stays on the left key, so the popup
  // holds two entries, Screen and Back.
  FormDlg_addCommand(world.command(u"Screen", kScreen, 0, 115), 1);
  EXPECT_TRUE(IsWindowVisible(cm->bar(128)));
  EXPECT_EQ(GetMenuItemCount(cm->popupMenu()), 2);
}

TEST_F(CommandManagerTest, SoftKeysOnTheTwoKeyBarPostTheirCommandOnce) {
  FormDlg_clear();
  addCommands({world.command(u"Back", kBack, 1, 113), world.command(u"Ok", kOk, 1, 114)});
  FormDlg_show(3, kNuiKindForm);
  // Injected keys go to the window with the focus. The two calls after this drain what the show
  // left behind, so each case sees its own key alone.
  SetFocus(form());
  events();
  nudges();
  struct Case {
    int vk;
    const char* event;
  } cases[] = {{VK_F1, "{[1],[3],[114]}"}, {VK_F2, "{[1],[3],[113]}"}};
  for (const Case& c : cases) {
    wce::injectKey(c.vk, true);
    wce::injectKey(c.vk, false);
    // Through the loop's filter, where the bar takes soft keys; a key message that came back
    // to it as a new press would keep the loop busy for good.
    int handled = wce::gui::pumpUntilIdle(500);
    // 500 is also the limit given to the pump, so reaching it means the loop never became idle.
    EXPECT_LT(handled, 500) << c.vk << ": the soft key keeps coming back";
    EXPECT_EQ(events(), std::vector<std::string>{c.event}) << c.vk;
  }
}

TEST_F(CommandManagerTest, AMenuChoiceFromAnEarlierScreenIsRefused) {
  FormDlg_clear();
  addCommands({world.command(u"Ok", kOk, 1, 113), world.command(u"A", kScreen, 1, 114), world.command(u"B", kScreen, 2, 115)});
  FormDlg_show(3, kNuiKindForm);
  // The id is read from the menu itself, since menu ids need not equal command ids. GetMenuItemID
  // answers 0xFFFFFFFF when there is no such item.
  UINT menuId = GetMenuItemID(g_commandManager->popupMenu(), 0);
  ASSERT_NE(menuId, 0xFFFFFFFFu);
  // Shows that the id works on its own screen; without this step the refusal below could simply
  // come from a bad id.
  SendMessageW(form(), WM_COMMAND, menuId, 0);
  EXPECT_EQ(events(), std::vector<std::string>{"{[1],[3],[114]}"});
  // The next screen reuses id 114 for another command; the late choice must not reach it.
  FormDlg_clear();
  addCommands({world.command(u"Ok", kOk, 1, 113), world.command(u"Delete", kScreen, 1, 114), world.command(u"C", kScreen, 2, 115)});
  FormDlg_show(4, kNuiKindForm);
  events();
  SendMessageW(form(), WM_COMMAND, menuId, 0);
  EXPECT_TRUE(events().empty());
}

}  // namespace
