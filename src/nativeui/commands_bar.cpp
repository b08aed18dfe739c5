// The CommandManager of the form window: keeps the Displayable's and the focused item's
// commands, renders their layout on the soft-key bars 128 (left key and "Menu"), 129 (two
// keys) and 130 (full screen), and turns a chosen key or menu entry into an event for Java.
// Menu entries carry ids of their own, each tied to the screen it was made for, so a choice
// that arrives after the screen changed is refused instead of hitting another command.
#include "commands.h"

#include "formwnd.h"
#include "nativeui_events.h"
#include "nativeui_host.h"

// The setters store a command list or mode and call rebuild, which packs the stored state into a
// SoftKeyInput, keeps the result of nuiLayoutSoftKeys and has render put it on the bars. A later
// dispatch reads that same kept layout, so a key does what its bar was built for. Capturing the
// select command or starting a new screen only changes stored state; the bars follow at the next
// rebuild. The table of menu ids links the two directions: filling a menu enters ids, and looking
// one up gives back the command.
CommandManager* g_commandManager = nullptr;

namespace {

// Ids run from 0x1000 to 0x8FFF. That keeps them within the 16 bits WM_COMMAND has for an id,
// above the key ids 102 and 103 and the table indexes on disabled entries, and below
// kKeepRunningId (0xB64A).
constexpr UINT kFirstMenuId = 0x1000;
constexpr UINT kMenuIdSpan = 0x8000;
constexpr int kBarIds[3] = {128, 129, 130};

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void nuiRegisterMenuTemplates() {
  MenuTemplateItem placeholder{u"-", 1, MF_GRAYED, {}};
  MenuTemplateItem popup{u"Menu", 0, 0, {placeholder}};
  wce::gui::registerMenuTemplate(128, {popup});
  wce::gui::registerMenuBarTemplate(128, {{102, u" ", 0, 0}, {103, u"Menu", 128, 0}});
  wce::gui::registerMenuBarTemplate(129, {{102, u" ", 0, 0}, {103, u" ", 0, 0}});
  wce::gui::registerMenuBarTemplate(130, {{102, u" ", 0, 0}, {103, u" ", 0, 0}});
  WNDCLASSW wc{};
  wc.lpfnWndProc = ownerProc;
  wc.lpszClassName = u"Zelk_NativeUIMenuOwner";
  RegisterClassW(&wc);
}

// The bars are made hidden, and the closing rebuild shows the right one. With no commands yet that
// is bar 129 with two empty labels. A bar that could not be made stays null, which the drawing
// code skips.
CommandManager::CommandManager(HWND parent) : parent_(parent) {
  nuiRegisterMenuTemplates();
  for (int i = 0; i < 3; ++i) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = parent;
    info.dwFlags = SHCMBF_HIDDEN;
    info.nToolBarId = static_cast<UINT>(kBarIds[i]);
    if (SHCreateMenuBar(&info)) bars_[i] = info.hwndMB;
    if (!bars_[i]) continue;
    // The same two flags serve as mask and as value: the key's default action is off and the key
    // is reported instead.
    LPARAM both = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
    SendMessageW(bars_[i], SHCMBM_OVERRIDEKEY, VK_TBACK, both);
    // Bar 128 is left out because its right key has to keep opening the menu.
    if (i > 0) {
      SendMessageW(bars_[i], SHCMBM_OVERRIDEKEY, VK_TSOFT2, both);
      SendMessageW(bars_[i], SHCMBM_OVERRIDEKEY, VK_TSOFT1, both);
    }
  }
  if (bars_[0]) {
    // This handle belongs to the bar's own menu, so render empties and refills it in place instead
    // of making a new one. The template's placeholder entry is removed here.
    popup_ = reinterpret_cast<HMENU>(SendMessageW(bars_[0], SHCMBM_GETSUBMENU, 0, 103));
    while (popup_ && GetMenuItemCount(popup_) > 0) DeleteMenu(popup_, 0, MF_BYPOSITION);
  }
  rebuild();
}

CommandManager::~CommandManager() {
  cancelContextMenu();
  for (HWND& bar : bars_) {
    // Bars may already have gone with their parent window, hence the IsWindow test.
    if (bar && IsWindow(bar)) DestroyWindow(bar);
    bar = nullptr;
  }
}

HWND CommandManager::bar(int which) const {
  for (int i = 0; i < 3; ++i) {
    if (kBarIds[i] == which) return bars_[i];
  }
  return nullptr;
}

void CommandManager::setDisplayableCommands(const std::vector<CommandEntry>& list) {
  // The comparison covers order and every field, ids included. An equal list leaves the menu
  // alone, so no entries are replaced and no new ids are used up.
  if (list == displayable_) return;
  displayable_ = list;
  rebuild();
}

