// The pure part of the soft keys: command entries, the merged and sorted list, the layout on
// the bars and the popup menu, the dispatch of a chosen id, and the manager's menu table.
#include <algorithm>

#include "commands.h"

namespace {

// Sort key of each MIDP command type 0..8: OK, SCREEN, ITEM, CANCEL, BACK, STOP, HELP, EXIT, 0.
constexpr int32_t kTypeOrder[9] = {9, 2, 5, 4, 1, 7, 6, 8, 3};

ManagerMenuTable gManagerMenu;
// Nothing in the layout code reads this flag directly. It arrives as SoftKeyInput::keepRunning, so
// the layout depends on its input alone.
bool gKeepRunning = false;

// The id has two meanings: a command id on an enabled node, a table index on a disabled
// placeholder.
MenuNode item(const std::u16string& text, int32_t id, bool enabled) {
  MenuNode n;
  n.text = text;
  n.id = id;
  n.enabled = enabled;
  return n;
}

MenuNode separator() {
  MenuNode n;
  n.kind = MenuNode::kSeparator;
  return n;
}

// The table entry a command matches (label and priority), or -1.
int32_t matchEntry(const ManagerMenuTable& t, const CommandEntry& c) {
  // The first match wins, so of two entries with the same label and priority the later one is
  // never matched.
  for (int32_t j = 0; j < t.count; ++j) {
    if (t.entries[j].text == c.label && t.entries[j].priority == c.priority) return j;
  }
  return -1;
}

// Finds the disabled placeholder of table entry j in the tree; null when none.
MenuNode* findPlaceholder(std::vector<MenuNode>& nodes, int32_t j, std::vector<MenuNode>** owner, size_t* at) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    MenuNode& n = nodes[i];
    // The enabled test keeps the two meanings of id apart: a command with id 3 already in the tree
    // must not be taken for the placeholder of table entry 3.
    if (n.kind == MenuNode::kItem && !n.enabled && n.id == j && !n.checkable) {
      *owner = &nodes;
      *at = i;
      return &n;
    }
    if (n.kind == MenuNode::kSubmenu) {
      // The owner and position come from the innermost list, so the caller can replace the node or
      // insert beside it there.
      if (MenuNode* found = findPlaceholder(n.children, j, owner, at)) return found;
    }
  }
  return nullptr;
}

// Placeholders of table entries [from, to) with their separators.
std::vector<MenuNode> placeholders(const ManagerMenuTable& t, int32_t from, int32_t to, bool skipKind3) {
  std::vector<MenuNode> out;
  for (int32_t j = from; j < to; ++j) {
    // Skipping an entry skips its separator too.
    if (skipKind3 && t.entries[j].kind == 3) continue;
    out.push_back(item(t.entries[j].text, j, false));
    if (t.entries[j].separator) out.push_back(separator());
  }
  return out;
}

bool contains(const std::vector<CommandEntry>& list, int32_t id) {
  for (const CommandEntry& c : list) {
    if (c.id == id) return true;
  }
  return false;
}

}  // namespace

// Type 4 gives 1 and type 1 gives 2, so type 4 sorts first. Types 0, -1 and 12 all give 9 and sort
// last.
int32_t nuiCommandTypeOrder(int32_t type) { return type >= 0 && type <= 8 ? kTypeOrder[type] : kTypeOrder[0]; }

CommandEntry nuiCommandEntry(NuiRef command) {
  CommandEntry e;
  if (!command) return e;
  const NuiJavaPort& java = nuiJava();
  NuiRef labelRef = nuiRef(command, NuiField::kCommandLabel);
  NuiRef longRef = nuiRef(command, NuiField::kCommandLongLabel);
  if (command == java.staticRef(NuiStatic::kSelectCommand)) {
    // Both labels come from one text and so are equal, which nuiLayoutSoftKeys requires before it
    // drops the select command.
    labelRef = longRef = java.staticRef(NuiStatic::kSelectLabel);
  } else if (command == java.staticRef(NuiStatic::kDismissCommand)) {
    labelRef = longRef = java.staticRef(NuiStatic::kDismissLabel);
  }
  e.label = nuiTextOrEmpty(labelRef);
  e.longLabel = nuiTextOrEmpty(longRef);
  e.type = nuiInt(command, NuiField::kCommandType);
  e.priority = nuiInt(command, NuiField::kCommandPriority);
  nuiPeerId(command, NuiField::kCommandPeer, &e.id);
  return e;
}

