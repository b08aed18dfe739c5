// The edit control: single and multi-line text with a caret and a selection, number-only,
// password, read-only and upper/lower case styles, a text limit, word-wrapped lines in
// multi-line controls, scrolling that keeps the caret in view, and EN_* notifications.
// Line breaks are stored as one '\n' so that every position counts them once.
#include <algorithm>

#include "controls_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

// Per-window state. Positions are indexes into text between 0 and its size, so code that shortens
// the text must also move the selection.
struct Edit {
  std::u16string text;  // line breaks as '\n'
  // selStart is the fixed end and may lie after selEnd when the user extends backwards, which is
  // why readers sort the two first.
  int selStart = 0, selEnd = 0;  // selEnd is the caret
  // Counts stored characters, a line break being one. Insertions through replaceSelection keep to
  // it; WM_SETTEXT does not apply it.
  int limit = 0x7FFFFFFE;
  WCHAR passwordChar = 0;
  bool modified = false;
  // An index into the lines of layout(), so its meaning shifts with the control's width and font
  // as well as with the text.
  int firstLine = 0;  // multi-line: the top visible line
  int scrollX = 0;    // single-line: pixels scrolled to the left
  bool focused = false;
};

StateTable<Edit>& edits() {
  static StateTable<Edit> t;
  return t;
}

constexpr int kMargin = 2;

// Text with "\r\n", "\r" and "\n" each made one '\n'.
std::u16string normalise(const std::u16string& in) {
  std::u16string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == u'\r') {
      out += u'\n';
      // Skips the second half of a pair, so "a\r\nb" becomes the three characters "a\nb" and not
      // two breaks.
      if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
    } else {
      out += in[i];
    }
  }
  return out;
}

// What the control shows: the text, or one password character per character.
std::u16string shown(HWND hwnd, const Edit& e) {
  // The mask has the same length as the text, so a position means the same in both strings.
  if (e.passwordChar) return std::u16string(e.text.size(), e.passwordChar);
  (void)hwnd;
  return e.text;
}

// A displayed line: [start, end) of the text.
struct Line {
  // At a wrap the end equals the next line's start. At a line break the next start is end + 1,
  // because the break belongs to neither line.
  int start, end;
};

// Measures text with the control's font.
struct Measure {
  // Owns a memory DC for its lifetime and deletes it in the destructor, so pass it by reference: a
  // copy would delete the DC twice. lineHeight is kept at 1 or more because other methods divide
  // by it.
  explicit Measure(HWND hwnd) {
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, controlFont(hwnd));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    lineHeight = std::max<LONG>(1, tm.tmHeight);
  }
  ~Measure() { DeleteDC(dc); }
  // Pixel width of the characters [from, to); the caller keeps both inside the string.
  int width(const std::u16string& s, int from, int to) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.data() + from, to - from, &size);
    return size.cx;
  }
  HDC dc;
  int lineHeight;
};

// The lines of a control: split at breaks, wrapped at the width in multi-line controls
// without horizontal scrolling (after the last blank that fits, else at the character).
std::vector<Line> layout(HWND hwnd, const std::u16string& s, Measure& m) {
  std::vector<Line> lines;
  DWORD style = styleOf(hwnd);
  if (!(style & ES_MULTILINE)) {
    lines.push_back(Line{0, static_cast<int>(s.size())});
    return lines;
  }
  RECT box = clientArea(hwnd);
  // A control narrower than its margins still gets a width of 1, so the wrapping below has a
  // positive limit to compare with.
  int width = std::max<int>(1, box.right - box.left - 2 * kMargin);
  bool wrap = !(style & ES_AUTOHSCROLL);
  int n = static_cast<int>(s.size());
  int start = 0;
  for (;;) {
    int end = start;
    while (end < n && s[end] != u'\n') ++end;
    int a = start;
    // Runs at least once per paragraph, so an empty one still yields a line and the result is
    // never empty; callers index into it without checking.
    do {
      int b = end;
      if (wrap && m.width(s, a, end) > width) {
        // Grows the piece one character at a time while it fits. With "ab cd" and room for four
        // characters, fit stops at 4, the search backwards finds the blank at index 2, and the
        // lines are [0,3) and [3,5).
        int fit = a;
        while (fit < end && m.width(s, a, fit + 1) <= width) ++fit;
        int blank = -1;
        for (int k = fit; k > a; --k) {
          if (s[k - 1] == u' ') {
            blank = k;
            break;
          }
        }
        // Takes at least one character even when none fits; otherwise a would not advance and the
        // loop would not end.
        b = blank > a ? blank : std::max(fit, a + 1);
      }
      lines.push_back(Line{a, b});
      a = b;
    } while (a < end);
    if (end >= n) break;
    start = end + 1;
    // Text ending in a break gets an empty last line for the caret: "a\n" gives [0,1) and [2,2).
    if (start == n) {
      lines.push_back(Line{n, n});
      break;
    }
  }
  return lines;
}