void CommandManager::setFocusedItem(int32_t item, const std::vector<CommandEntry>& list) {
  // Stored before the comparison: two items can have equal commands, and dispatch must still post
  // to the one focused now.
  focusedItem = item;
  if (list == item_) return;
  item_ = list;
  rebuild();
}

void CommandManager::setFullScreenMenuMode(bool on) {
  fullScreen_ = on;
  rebuild();
}

void CommandManager::captureSelectCommand() {
  const NuiJavaPort& java = nuiJava();
  NuiRef select = java.staticRef(NuiStatic::kSelectCommand);
  haveSelect_ = select != nullptr;
  // Without a select command the old contents of select_ remain, but haveSelect_ keeps the layout
  // from using them.
  if (!select) return;
  select_.type = nuiInt(select, NuiField::kCommandType);
  select_.priority = nuiInt(select, NuiField::kCommandPriority);
  select_.label = nuiTextOrEmpty(java.staticRef(NuiStatic::kSelectLabel));
}

void CommandManager::newScreen() {
  // nextMenuId_ is not reset, so old and new ids do not meet. If the old screen used 0x1000 to
  // 0x1002, the new one starts at 0x1003, and a late 0x1001 is not found and gives 0.
  ++screen_;
  menuIds_.clear();
}

UINT CommandManager::menuIdFor(int32_t commandId) {
  UINT id = kFirstMenuId + nextMenuId_;
  // After 0x8000 ids the count starts over, and a reused id then replaces its older table entry.
  nextMenuId_ = (nextMenuId_ + 1) % kMenuIdSpan;
  menuIds_[id] = {screen_, commandId};
  return id;
}

int32_t CommandManager::commandOfMenuId(UINT menuId) const {
  auto it = menuIds_.find(menuId);
  if (it == menuIds_.end() || it->second.first != screen_) return 0;
  return it->second.second;
}

void CommandManager::rebuild() {
  SoftKeyInput in;
  in.displayable = displayable_;
  in.item = item_;
  in.fullScreen = fullScreen_;
  in.table = &nuiManagerMenu();
  in.keepRunning = CommandManager_isManagerMode() != 0;
  in.haveSelect = haveSelect_;
  in.select = select_;
  in.menuText = nuiLocalized(4000, u"Menu");
  in.sub1Text = nuiLocalized(4633, u"Applications");
  in.sub2Text = nuiLocalized(4235, u"Settings");
  in.keepText = nuiLocalized(46666, u"Keep running");
  layout_ = nuiLayoutSoftKeys(in);
  // Ids of earlier menus of this screen stay valid until the next screen; only the table
  // is trimmed when it grows large.
  if (menuIds_.size() > 4096) menuIds_.clear();
  // Has to come after the trim: fillMenu enters the new popup's ids in the table, and clearing it
  // afterwards would make them all unknown.
  render();
}

void CommandManager::fillMenu(HMENU menu, const std::vector<MenuNode>& nodes) {
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNode::kSeparator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (n.kind == MenuNode::kSubmenu) {
      // Once appended, the submenu belongs to its parent, and DeleteMenu in render destroys it
      // together with its entry.
      HMENU sub = CreatePopupMenu();
      fillMenu(sub, n.children);
      AppendMenuW(menu, MF_POPUP | (n.enabled ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(sub),
                  reinterpret_cast<LPCWSTR>(n.text.c_str()));
    } else {
      // Only enabled commands get an id from the table. The keep-running entry keeps its fixed id
      // so that dispatch can find it to set the check mark, and a disabled entry keeps its table
      // index, which cannot be chosen.
      UINT id = n.id == kKeepRunningId || !n.enabled ? static_cast<UINT>(n.id) : menuIdFor(n.id);
      UINT flags = MF_STRING | (n.enabled ? 0 : MF_GRAYED) | (n.checked ? MF_CHECKED : 0);
      AppendMenuW(menu, flags, id, reinterpret_cast<LPCWSTR>(n.text.c_str()));
    }
  }
}