ManagerMenuTable& nuiManagerMenu() { return gManagerMenu; }

int32_t CommandManager_setManagerMenu(int32_t count, int32_t group1, int32_t group2) {
  // These limits let the layout index the table without further checks. With count 8, group1 3 and
  // group2 2, the groups are entries 0 to 2 and 3 to 4, and the rest is 5 to 7. A refused call
  // leaves the old table in place.
  if (count < 0 || count > kManagerMenuMax || group1 < 0 || group2 < 0 || group1 + group2 > count) return 0;
  gManagerMenu.count = count;
  gManagerMenu.group1 = group1;
  gManagerMenu.group2 = group2;
  return count;
}

int32_t CommandManager_setManagerMenuEntry(int32_t index, const uint16_t* text, int32_t priority, int32_t kind,
                                           int32_t separatorFlag) {
  // The count must be set first, since an index at or past it is refused.
  if (index < 0 || index >= gManagerMenu.count) return 0;
  std::u16string s;
  if (text) {
    // Text is cut at 256 units; a null text gives an empty one.
    for (size_t n = 0; text[n] && n < 256; ++n) s.push_back(static_cast<char16_t>(text[n]));
  }
  ManagerMenuEntry& e = gManagerMenu.entries[index];
  // Entry 0 given again with the same text is left wholly as it is, priority and kind included,
  // and the result is 0 as for a bad index.
  if (index == 0 && e.text == s) return 0;
  e.text = s;
  e.priority = priority;
  // An unknown kind becomes 3, the kind left out of the popup's last part.
  e.kind = kind < 0 || kind > 3 ? 3 : kind;
  e.separator = separatorFlag != 0;
  return 1;
}

int32_t CommandManager_isManagerMode() { return gKeepRunning ? 1 : 0; }
void CommandManager_setManagerMode(int32_t on) { gKeepRunning = on != 0; }