// The line holding a position (a position at a wrap belongs to the next line).
int lineOf(const std::vector<Line>& lines, int pos) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // With wrapped lines [0,3) and [3,5), position 3 goes to the second, as the next start is not
    // greater. With a break, [0,2) and [3,5), position 2 stays at the end of the first.
    if (pos < lines[i].end || (pos == lines[i].end && (i + 1 == lines.size() || lines[i + 1].start > pos))) return static_cast<int>(i);
  }
  return static_cast<int>(lines.size()) - 1;
}

// Visible line count of a multi-line control.
int visibleLines(HWND hwnd, int lineHeight) {
  RECT box = clientArea(hwnd);
  // Counts whole lines: a height of 50 with 15-pixel lines leaves 46 / 15 = 3. A control too low
  // for one line still counts as 1.
  return std::max(1, static_cast<int>((box.bottom - box.top - 2 * kMargin) / lineHeight));
}

// Scrolls so that the caret is visible.
void scrollToCaret(HWND hwnd, Edit& e) {
  Measure m(hwnd);
  std::u16string s = shown(hwnd, e);
  auto lines = layout(hwnd, s, m);
  if (styleOf(hwnd) & ES_MULTILINE) {
    int line = lineOf(lines, e.selEnd);
    int page = visibleLines(hwnd, m.lineHeight);
    if (line < e.firstLine) e.firstLine = line;
    if (line >= e.firstLine + page) e.firstLine = line - page + 1;
    // The text may have become shorter, so the first line is also held within the lines that
    // exist.
    e.firstLine = std::max(0, std::min(e.firstLine, static_cast<int>(lines.size()) - 1));
    return;
  }
  RECT box = clientArea(hwnd);
  int width = std::max<int>(1, box.right - box.left - 2 * kMargin);
  int x = m.width(s, 0, e.selEnd);
  if (x - e.scrollX > width) e.scrollX = x - width;
  // When the caret leaves at the left, a third of the width is kept in front of it so that some
  // preceding text shows. With width 90 and x at 150, scrollX becomes 120.
  if (x < e.scrollX) e.scrollX = std::max(0, x - width / 3);
}

