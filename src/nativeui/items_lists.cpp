// The ticker and the element lists: ChoiceListBase (owner-drawn rows, selection, marquee),
// the List screen, the choice groups of a Form and the popup choice dialog with its list.
#include <algorithm>

#include "items.h"
#include "nativeui_events.h"
#include "nativeui_host.h"
#include "wce/commctrl.h"
#include "wce/dialog.h"

// --- ticker ---

NativeTicker::~NativeTicker() { dropBand(); }

// The text origin comes from c while the fill and the clipping come from area, so updateBand can
// ask for a narrow strip and its glyphs still line up with those already in the band.
void NativeTicker::drawText(HDC dc, const RECT& c, const RECT& area, HFONT font) const {
  FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  ExtTextOutW(dc, c.left + offset, c.top, ETO_CLIPPED, &area, reinterpret_cast<LPCWSTR>(text.c_str()),
              static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
}

// Takes the parent window's font. The fallback is a stock object, so the caller must not delete
// the result in either case.
HFONT NativeTicker::textFont() const {
  HFONT font = wce::gui::windowFont(GetParent(hwnd));
  return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Brings the off-screen band up to the current offset. False means that there is no usable bitmap
// (an empty window or a failed allocation), and WM_PAINT then draws straight to the window.
bool NativeTicker::updateBand(HDC windowDc, const RECT& c) {
  const int32_t w = c.right - c.left, h = c.bottom - c.top;
  if (w <= 0 || h <= 0) return false;
  if (!band_.dc || band_.width != w || band_.height != h) {
    dropBand();
    band_.dc = CreateCompatibleDC(windowDc);
    band_.bitmap = band_.dc ? CreateCompatibleBitmap(windowDc, w, h) : nullptr;
    if (!band_.bitmap) {
      dropBand();
      return false;
    }
    band_.old = SelectObject(band_.dc, band_.bitmap);
    band_.width = w;
    band_.height = h;
  }
  HFONT font = textFont();
  const COLORREF back = GetSysColor(COLOR_WINDOW), ink = GetSysColor(COLOR_WINDOWTEXT);
  // A new font or new system colours make the old pixels useless, so the shift below is ruled out
  // and the whole band is drawn again.
  if (font != band_.font || back != band_.back || ink != band_.ink) band_.valid = false;
  const RECT box{0, 0, w, h};
  const int32_t step = band_.offset - offset;  // pixels the text moved left since the band was drawn
  // With w = 240 and the offset going from 100 to 98, step is 2: 238 columns move left and the
  // strip from 238 to 240 is drawn. When the text wraps back to the right edge step is negative,
  // and the whole band is drawn instead. A valid band with step 0 is left as it is.
  if (band_.valid && step > 0 && step < w) {
    // What stays moves left with the text; only the strip at the right edge is new.
    BitBlt(band_.dc, 0, 0, w - step, h, band_.dc, step, 0, SRCCOPY);
    drawText(band_.dc, box, RECT{w - step, 0, w, h}, font);
  } else if (!band_.valid || step != 0) {
    drawText(band_.dc, box, box, font);
  }
  band_.valid = true;
  band_.offset = offset;
  band_.font = font;
  band_.back = back;
  band_.ink = ink;
  return true;
}

void NativeTicker::dropBand() {
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back in first, then the bitmap and the context are deleted. The fresh Band forgets the
  // handles, which lets the destructor call this again after WM_DESTROY.
  if (band_.dc && band_.old) SelectObject(band_.dc, band_.old);
  if (band_.bitmap) DeleteObject(band_.bitmap);
  if (band_.dc) DeleteDC(band_.dc);
  band_ = Band();
}

bool NativeTicker::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  switch (m) {
    case WM_TIMER:
      if (w != kTimer) return false;
      offset -= 2;
      // Once the text has left the window on the left it comes in again from the right. With
      // textWidth 100 and a client width of 240, the offset goes from -100 to -102 and is then set
      // to 240.
      if (offset < -textWidth) {
        RECT c{};
        GetClientRect(hwnd, &c);
        offset = c.right;
      }
      // No background erase is asked for, because painting covers the whole client area; an erase
      // in between would flicker at each tick.
      InvalidateRect(hwnd, nullptr, FALSE);
      *r = 0;
      return true;
    case WM_PAINT: {
      // The context comes from GetDC and not BeginPaint, so the ValidateRect below is what ends
      // the paint request. Without it WM_PAINT would keep coming.
      HDC dc = GetDC(hwnd);
      RECT c{};
      GetClientRect(hwnd, &c);
      if (updateBand(dc, c)) {
        BitBlt(dc, c.left, c.top, c.right - c.left, c.bottom - c.top, band_.dc, 0, 0, SRCCOPY);
      } else {
        drawText(dc, c, c, textFont());
      }
      ReleaseDC(hwnd, dc);
      ValidateRect(hwnd, nullptr);
      *r = 0;
      return true;
    }
    // Timer and band go while the window handle still exists; false lets the normal handling of
    // the message go on.
    case WM_DESTROY:
      KillTimer(hwnd, kTimer);
      dropBand();
      return false;
    default:
      return false;
  }
}

// Restarts the run with the new text just outside the right edge. Line breaks become blanks
// because drawText puts out a single line. Setting the timer again under the same id replaces the
// running one.
void NativeTicker::setText(const std::u16string& t) {
  text = t;
  std::replace(text.begin(), text.end(), u'\n', u' ');
  // The new offset can equal the one the band was drawn at. Step would then be 0 and the old text
  // would stay on the screen, so the band has to be marked invalid here.
  band_.valid = false;
  HDC dc = GetDC(hwnd);
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &size);
  ReleaseDC(hwnd, dc);
  textWidth = size.cx;
  RECT c{};
  GetClientRect(hwnd, &c);
  offset = c.right;
  SetTimer(hwnd, kTimer, 100, nullptr);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Hiding shrinks the window to height 0 and leaves position and width alone. The text, its offset
// and the timer live on, so showing it again continues the run.
void NativeTicker::setShown(bool on) {
  shown = on;
  RECT r = rectInParent();
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, on ? kHeight : 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- element lists ---

void ChoiceListBase::fillFrom(NuiRef object) {
  // Rebuilds the rows from the model's strings and images and from the separately staged selection
  // flags. There may be fewer images than strings; the rows beyond them get none. If several flags
  // are set, selectedIndex names the last one, while the entries keep their own flags.
  NuiRef model = nuiRef(object, NuiField::kChoiceModel);
  std::vector<NuiRef> strings = nuiVector(nuiRef(model, NuiField::kChoiceStrings));
  std::vector<NuiRef> images = nuiVector(nuiRef(model, NuiField::kChoiceImages));
  NuiRef flags = nuiJava().staticRef(NuiStatic::kStagedSelectedFlags);
  entries.clear();
  selectedIndex = -1;
  for (size_t i = 0; i < strings.size(); ++i) {
    ListEntry e;
    e.text = nuiTextOrEmpty(strings[i]);
    if (i < images.size()) e.image = nuiSnapshot(images[i]);
    e.selected = nuiBoolAt(flags, static_cast<int32_t>(i)) != 0;
    if (e.selected) selectedIndex = static_cast<int32_t>(i);
    entries.push_back(std::move(e));
  }
  // The control must know the new row count before highlight sends messages that name a row.
  setItemCount();
  // In an implicit list the highlight is the selection, so it starts on the selected row. The
  // other kinds start on the first row and show the selection apart from the highlight.
  if (type == kChoiceImplicit && selectedIndex >= 0) {
    highlight(selectedIndex);
  } else if (!entries.empty()) {
    highlight(0);
  }
}

void ChoiceListBase::setItemCount() {
  SendMessageW(hwnd, LVM_SETITEMCOUNT, entries.size(), 0);
}

// Moves focus, selection state, selection mark and scroll position of the control together; an
// index outside the rows is ignored. The mark is set separately because selectionMark reads that
// and not the item state. The selected flags in entries are not touched.
void ChoiceListBase::highlight(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  LVITEMW item{};
  item.state = item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  SendMessageW(hwnd, LVM_SETSELECTIONMARK, 0, index);
  SendMessageW(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void ChoiceListBase::redrawRow(int32_t index) {
  SendMessageW(hwnd, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
}

int32_t ChoiceListBase::selectionMark() const {
  return static_cast<int32_t>(SendMessageW(hwnd, LVM_GETSELECTIONMARK, 0, 0));
}

// One routine for insert, replace and delete: text with count 0 inserts, text with count 1
// replaces, and a null text deletes. Index and count are first cut to the existing rows: with 3
// entries, index 1 and count 5, count becomes 2 and the last two rows go.
void ChoiceListBase::changeElements(const std::u16string* text, NuiSurfaceRef image, int32_t index, int32_t count) {
  int32_t size = static_cast<int32_t>(entries.size());
  index = std::clamp(index, 0, size);
  count = std::clamp(count, 0, size - index);
  entries.erase(entries.begin() + index, entries.begin() + index + count);
  if (text) {
    ListEntry e;
    e.text = *text;
    e.image = std::move(image);
    entries.insert(entries.begin() + index, std::move(e));
  }
  // Positions may have shifted, so the remembered index is dropped. The flags stay with their
  // entries, and setSelected clears them when another row is chosen.
  selectedIndex = -1;
  // A one-for-one replacement keeps the row count, so redrawing that row is enough. Otherwise the
  // count is told anew and the rows from index on are drawn again, since they moved.
  if (count == 1 && text) {
    redrawRow(index);
  } else {
    setItemCount();
    if (!entries.empty()) SendMessageW(hwnd, LVM_REDRAWITEMS, static_cast<WPARAM>(index), static_cast<LPARAM>(entries.size()) - 1);
  }
}

void ChoiceListBase::setSelected(int32_t index, bool flag) {
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  // Rows of a multiple choice are independent of each other: just this flag changes, and
  // selectedIndex takes no part.
  if (type == kChoiceMultiple) {
    entries[static_cast<size_t>(index)].selected = flag;
    redrawRow(index);
    return;
  }
  // The other kinds hold one selection, which is moved by selecting another row. A request to
  // deselect is therefore ignored.
  if (!flag) return;
  if (index == selectedIndex && entries[static_cast<size_t>(index)].selected) return;
  int32_t previous = selectedIndex;
  if (previous >= 0 && previous < static_cast<int32_t>(entries.size())) {
    entries[static_cast<size_t>(previous)].selected = false;
    redrawRow(previous);
  }
  // Clearing the previous row is not enough: after changeElements selectedIndex is -1 although an
  // entry may still carry its flag, and fillFrom can leave more than one flag set.
  for (ListEntry& e : entries) e.selected = false;
  entries[static_cast<size_t>(index)].selected = true;
  selectedIndex = index;
  // An implicit list shows its choice by the highlight, so that moves. A closed popup box shows
  // the chosen entry's text in its single row, so the whole window is drawn again and not a row
  // number, which the control may not have.
  if (type == kChoiceImplicit) highlight(index);
  else if (type == kChoicePopup) InvalidateRect(hwnd, nullptr, TRUE);
  else redrawRow(index);
}

// Turns a click or Return into a change of state: a multiple choice toggles the row, the other
// kinds select it. The range check also takes care of -1, which the control gives when no row was
// hit or marked.
void ChoiceListBase::userSelect(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  if (type == kChoiceMultiple) {
    setSelected(index, !entries[static_cast<size_t>(index)].selected);
  } else {
    setSelected(index, true);
  }
}

// The check box or radio button gets a square as wide as the row is high. The other kinds reserve
// no space.
int32_t ChoiceListBase::indicatorWidth() const {
  return type == kChoiceMultiple || type == kChoiceExclusive ? rowHeight : 0;
}

// Gives the x at which the text starts and puts the text to be shown in *text. drawRow and
// startMarquee both use it, so drawing and measuring agree on the room that is left.
int32_t ChoiceListBase::textLeft(const ListEntry& e, int32_t left, int32_t right, std::u16string* text) const {
  int32_t x = left + indicatorWidth();
  *text = e.text;
  // A leading character 7 is followed by a character whose code is an indent in pixels; both are
  // taken off the text. In an exclusive list with rowHeight 20, left 0 and enough room, a code of
  // 30 gives x = 50, and without an image the text starts at 53. The indent is limited to the
  // space left before right.
  if (text->size() >= 2 && (*text)[0] == 7) {
    x += std::min<int32_t>((*text)[1], std::max<int32_t>(0, right - x));
    text->erase(0, 2);
  }
  // A row is one line: line breaks show as blanks.
  for (char16_t& c : *text) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return x + (e.image ? e.image->width + 1 : 3);
}

void ChoiceListBase::drawRow(const DRAWITEMSTRUCT& d, bool asSelected) {
  // itemID is unsigned, so an id of -1 for "no item" is a huge number and is turned away by the
  // same test as a stale row.
  if (d.itemID >= entries.size()) return;
  const ListEntry& e = entries[d.itemID];
  // A selected row looks selected only while the list has the focus. The closed popup box passes
  // asSelected instead, because it fills in no itemState.
  bool highlighted = asSelected || ((d.itemState & ODS_SELECTED) && GetFocus() == hwnd);
  HDC dc = d.hDC;
  RECT r = d.rcItem;
  COLORREF back = GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF fore = GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  if (!(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & 0x20000000)) {
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  int32_t h = r.bottom - r.top;
  if (indicatorWidth() > 0) {
    // The indicator is a square with a margin of 3 pixels: in a row 20 high it measures 14 by 14.
    RECT box{r.left + 3, r.top + 3, r.left + h - 3, r.bottom - 3};
    DrawFrameControl(dc, &box, DFC_BUTTON,
                     (type == kChoiceMultiple ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO) | (e.selected ? DFCS_CHECKED : 0));
  }
  std::u16string text;
  int32_t textX = textLeft(e, r.left, r.right, &text);
  if (e.image) {
    // textLeft added the image's width and one pixel to get textX; taking them off again gives the
    // image's left edge, behind indicator and indent.
    int32_t x = textX - e.image->width - 1;
    int32_t ih = std::min(e.image->height, h);
    int32_t sy = (e.image->height - ih) / 2;
    nuiDrawSurface(dc, *e.image, x, r.top + (h - ih) / 2, 0, sy, e.image->width, ih);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore);
  // The marquee moves the text inside its own area: whatever scrolls out to the left is cut
  // at the area's edge and never reaches the indicator or the image.
  RECT area{std::min<LONG>(textX, r.right), r.top, r.right, r.bottom};
  int32_t offset = static_cast<int32_t>(d.itemID) == marqueeRow ? marqueeOffset : 0;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int32_t y = r.top + (h - tm.tmHeight) / 2;
  ExtTextOutW(dc, area.left + offset, y, ETO_CLIPPED, &area, reinterpret_cast<LPCWSTR>(text.c_str()),
              static_cast<UINT>(text.size()), nullptr);
}

// Scrolls a row whose text is wider than its room, while the list has the focus. A negative row
// stands for the marked one. Any earlier run is ended first, so one row at most is moving.
void ChoiceListBase::startMarquee(int32_t row) {
  stopMarquee();
  if (row < 0) row = selectionMark();
  if (row < 0 || row >= static_cast<int32_t>(entries.size()) || GetFocus() != hwnd) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  // The column can be narrower than the client area, for example where NativeList leaves space for
  // a scroll bar. The client edge serves when the control gives no width.
  int32_t right = static_cast<int32_t>(SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, 0, 0));
  if (right <= 0) right = c.right;
  std::u16string text;
  int32_t room = right - textLeft(entries[static_cast<size_t>(row)], 0, right, &text);
  HDC dc = GetDC(hwnd);
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &size);
  ReleaseDC(hwnd, dc);
  if (size.cx <= room) return;
  marqueeRow = row;
  marqueeOffset = 0;
  marqueeStep = -2;
  marqueePause = 0;
  // How far the text has to travel to show its end. With text 300 wide and room for 220 this is
  // 80, so at 2 pixels each 100 ms the end is reached after 40 ticks. A negative room counts as 0.
  marqueeWidth = size.cx - std::max(room, 0);
  SetTimer(hwnd, kMarqueeTimer, 100, nullptr);
}

void ChoiceListBase::stopMarquee() {
  if (marqueeRow >= 0) {
    int32_t row = marqueeRow;
    // The marquee state is cleared before the redraw, because drawRow reads it and must find
    // offset 0 for this row.
    marqueeRow = -1;
    marqueeOffset = 0;
    redrawRow(row);
  }
  KillTimer(hwnd, kMarqueeTimer);
}

void ChoiceListBase::marqueeTick() {
  if (marqueeRow < 0) return;
  if (marqueePause > 0) {
    --marqueePause;
    return;
  }
  marqueeOffset += marqueeStep;
  // The text swings between 0 and -marqueeWidth. An overshoot is cut to the end, the direction
  // turns, and the next 15 ticks just count down, which holds the text for about 1.5 seconds. The
  // first tick of a run already moves to -2, so the start is not taken for an end.
  if (marqueeOffset <= -marqueeWidth || marqueeOffset >= 0) {
    marqueeOffset = std::clamp(marqueeOffset, -marqueeWidth, 0);
    marqueeStep = -marqueeStep;
    marqueePause = 15;
  }
  redrawRow(marqueeRow);
}

bool ChoiceListBase::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  switch (m) {
    // The OCM messages are notifications the control sent to its parent, passed back to it;
    // popupProc does that through ReflectNotification.
    case OCM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = static_cast<UINT>(rowHeight);
      *r = TRUE;
      return true;
    case OCM_DRAWITEM:
      drawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      *r = TRUE;
      return true;
    case OCM_NOTIFY: {
      const NMHDR* h = reinterpret_cast<const NMHDR*>(l);
      *r = 0;
      if (h->code == NM_CLICK) {
        userSelect(reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem);
      } else if (h->code == NM_RETURN) {
        userSelect(selectionMark());
      } else if (h->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
        // The row that took the highlight (the selection mark still names the old one while
        // the change is told); a row that lost it is drawn again from its start.
        if (nm->uNewState & LVIS_SELECTED) startMarquee(nm->iItem);
        else if (nm->iItem == marqueeRow) stopMarquee();
      }
      return true;
    }
    case WM_TIMER:
      if (w != kMarqueeTimer) return false;
      marqueeTick();
      *r = 0;
      return true;
    case WM_SETFOCUS:
      *r = base(m, w, l);
      startMarquee();
      return true;
    case WM_KILLFOCUS:
      stopMarquee();
      return false;
    default:
      return false;
  }
}

// --- List ---

bool NativeList::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  if (m == OCM_NOTIFY) {
    const NMHDR* h = reinterpret_cast<const NMHDR*>(l);
    if (h->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
      const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
      // Reports a row at the moment it gains the selection, not when a row loses it or another
      // state bit changes. The message still goes on to ChoiceListBase below, which starts the
      // marquee from it.
      if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED) && g_commandManager &&
          g_commandManager->displayableId) {
        NativeUi_postListFocus(g_commandManager->displayableId, nm->iItem);
      }
    }
  }
  if (m == WM_LBUTTONDOWN && type == kChoiceImplicit && nuiManagerMenu().count > 0 && g_commandManager &&
      g_commandManager->layout().managerLayout) {
    *r = base(m, w, l);
    // The control has processed the tap already, so the row under the stylus is up to date when
    // the gesture is examined. With SHRG_RETURNCMD a tap and hold comes back as a return value,
    // and the menu is opened here at the point of the tap, turned into screen coordinates.
    SHRGINFO info{sizeof(SHRGINFO), hwnd, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, SHRG_RETURNCMD};
    if (SHRecognizeGesture(&info) == GN_CONTEXTMENU) {
      POINT p = info.ptDown;
      ClientToScreen(hwnd, &p);
      g_commandManager->contextMenu(p);
    }
    return true;
  }
  return ChoiceListBase::onMessage(m, w, l, r);
}