SoftKeyLayout nuiLayoutSoftKeys(const SoftKeyInput& in) {
  SoftKeyLayout out;
  out.merged = in.displayable;
  out.merged.insert(out.merged.end(), in.item.begin(), in.item.end());
  // Being stable, the sort keeps displayable commands ahead of item commands when type order and
  // priority are equal.
  std::stable_sort(out.merged.begin(), out.merged.end(), [](const CommandEntry& a, const CommandEntry& b) {
    int32_t oa = nuiCommandTypeOrder(a.type), ob = nuiCommandTypeOrder(b.type);
    if (oa != ob) return oa < ob;
    return a.priority < b.priority;
  });
  // Looked for before the select command is dropped, so that one counts as well.
  for (const CommandEntry& c : out.merged) {
    if (c.priority == kManagerPriority) out.managerLayout = true;
  }
  if (in.haveSelect) {
    for (size_t i = 0; i < out.merged.size(); ++i) {
      const CommandEntry& c = out.merged[i];
      if (c.type == in.select.type && c.priority == in.select.priority && c.label == c.longLabel &&
          c.label == in.select.label) {
        // Only the first match goes. The loop must stop here, because c no longer refers to the
        // erased command.
        out.merged.erase(out.merged.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
    }
  }
  const ManagerMenuTable* table = in.table;
  if (!table) out.managerLayout = false;
  const std::vector<CommandEntry>& m = out.merged;
  int32_t after = 0;  // the table entry after the two groups
  if (out.managerLayout) {
    after = table->group1 + table->group2;
    if (after < table->count) {
      // matchedIndex points into the merged list, so it has to be found after the sort and the
      // removal above.
      for (size_t i = 0; i < m.size(); ++i) {
        if (m[i].label == table->entries[after].text && m[i].priority == table->entries[after].priority) {
          out.matchedIndex = static_cast<int32_t>(i);
          break;
        }
      }
    }
    MenuNode sub1;
    sub1.kind = MenuNode::kSubmenu;
    sub1.text = in.sub1Text;
    sub1.children = placeholders(*table, 0, table->group1, false);
    MenuNode sub2;
    sub2.kind = MenuNode::kSubmenu;
    sub2.text = in.sub2Text;
    sub2.children = placeholders(*table, table->group1, after, false);
    out.popup.push_back(sub1);
    out.popup.push_back(separator());
    out.popup.push_back(sub2);
    std::vector<MenuNode> rest = placeholders(*table, after, table->count, true);
    out.popup.insert(out.popup.end(), rest.begin(), rest.end());
  }

  if (in.fullScreen) {
    // Full screen puts even one or two commands into the popup, as the bar shown there has no
    // labels.
    if (!m.empty()) {
      for (const CommandEntry& c : m) out.popup.push_back(item(c.label, c.id, true));
      out.menuVisible = true;
    }
    out.left = u"";
    out.right = u"Menu";
    out.bar130 = true;
    return out;
  }
  if (m.size() <= 2) {
    // Two commands fit on the keys, so the manager's placeholders added above are thrown away.
    out.popup.clear();
    if (!m.empty()) out.left = m[0].label;
    if (m.size() == 2) out.right = m[1].label;
    out.menuVisible = false;
    return out;
  }
  out.menuVisible = true;
  out.right = in.menuText;
  if (out.managerLayout) {
    // When the two groups fill the table there is no entry left for the key, and its label is
    // empty.
    out.left = after < table->count ? table->entries[after].text : u"";
    out.leftEnabled = out.matchedIndex != -1;
  } else {
    out.left = m[0].label;
  }
  bool anyInSub1 = false;
  // In the plain layout the first command is on the left key, so of five commands four go into the
  // popup. The manager layout starts at 0, since its left key shows a table entry instead.
  for (size_t i = out.managerLayout ? 0 : 1; i < m.size(); ++i) {
    const CommandEntry& c = m[i];
    int32_t j = out.managerLayout ? matchEntry(*table, c) : -1;
    if (j < 0) {
      out.popup.push_back(item(c.label, c.id, true));
      continue;
    }
    if (table->entries[j].kind == 3) continue;
    std::vector<MenuNode>* owner = nullptr;
    size_t at = 0;
    // A second command matching the same entry finds the placeholder already replaced and goes to
    // the end. The search is repeated for each command because push_back on the popup can move the
    // lists an earlier owner pointed to.
    if (!findPlaceholder(out.popup, j, &owner, &at)) {
      out.popup.push_back(item(c.label, c.id, true));
      continue;
    }
    (*owner)[at] = item(c.label, c.id, true);
    if (owner == &out.popup[0].children) anyInSub1 = true;
    if (j == table->count - 1) {
      MenuNode keep = item(in.keepText, kKeepRunningId, true);
      keep.checkable = true;
      keep.checked = in.keepRunning;
      // Inserting at the command's own position puts the keep-running entry just above it. It
      // appears only if a command took the table's last entry.
      owner->insert(owner->begin() + static_cast<ptrdiff_t>(at), keep);
    }
  }
  // With no live command in the first submenu, the whole submenu is grayed.
  if (out.managerLayout && !anyInSub1) out.popup[0].enabled = false;
  return out;
}

DispatchResult nuiDispatch(const SoftKeyLayout& layout, const std::vector<CommandEntry>& displayable,
                           const std::vector<CommandEntry>& item, bool itemFocused, int32_t id) {
  DispatchResult r;
  const std::vector<CommandEntry>& m = layout.merged;
  if (id == 102) {
    // A key with nothing behind it returns without the nudge.
    if (m.empty()) return r;
    if (layout.managerLayout && layout.matchedIndex != -1) {
      id = m[static_cast<size_t>(layout.matchedIndex)].id;
    } else {
      id = m[0].id;
    }
  } else if (id == 103) {
    // The right key stands for a command only when there are exactly two; with more it is the menu
    // key.
    if (m.size() != 2) return r;
    id = m[1].id;
  } else if (id == kKeepRunningId) {
    r.kind = DispatchResult::kToggle;
    r.nudge = true;
    return r;
  }
  // Set before the command's owner is known, so an id that belongs to nobody still nudges although
  // its kind stays kNothing.
  r.nudge = true;
  r.id = id;
  // The Displayable's commands are tried first; another id goes to the focused item, if there is
  // one.
  if (contains(displayable, id)) {
    r.kind = DispatchResult::kCommand;
  } else if (itemFocused) {
    r.kind = DispatchResult::kItemCommand;
  }
  return r;
}
