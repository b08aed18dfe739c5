// What the form window shows, as text: one fact a line (kind, title, soft keys, menu, scroll,
// popup, the count of key messages held over from an earlier screen that it dropped, ticker,
// List rows, TextBox text, Alert text, then each Form item with its value). The test image's
// probe and the input script's "describe" command read the window through it.
#include <cstdint>
#include <string>
#include <vector>

#include "formdlg.h"
#include "formwnd.h"
#include "items.h"
#include "wce/text.h"

namespace {


// Appends text as UTF-8 on one line: a line break becomes the two characters "\\n".
void appendUtf8(std::string* out, const std::u16string& text) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i < text.size() && text[i] != u'\n') continue;
    wce::appendUtf8(out, text.data() + start, i - start);
    if (i < text.size()) *out += "\\n";
    start = i + 1;
  }
}

void appendMenu(std::string* out, const std::vector<MenuNode>& nodes) {
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNode::kSeparator) continue;
    *out += " [";
    appendUtf8(out, n.text);
    if (n.kind == MenuNode::kSubmenu) appendMenu(out, n.children);
    *out += "]";
  }
}

// "rows sel=<selected index> mark=<highlighted row>" then one " [x]text" or " [ ]text" per row.
void appendRows(std::string* out, const ChoiceListBase& list) {
  *out += " type=" + std::to_string(list.type) + " sel=" + std::to_string(list.selectedIndex) +
          " mark=" + std::to_string(list.selectionMark()) + " rows";
  for (const ListEntry& e : list.entries) {
    *out += e.selected ? " [x]" : " [ ]";
    appendUtf8(out, e.text);
  }
}

const char* kindName(int32_t kind) {
  switch (kind) {
    case kNuiKindStringItem: return "string";
    case kNuiKindTextField: return "textfield";
    case kNuiKindChoiceGroup: return "choicegroup";
    case kNuiKindDateField: return "datefield";
    case kNuiKindImageItem: return "image";
    case kNuiKindGauge: return "gauge";
    case kNuiKindCustomItem: return "custom";
    case kNuiKindSpacer: return "spacer";
    default: return "other";
  }
}

// One line per fact; runs on the UI thread.
void describeForm(void* context) {
  std::string& out = *static_cast<std::string*>(context);
  FormWnd& f = nuiForm();
  WCHAR title[256] = {};
  if (f.hwnd) GetWindowTextW(f.hwnd, title, 255);
  out += "kind " + std::to_string(f.shownKind) + "\ntitle ";
  appendUtf8(&out, title);
  out += "\n";
  if (f.commandManager) {
    const SoftKeyLayout& l = f.commandManager->layout();
    out += "soft ";
    appendUtf8(&out, l.left);
    out += "|";
    appendUtf8(&out, l.right);
    out += "\nmenu";
    appendMenu(&out, l.popup);
    out += "\n";
  }
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  if (f.hwnd && GetScrollInfo(f.hwnd, SB_VERT, &si) && si.nMax > si.nMin) {
    out += "scroll " + std::to_string(si.nPos) + "\n";
  }
  if (f.popupDialog) {
    WCHAR caption[256] = {};
    GetWindowTextW(f.popupDialog, caption, 255);
    out += "popup open\npopup title ";
    appendUtf8(&out, caption);
    out += "\n";
  }
  if (f.keysFromEarlierScreens != 0) {
    out += "held-over keys " + std::to_string(f.keysFromEarlierScreens) + "\n";
  }
  ItemManager* m = f.itemManager.get();
  if (!m) return;
  if (auto* t = m->findAs<NativeTicker>(f.ticker, kNuiKindTicker)) {
    if (t->shown) {
      out += "ticker offset=" + std::to_string(t->offset) + " ";
      appendUtf8(&out, t->text);
      out += "\n";
    }
  }
  if (auto* list = m->findAs<NativeList>(f.list, kNuiKindList)) {
    out += "list";
    appendRows(&out, *list);
    out += "\n";
  }
  if (auto* box = m->findAs<NativeTextBox>(f.textBox, kNuiKindTextBox)) {
    out += "textbox ";
    appendUtf8(&out, box->text());
    out += "\n";
  }
  if (auto* text = m->findAs<NativeStringItem>(f.alertText, kNuiKindStringItem)) {
    out += "alert ";
    appendUtf8(&out, text->text);
    out += "\n";
  }
  if (auto* g = m->findAs<NativeGauge>(f.alertGauge, kNuiKindGauge)) {
    out += "alertgauge value=" + std::to_string(g->value) + " max=" + std::to_string(g->maximum) + "\n";
  }
  int32_t index = 0;
  for (int32_t handle : m->shown()) {
    NativeItem* item = m->find(handle);
    // Only Form items: a List's or TextBox's own control is reported above.
    if (!item || item->kind < kNuiKindStringItem || item->kind > kNuiKindSpacer) continue;
    out += "item " + std::to_string(index++) + " " + kindName(item->kind) + (item->focused ? " focused" : "") + " label=";
    appendUtf8(&out, item->label);
    switch (item->kind) {
      case kNuiKindStringItem:
        out += " text=";
        appendUtf8(&out, static_cast<NativeStringItem*>(item)->text);
        break;
      case kNuiKindTextField:
        out += " text=";
        appendUtf8(&out, static_cast<NativeTextField*>(item)->text());
        break;
      case kNuiKindChoiceGroup:
        appendRows(&out, *static_cast<NativeChoiceGroup*>(item));
        break;
      case kNuiKindDateField: {
        auto* d = static_cast<NativeDateField*>(item);
        out += " mode=" + std::to_string(d->mode) + (d->dateSet ? " millis=" + std::to_string(d->millis()) : " unset") +
               (d->editing ? " editing" : "") + " text=";
        WCHAR shown[64] = {};
        SendMessageW(d->hwnd, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(shown));
        appendUtf8(&out, shown);
        break;
      }
      case kNuiKindGauge: {
        auto* g = static_cast<NativeGauge*>(item);
        out += " value=" + std::to_string(g->value) + " max=" + std::to_string(g->maximum) +
               (g->interactive ? " interactive" : "");
        break;
      }
      case kNuiKindCustomItem: {
        RECT r = item->rectInParent();
        out += " size=" + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        break;
      }
      default:
        break;
    }
    out += "\n";
  }
}

}  // namespace

std::string FormDlg_describe() {
  std::string out;
  if (!FormDlg_runOnUiThread(describeForm, &out)) out = "no form window\n";
  return out;
}