void NativeList::setItemCount() {
  ChoiceListBase::setItemCount();
  RECT c{};
  GetClientRect(hwnd, &c);
  int32_t width = c.right - c.left;
  // When the rows are higher than the client area, the column gives up the width of a scroll bar:
  // 12 rows of 20 need 240 pixels and do not fit into 200. startMarquee takes this column width as
  // the right limit of the text.
  if (static_cast<int32_t>(entries.size()) * rowHeight > c.bottom - c.top) width -= GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, 0, width);
}

void NativeList::userSelect(int32_t index) {
  // The base method checks the range as well, but the entry is read again below, so a bad index
  // has to stop here.
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  ChoiceListBase::userSelect(index);
  int32_t id = g_commandManager ? g_commandManager->displayableId : 0;
  NativeUi_postListSelect(id, index, entries[static_cast<size_t>(index)].selected ? 1 : 0);
  nuiSelectNudge();
  // The command follows the posted selection, so the new choice is on its way before the command
  // that acts on it.
  if (type == kChoiceImplicit && selectCommand && g_commandManager) g_commandManager->dispatch(selectCommand);
}

// Makes the highlighted row of an implicit list the chosen one and reports it, without dispatching
// selectCommand as userSelect does. The other kinds reported their changes in userSelect, so
// nothing is left to do for them. The result is 1 in each case.
int32_t NativeList::commitValue() {
  if (type != kChoiceImplicit) return 1;
  int32_t row = selectionMark();
  if (row < 0 || row >= static_cast<int32_t>(entries.size())) return 1;
  setSelected(row, true);
  if (g_commandManager && g_commandManager->displayableId) {
    NativeUi_postListSelect(g_commandManager->displayableId, row, 1);
  }
  nuiSelectNudge();
  return 1;
}