void CommandManager::setButtonText(HWND barWindow, int id, const std::u16string& text, bool enabled) {
  if (!barWindow) return;
  std::u16string copy = text;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_STATE;
  info.pszText = reinterpret_cast<LPWSTR>(copy.data());
  info.cchText = static_cast<int>(copy.size());
  info.fsState = enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
  SendMessageW(barWindow, TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
}

void CommandManager::render() {
  if (popup_ && IsMenu(popup_)) {
    while (GetMenuItemCount(popup_) > 0) DeleteMenu(popup_, 0, MF_BYPOSITION);
    fillMenu(popup_, layout_.popup);
  }
  HWND b128 = bars_[0], b129 = bars_[1], b130 = bars_[2];
  // In full screen the labels go to bar 128, although bar 130 is the one shown.
  if (layout_.menuVisible || fullScreen_) {
    setButtonText(b128, 102, layout_.left, layout_.leftEnabled);
    setButtonText(b128, 103, layout_.right, true);
  } else {
    setButtonText(b129, 102, layout_.left, true);
    setButtonText(b129, 103, layout_.right, true);
  }
  auto show = [](HWND w, bool on) {
    if (w) wce::gui::showWithoutActivation(w, on);
  };
  if (fullScreen_) {
    show(b130, true);
    show(b128, false);
    show(b129, false);
    // The blank bar only carries the soft keys: it lies behind the full-screen window,
    // which must keep the whole screen.
    if (b130 && GetForegroundWindow() == parent_) {
      // Only the stacking order changes, and only while the form window is in front, so it is not
      // raised over another window.
      SetWindowPos(parent_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    return;
  }
  show(b130, false);
  show(b128, layout_.menuVisible);
  show(b129, !layout_.menuVisible);
}

// Takes key ids, kKeepRunningId and command ids. A menu id must first go through commandOfMenuId,
// as contextMenu does.
void CommandManager::dispatch(int32_t id) {
  DispatchResult r = nuiDispatch(layout_, displayable_, item_, focusedItem != 0, id);
  switch (r.kind) {
    case DispatchResult::kToggle:
      CommandManager_setManagerMode(!CommandManager_isManagerMode());
      // The mark is changed in place, without a rebuild.
      if (popup_) CheckMenuItem(popup_, kKeepRunningId, CommandManager_isManagerMode() ? MF_CHECKED : MF_UNCHECKED);
      break;
    case DispatchResult::kCommand:
      NativeUi_postCommand(displayableId, r.id);
      break;
    case DispatchResult::kItemCommand:
      NativeUi_postItemCommand(focusedItem, r.id);
      break;
    case DispatchResult::kNothing:
      break;
  }
  if (r.nudge) nuiSelectNudge();
}

void CommandManager::contextMenu(POINT at) {
  // TrackPopupMenuEx runs its own message loop, so this method can be entered again while a menu
  // is up. A set menuOwner_ shows that, and the second call is dropped.
  if (!layout_.managerLayout || menuOwner_) return;
  const ManagerMenuTable& t = nuiManagerMenu();
  HMENU menu = CreatePopupMenu();
  for (int32_t j = 0; j < t.group1 && j < t.count; ++j) {
    const CommandEntry* found = nullptr;
    // An entry of the first group is live only if a command has both its label and its priority;
    // otherwise it is shown grayed.
    for (const CommandEntry& c : layout_.merged) {
      if (c.label == t.entries[j].text && c.priority == t.entries[j].priority) {
        found = &c;
        break;
      }
    }
    if (found) {
      AppendMenuW(menu, MF_STRING, menuIdFor(found->id), reinterpret_cast<LPCWSTR>(found->label.c_str()));
    } else {
      AppendMenuW(menu, MF_STRING | MF_GRAYED, static_cast<UINT>(j), reinterpret_cast<LPCWSTR>(t.entries[j].text.c_str()));
    }
    if (t.entries[j].separator) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  // Remembered because newScreen can run inside the menu's message loop.
  uint32_t screen = screen_;
  menuOwner_ = CreateWindowW(u"Zelk_NativeUIMenuOwner", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The choice comes back as the return value instead of a WM_COMMAND, so it can be checked below
  // before anything is dispatched.
  UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, menuOwner_, nullptr));
  DestroyMenu(menu);
  // cancelContextMenu may have destroyed and cleared the owner during the loop.
  if (menuOwner_ && IsWindow(menuOwner_)) DestroyWindow(menuOwner_);
  menuOwner_ = nullptr;
  if (screen != screen_ || !chosen) return;  // the screen went away under the menu
  int32_t command = commandOfMenuId(chosen);
  // The list can change on the same screen while the menu is up, so the command must still be
  // among the Displayable's.
  for (const CommandEntry& c : displayable_) {
    if (command && c.id == command) {
      dispatch(command);
      return;
    }
  }
}

void CommandManager::cancelContextMenu() {
  // Taking the owner window away is what ends the menu's loop; contextMenu then cleans up after
  // itself.
  if (menuOwner_ && IsWindow(menuOwner_)) DestroyWindow(menuOwner_);
  menuOwner_ = nullptr;
}
