// Commands of the form window: the native copy of a Command, the ordering of the merged list,
// the soft-key layout and the dispatch of a chosen key or menu entry as pure functions over
// plain data, the application manager's menu table, and the CommandManager that renders a
// layout onto the GUI layer's soft-key menu bars.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "managerMenu.h"
#include "nativeui_java.h"
#include "wce/menu.h"

struct CommandEntry {
  std::u16string label, longLabel;
  int32_t type = 0, priority = 0, id = 0;
  bool operator==(const CommandEntry& o) const {
    return label == o.label && longLabel == o.longLabel && type == o.type && priority == o.priority && id == o.id;
  }
};

// The native copy of a Java Command (the built-in select and dismiss commands take the
// bridge's labels); a null Command gives an entry of id 0.
CommandEntry nuiCommandEntry(NuiRef command);
// The sort key of a command type (lower first); types outside 0..8 sort with type 0.
int32_t nuiCommandTypeOrder(int32_t type);

// --- the application manager's menu table ---
constexpr int32_t kManagerMenuMax = 20;
constexpr int32_t kManagerPriority = 666666;
constexpr int32_t kKeepRunningId = 46666;
struct ManagerMenuEntry {
  std::u16string text;
  int32_t priority = 0, kind = 0;
  bool separator = false;
};
struct ManagerMenuTable {
  int32_t count = 0, group1 = 0, group2 = 0;
  ManagerMenuEntry entries[kManagerMenuMax];
};
// The process's table (UI thread and the manager's natives on the VM thread, never at once:
// the natives run while the form window is idle between messages).
ManagerMenuTable& nuiManagerMenu();
// Its natives (the manager fills the table, the form window reads the mode): managerMenu.h.

// --- the soft-key layout ---
struct MenuNode {
  enum Kind { kItem, kSeparator, kSubmenu } kind = kItem;
  std::u16string text;
  int32_t id = 0;
  bool enabled = true, checkable = false, checked = false;
  std::vector<MenuNode> children;
};

struct SoftKeyInput {
  std::vector<CommandEntry> displayable, item;
  bool fullScreen = false;
  bool haveSelect = false;
  CommandEntry select;  // List.SELECT_COMMAND: type, priority and the select label
  const ManagerMenuTable* table = nullptr;
  bool keepRunning = false;
  // Localized texts 4000 (the menu button), 4633 and 4235 (sub-menus), 46666 (keep running).
  std::u16string menuText = u"Menu", sub1Text = u"Applications", sub2Text = u"Settings",
                 keepText = u"Keep running";
};

struct SoftKeyLayout {
  std::vector<CommandEntry> merged;
  bool managerLayout = false;
  int32_t matchedIndex = -1;
  bool menuVisible = false;  // 1: bar 128 ("Menu"), 0: bar 129 (two keys)
  bool bar130 = false;       // the full-screen bar
  std::u16string left, right;
  bool leftEnabled = true;
  std::vector<MenuNode> popup;
};

// Merges, sorts (stable: type order, then priority), drops the implicit select command and
// lays the result out on the bars and the popup menu.
SoftKeyLayout nuiLayoutSoftKeys(const SoftKeyInput& in);

struct DispatchResult {
  enum Kind { kNothing, kCommand, kItemCommand, kToggle } kind = kNothing;
  int32_t id = 0;
  bool nudge = false;
};
// What choosing `id` (102 left key, 103 right key, 46666 keep running, else a command id)
// does under the layout.
DispatchResult nuiDispatch(const SoftKeyLayout& layout, const std::vector<CommandEntry>& displayable,
                           const std::vector<CommandEntry>& item, bool itemFocused, int32_t id);

// --- the manager of the form window's bars ---
class NativeItem;
class CommandManager {
 public:
  explicit CommandManager(HWND parent);
  ~CommandManager();
  // Displayable commands; rebuilds when they changed.
  void setDisplayableCommands(const std::vector<CommandEntry>& list);
  // The focused item (handle 0: none) and its commands; rebuilds when they changed.
  void setFocusedItem(int32_t item, const std::vector<CommandEntry>& list);
  void setFullScreenMenuMode(bool on);
  // A WM_COMMAND id from the bars or the menus, or an item's default / a List's select command.
  void dispatch(int32_t id);
  // Reads List.SELECT_COMMAND's type, priority and label (during a message from Java).
  void captureSelectCommand();
  // Forgets the screen: menu ids handed out so far are refused from now on.
  void newScreen();
  // The manager's context menu at a screen point (manager layout only).
  void contextMenu(POINT screenPoint);
  // Ends a context menu in progress (the screen is going away).
  void cancelContextMenu();

  int32_t displayableId = 0;
  int32_t focusedItem = 0;
  const SoftKeyLayout& layout() const { return layout_; }
  const std::vector<CommandEntry>& displayableCommands() const { return displayable_; }
  HWND bar(int which) const;  // 128, 129 or 130
  HMENU popupMenu() const { return popup_; }
  // The command a menu id stands for on this screen; 0 when stale or unknown.
  int32_t commandOfMenuId(UINT menuId) const;

 private:
  void rebuild();
  void render();
  void fillMenu(HMENU menu, const std::vector<MenuNode>& nodes);
  UINT menuIdFor(int32_t commandId);
  void setButtonText(HWND bar, int id, const std::u16string& text, bool enabled);

  HWND parent_;
  std::vector<CommandEntry> displayable_, item_;
  bool fullScreen_ = false;
  SoftKeyLayout layout_;
  HWND bars_[3] = {};
  HMENU popup_ = nullptr;
  uint32_t screen_ = 1;
  UINT nextMenuId_ = 0;
  std::map<UINT, std::pair<uint32_t, int32_t>> menuIds_;  // menu id -> (screen, command id)
  HWND menuOwner_ = nullptr;
  bool haveSelect_ = false;
  CommandEntry select_;
};

// The form window's CommandManager (null until the window exists).
extern CommandManager* g_commandManager;
// Registers the menu-bar and menu templates 128, 129, 130 (once).
void nuiRegisterMenuTemplates();