// --- choice groups ---

void NativeChoiceGroup::setItemCount() {
  // An open group is made high enough for its whole list, so it needs no scrolling of its own and
  // the Form scrolls instead. A popup group stays one row high, even with no entries.
  int32_t rows = popup ? 1 : static_cast<int32_t>(entries.size());
  SendMessageW(hwnd, LVM_SETITEMCOUNT, popup ? (entries.empty() ? 0 : 1) : entries.size(), 0);
  RECT wr{}, cr{};
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // SetWindowPos takes the outer size, so the frame is added to the rows: 4 rows of 20 and a frame
  // of 2 make a window 82 high.
  int32_t frame = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, rows * rowHeight + frame, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (popup) InvalidateRect(hwnd, nullptr, TRUE);
}

// Also empties the group. Entries and the control's row count go to zero together, because drawRow
// looks its rows up in entries by number.
void NativeChoiceGroup::clearCommands() {
  NativeItem::clearCommands();
  entries.clear();
  selectedIndex = -1;
  SendMessageW(hwnd, LVM_SETITEMCOUNT, 0, 0);
}

void NativeChoiceGroup::userSelect(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  ChoiceListBase::userSelect(index);
  // The flag is read after the base method changed it, so a multiple choice reports 0 when the
  // user has just cleared a row.
  NativeUi_postChoiceSelect(handle, index, entries[static_cast<size_t>(index)].selected ? 1 : 0);
  nuiSelectNudge();
}