// Fills the whole client area, then draws each visible line, its selected part over it, and the
// caret. The line layout is computed afresh on every paint, so nothing has to be kept in step with
// the text, font or size.
void paint(HWND hwnd, Edit& e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  DWORD style = styleOf(hwnd);
  RECT box = clientArea(hwnd);
  HBRUSH back = GetSysColorBrush((style & ES_READONLY) ? COLOR_BTNFACE : COLOR_WINDOW);
  FillRect(dc, &box, back);
  if (style & WS_BORDER) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
  Measure m(hwnd);
  // The same font as in Measure, so the measured positions of selection and caret match the drawn
  // text.
  SelectObject(dc, controlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  std::u16string s = shown(hwnd, e);
  auto lines = layout(hwnd, s, m);
  int lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
  bool multi = (style & ES_MULTILINE) != 0;
  // Keeps scrolled or overlong text from drawing over the one-pixel border.
  IntersectClipRect(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
  int first = multi ? e.firstLine : 0;
  for (int i = first; i < static_cast<int>(lines.size()); ++i) {
    int y = kMargin + (i - first) * m.lineHeight;
    if (y >= box.bottom) break;
    const Line& l = lines[i];
    int x0 = kMargin - (multi ? 0 : e.scrollX);
    // Set again for each line, because a selection on the line before leaves the highlight text
    // colour in the DC.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    ExtTextOutW(dc, x0, y, 0, nullptr, s.data() + l.start, static_cast<UINT>(l.end - l.start), nullptr);
    // The selection, drawn over in the highlight colours while focused.
    int a = std::max(lo, l.start), b = std::min(hi, l.end);
    // a and b are the selection cut to this line; a is not below b when the line lies outside it.
    if (e.focused && a < b) {
      int xa = x0 + m.width(s, l.start, a), xb = x0 + m.width(s, l.start, b);
      RECT sel{xa, y, xb, y + m.lineHeight};
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      ExtTextOutW(dc, xa, y, 0, nullptr, s.data() + a, static_cast<UINT>(b - a), nullptr);
    }
    // The caret shows only without a selection. Asking lineOf draws it once at a wrap, where the
    // position touches two lines.
    if (e.focused && lo == hi && lineOf(lines, e.selEnd) == i) {
      int xc = x0 + m.width(s, l.start, e.selEnd);
      RECT caret{xc, y, xc + 1, y + m.lineHeight};
      FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  EndPaint(hwnd, &ps);
}

// Replaces the selection with text (already normalised), keeping the limit; false when
// nothing could be inserted because of the limit.
bool replaceSelection(HWND hwnd, Edit& e, std::u16string add, bool notify) {
  int lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
  // The selected characters are about to go, so they count as free room. With a limit of 10, 9
  // characters and 2 selected, room is 3, and an insertion of 5 is cut to 3.
  int room = e.limit - (static_cast<int>(e.text.size()) - (hi - lo));
  bool cut = static_cast<int>(add.size()) > room;
  // Room can be negative, as the text may already be longer than the limit.
  if (cut) add.resize(static_cast<size_t>(std::max(0, room)));
  if (add.empty() && lo == hi) {
    if (cut && notify) notifyCommand(hwnd, EN_MAXTEXT);
    return !cut;
  }
  e.text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), add);
  // The caret must be moved before scrollToCaret, which reads it against the new text.
  e.selStart = e.selEnd = lo + static_cast<int>(add.size());
  e.modified = true;
  scrollToCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  // The parent is told last, so it finds the new text, selection and modified flag when it asks.
  // Nothing here uses e after the first notification.
  if (notify) {
    notifyCommand(hwnd, EN_UPDATE);
    notifyCommand(hwnd, EN_CHANGE);
    if (cut) notifyCommand(hwnd, EN_MAXTEXT);
  }
  return !cut;
}

// Types one character.
void typeChar(HWND hwnd, Edit& e, WCHAR c) {
  DWORD style = styleOf(hwnd);
  if (style & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  // Backspace without a selection selects the character before the caret and then takes the same
  // path as deleting a selection: with the caret at 5 the range becomes [4,5). At the start of the
  // text nothing happens.
  if (c == 8) {
    int lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    if (lo == hi) {
      if (lo == 0) return;
      e.selStart = lo - 1;
      e.selEnd = hi;
    }
    replaceSelection(hwnd, e, u"", true);
    return;
  }
  if (c == u'\r' || c == u'\n') {
    if (!(style & ES_MULTILINE)) return;
    c = u'\n';
  } else if (c < 0x20) {
    // Drops the remaining control characters, Tab and Escape among them. Backspace and Enter are
    // handled earlier, so they also get past the digits-only test that follows.
    return;
  }
  if ((style & ES_NUMBER) && !(c >= u'0' && c <= u'9')) {
    MessageBeep(0);
    return;
  }
  // Only the ASCII letters are converted, where upper and lower case lie 32 apart.
  if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
  if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
  if (!replaceSelection(hwnd, e, std::u16string(1, c), true)) MessageBeep(0);
}

// Moves the caret for a navigation key; shift extends the selection.
bool navigate(HWND hwnd, Edit& e, int key) {
  int n = static_cast<int>(e.text.size());
  int caret = e.selEnd;
  Measure m(hwnd);
  std::u16string s = shown(hwnd, e);
  auto lines = layout(hwnd, s, m);
  int line = lineOf(lines, caret);
  switch (key) {
    case VK_LEFT: caret = std::max(0, caret - 1); break;
    case VK_RIGHT: caret = std::min(n, caret + 1); break;
    case VK_HOME: caret = lines[line].start; break;
    case VK_END: caret = lines[line].end; break;
    case VK_UP:
    case VK_DOWN: {
      int target = line + (key == VK_UP ? -1 : 1);
      if (target < 0 || target >= static_cast<int>(lines.size())) return false;
      // Up and Down keep the pixel distance from the line start, not the character index: the
      // caret goes to the last position whose width does not exceed x. x is measured anew on each
      // key, so crossing a short line pulls the caret left for good.
      int x = m.width(s, lines[line].start, caret);
      int pos = lines[target].start;
      while (pos < lines[target].end && m.width(s, lines[target].start, pos + 1) <= x) ++pos;
      caret = pos;
      break;
    }
    case VK_DELETE: {
      if (styleOf(hwnd) & ES_READONLY) return true;
      // With no selection, the character after the caret is selected and then removed.
      // replaceSelection scrolls, repaints and notifies itself, so this case returns before the
      // common end below.
      if (e.selStart == e.selEnd) {
        if (caret >= n) return true;
        e.selEnd = caret + 1;
      }
      replaceSelection(hwnd, e, u"", true);
      return true;
    }
    default: return false;
  }
  bool shift = GetKeyState(VK_SHIFT) < 0;
  e.selEnd = caret;
  // With shift held selStart stays where it is, and the selection runs from there to the new
  // caret.
  if (!shift) e.selStart = caret;
  scrollToCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// Text with line breaks as "\r\n".
std::u16string outward(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c == u'\n') out += u"\r\n";
    else out += c;
  }
  return out;
}

// The text position under a client point.
int positionAt(HWND hwnd, Edit& e, int x, int y) {
  Measure m(hwnd);
  std::u16string s = shown(hwnd, e);
  auto lines = layout(hwnd, s, m);
  bool multi = (styleOf(hwnd) & ES_MULTILINE) != 0;
  // A point above or below the lines is pulled to the first or last line, so the index below is
  // valid.
  int line = multi ? std::max(0, std::min(static_cast<int>(lines.size()) - 1, e.firstLine + (y - kMargin) / m.lineHeight)) : 0;
  int rel = x - kMargin + (multi ? 0 : e.scrollX);
  int pos = lines[line].start;
  while (pos < lines[line].end && (m.width(s, lines[line].start, pos) + m.width(s, lines[line].start, pos + 1)) / 2 < rel) ++pos;
  // The loop passed each character whose middle lies left of the point. With characters 10 pixels
  // wide, rel 14 gives position 1 and rel 16 gives position 2.
  return pos;
}

}  // namespace

// The state exists from WM_CREATE to WM_NCDESTROY; a message outside that span goes to the default
// procedure. Text and selection live here and not in the window title, so the text messages must
// be answered here too.
LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Edit* e = edits().get(hwnd);
  if (message == WM_CREATE) {
    controlCreated(hwnd, lParam);
    e = edits().create(hwnd);
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (static_cast<DWORD>(cs->style) & ES_PASSWORD) e->passwordChar = u'*';
    e->text = normalise(cs->lpszName ? std::u16string(cs->lpszName) : std::u16string());
    return 0;
  }
  if (!e) return DefGuiProcW(hwnd, message, wParam, lParam);
  switch (message) {
    // e is gone after the drop, so only the window handle is used from there.
    case WM_NCDESTROY:
      edits().drop(hwnd);
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
      paint(hwnd, *e);
      return 0;
    // paint fills the whole area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return 0x0001 | 0x0080;  // arrows and characters
    case WM_SETFOCUS:
      // Selection and caret are drawn only while focused, hence the repaint on both focus
      // messages.
      e->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      notifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      notifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      typeChar(hwnd, *e, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN:
      navigate(hwnd, *e, static_cast<int>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      int pos = positionAt(hwnd, *e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      e->selStart = e->selEnd = pos;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_SETTEXT: {
      std::u16string t = normalise(lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string());
      if (!(styleOf(hwnd) & ES_MULTILINE)) t.erase(std::remove(t.begin(), t.end(), u'\n'), t.end());
      e->text = t;
      // Old positions could lie beyond the end of the new text. Unlike an edit through
      // replaceSelection, this sends no EN_CHANGE and clears the modified flag.
      e->selStart = e->selEnd = 0;
      e->firstLine = 0;
      e->scrollX = 0;
      e->modified = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT: {
      // A size of 0 must stop here, as wParam - 1 would wrap around to a huge count.
      if (!lParam || wParam == 0) return 0;
      std::u16string out = outward(e->text);
      // One place is kept for the terminator: "a\nb" goes out as four characters, and a buffer of
      // 3 receives two of them plus the null.
      size_t n = std::min(out.size(), static_cast<size_t>(wParam - 1));
      auto* buf = reinterpret_cast<WCHAR*>(lParam);
      std::copy(out.begin(), out.begin() + static_cast<ptrdiff_t>(n), buf);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    // Each break counts as two here but as one in the positions of the EM_ messages.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(outward(e->text).size());
    case EM_GETSEL: {
      DWORD lo = static_cast<DWORD>(std::min(e->selStart, e->selEnd)), hi = static_cast<DWORD>(std::max(e->selStart, e->selEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = lo;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = hi;
      // The packed result holds 16 bits per end, so larger positions show as 0xFFFF; the pointers
      // receive the full values.
      return MAKELPARAM(static_cast<int>(std::min<DWORD>(lo, 0xFFFF)), static_cast<int>(std::min<DWORD>(hi, 0xFFFF)));
    }
    case EM_SETSEL: {
      int n = static_cast<int>(e->text.size());
      int a = static_cast<int>(static_cast<intptr_t>(wParam)), b = static_cast<int>(lParam);
      if (a == -1) {
        e->selStart = e->selEnd;
      } else {
        // A negative or too large end means the end of the text, so (0, -1) selects everything. A
        // start of -1 instead drops the selection and leaves the caret in place.
        if (b < 0 || b > n) b = n;
        e->selStart = std::max(0, std::min(a, n));
        e->selEnd = b;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      // Read-only refuses the user's typing, not the program's replacement (a viewer fills
      // its read-only control this way).
      std::u16string t = normalise(lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string());
      replaceSelection(hwnd, *e, t, true);
      return 0;
    }
    case EM_SCROLLCARET:
      scrollToCaret(hwnd, *e);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case EM_LIMITTEXT:
      // Text already longer than the new limit is not shortened; the limit acts on later
      // insertions.
      e->limit = wParam == 0 || wParam > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(wParam);
      return 0;
    case EM_GETLIMITTEXT: return e->limit;
    case EM_SETPASSWORDCHAR: {
      e->passwordChar = static_cast<WCHAR>(wParam);
      DWORD style = styleOf(hwnd);
      // The style bit follows the character, but drawing looks at passwordChar alone.
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return e->passwordChar;
    case EM_SETREADONLY: {
      DWORD style = styleOf(hwnd);
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY: return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE: {
      Measure m(hwnd);
      // These are displayed lines, so a wrapped paragraph counts more than once and the answers
      // change with the width.
      auto lines = layout(hwnd, shown(hwnd, *e), m);
      if (message == EM_GETLINECOUNT) return static_cast<LRESULT>(lines.size());
      if (message == EM_GETFIRSTVISIBLELINE) return e->firstLine;
      // A negative position asks for the line where the selection starts.
      int pos = static_cast<intptr_t>(wParam) < 0 ? std::min(e->selStart, e->selEnd) : static_cast<int>(wParam);
      return lineOf(lines, pos);
    }
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace detail
}  // namespace gui
}  // namespace wce