void NativeChoiceGroup::paintPopup(HDC dc) {
  RECT c{};
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
  int32_t h = c.bottom - c.top, mid = c.top + h / 2;
  // base 7 pixels from the right border, tip 4 pixels from it, 6 pixels high
  POINT tri[3] = {{c.right - 7, mid - 3}, {c.right - 7, mid + 3}, {c.right - 4, mid}};
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // Without a pen the polygon is just its filled area, with no outline to add to the size of the
  // arrow.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, tri, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  if (!entries.empty()) {
    // With no valid selection the box shows the first entry, which is also the row openPopup then
    // highlights.
    int32_t shown = selectedIndex >= 0 && selectedIndex < static_cast<int32_t>(entries.size()) ? selectedIndex : 0;
    DRAWITEMSTRUCT d{};
    d.itemID = static_cast<UINT>(shown);
    d.hDC = dc;
    // The text ends 10 pixels before the right border, which keeps it clear of the arrow.
    d.rcItem = RECT{c.left, c.top, c.right - 10, c.bottom};
    // Highlighted only while the group has the focus: a Form shows one focused item.
    drawRow(d, focused);
  }
  nuiFocusFrame(hwnd, dc, focused);
}

bool NativeChoiceGroup::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  if (popup) {
    switch (m) {
      case WM_PAINT: {
        HDC dc = GetDC(hwnd);
        paintPopup(dc);
        ReleaseDC(hwnd, dc);
        ValidateRect(hwnd, nullptr);
        *r = 0;
        return true;
      }
      case WM_CHAR:
        if (w == VK_RETURN) {
          openPopup();
          *r = 0;
          return true;
        }
        break;
      case WM_LBUTTONDOWN:
        // The group takes the focus before the dialog opens, so the Form already regards it as the
        // current item when the choice is made.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        openPopup();
        *r = 0;
        return true;
      case WM_LBUTTONUP:
        *r = 0;
        return true;
      case OCM_NOTIFY:
        *r = 0;
        return true;  // the closed box shows one row; choosing happens in the dialog
      default:
        break;
    }
  } else if (m == WM_KEYDOWN && (w == VK_UP || w == VK_DOWN)) {
    int32_t k = selectionMark();
    int32_t last = static_cast<int32_t>(entries.size()) - 1;
    ItemManager* items = nuiForm().itemManager.get();
    // Up and Down stay inside the group while there is a row in that direction. From the first or
    // last row, or with no marked row, they move on to the neighbouring item of the Form.
    bool inside = (w == VK_UP && k > 0) || (w == VK_DOWN && k >= 0 && k < last);
    if (inside && items) {
      RECT v = items->client(), g = rectInParent();
      if (w == VK_UP) {
        // The Form is scrolled before the highlight moves, to bring the target row into view. With
        // rowHeight 20, the group's top at -50 and row 3 marked, row 2 starts at -10; in a view
        // starting at 0 the Form scrolls by -10.
        int32_t top = g.top + (k - 1) * rowHeight;
        if (top < v.top) items->scrollBy(top - v.top);
      } else {
        int32_t bottom = g.top + k * rowHeight + 40;
        if (v.bottom < bottom) items->scrollBy(bottom - v.bottom);
      }
      return false;  // the list view moves the highlight itself
    }
    if (items) items->traverse(this, w == VK_DOWN);
    *r = 0;
    return true;
  } else if (m == WM_CHAR && w == VK_RETURN) {
    // Return selects the marked row (the list view's own NM_RETURN follows the key-down).
    *r = 0;
    return true;
  }
  // Rows and the closed box look different with and without the focus, so either change needs a
  // repaint.
  if (m == WM_SETFOCUS || m == WM_KILLFOCUS) InvalidateRect(hwnd, nullptr, TRUE);
  if (nuiFormItemMessage(this, m, w, l, r)) return true;
  return ChoiceListBase::onMessage(m, w, l, r);
}

namespace {

// Lives on the stack of openPopup, which holds while the modal dialog runs. The entries are a
// copy, so changes to the group in the meantime do not reach the open dialog.
struct PopupState {
  std::u16string title;  // the group's label
  std::vector<ListEntry> entries;
  int32_t selected = 0;
  NativeListForPopup* list = nullptr;
  HWND bar = nullptr;  // the dialog's empty soft-key bar
};

INT_PTR popupProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<PopupState*>(GetWindowLongPtrW(dlg, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // The state arrives with this message and is kept in the dialog's user data. Messages sent
      // before it find a null pointer there, hence the null checks further down.
      state = reinterpret_cast<PopupState*>(lParam);
      SetWindowLongPtrW(dlg, DWL_USER, lParam);
      // Marks a popup as open: openPopup refuses to start another until it has reset this field.
      nuiForm().popupDialog = dlg;
      SHINITDLGINFO info{SHIDIM_FLAGS, dlg, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
      SHInitDialog(&info);
      // Its own soft keys: an empty bar over the screen's, so no command of the screen shows.
      SHMENUBARINFO bar{sizeof(SHMENUBARINFO), dlg, SHCMBF_EMPTYBAR, 0, nullptr, 0, 0, nullptr, 0};
      if (SHCreateMenuBar(&bar)) state->bar = bar.hwndMB;
      SetWindowTextW(dlg, state->title.c_str());
      RECT c{};
      GetClientRect(dlg, &c);
      auto* list = state->list;
      list->dialog = dlg;
      if (!list->createWindow(dlg, WC_LISTVIEW, 0x50215405, 0, 0, 0, c.right, c.bottom)) return TRUE;
      SendMessageW(list->hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      LVCOLUMNW col{};
      col.mask = LVCF_WIDTH;
      col.cx = c.right;
      SendMessageW(list->hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
      // As an implicit list it draws no check boxes or radio buttons, whatever the group's own
      // kind is.
      list->type = kChoiceImplicit;
      list->entries = state->entries;
      list->setItemCount();
      // Focus comes before the highlight because startMarquee needs it for a long row. FALSE is
      // returned so that the dialog manager does not move the focus elsewhere.
      SetFocus(list->hwnd);
      list->highlight(state->selected);
      return FALSE;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (ReflectNotification(dlg, message, wParam, lParam, &result)) {
        // The return value of a dialog procedure just says whether the message was handled; the
        // actual result, such as the answer to a measure or draw request, has to be left in
        // DWL_MSGRESULT.
        SetWindowLongPtrW(dlg, DWL_MSGRESULT, result);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      // The bar goes with the dialog; the screen's own shows again.
      if (state && state->bar && IsWindow(state->bar)) DestroyWindow(state->bar);
      if (state) state->bar = nullptr;
      return FALSE;
    case WM_COMMAND:
      // Cancel ends without a choice; the done button chooses the marked row like Return.
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dlg, -1);
      // If no row is marked, userSelect gets -1 and returns early, so the dialog stays open.
      if (LOWORD(wParam) == IDOK && state && state->list->hwnd) state->list->userSelect(state->list->selectionMark());
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Choosing a row ends the dialog, and its index becomes the dialog's result, which openPopup
// evaluates.
void NativeListForPopup::userSelect(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  ChoiceListBase::userSelect(index);
  if (dialog) EndDialog(dialog, index);
}

void NativeChoiceGroup::openPopup() {
  FormWnd& f = nuiForm();
  if (entries.empty() || f.popupDialog || !f.itemManager) return;
  // Copies taken before the dialog runs its own message loop. Afterwards this object may no longer
  // exist, so its handle cannot be read from it until find has confirmed that it is still the same
  // group.
  int32_t self = handle;
  uint32_t screen = f.screenGeneration;
  PopupState state;
  state.title = label;
  state.entries = entries;
  state.selected = selectedIndex >= 0 ? selectedIndex : 0;
  NativeListForPopup list;
  state.list = &list;
  DLGTEMPLATE t{};
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 130;
  t.cy = 98;
  INT_PTR result = DialogBoxIndirectParamW(nullptr, &t, f.hwnd, popupProc, reinterpret_cast<LPARAM>(&state));
  f.popupDialog = nullptr;
  list.dialog = nullptr;
  // The screen may have been cleared while the dialog ran: this group may be gone.
  if (screen != f.screenGeneration || !f.itemManager || f.itemManager->find(self) != this) return;
  // The result is checked against the group's present entries, which may have become fewer while
  // the dialog was open. Cancel gives -1 and changes nothing.
  if (result >= 0 && result < static_cast<INT_PTR>(entries.size())) {
    setSelected(static_cast<int32_t>(result), true);
    NativeUi_postChoiceSelect(handle, static_cast<int32_t>(result), 1);
    nuiSelectNudge();
  }
  // The dialog had the focus, so it is given back to the group, after a cancel too.
  if (hwnd) SetFocus(hwnd);
}
