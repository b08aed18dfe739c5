// The simpler controls: static text (word-wrapped, aligned, STN_CLICKED with SS_NOTIFY),
// the progress bar (16- and 32-bit ranges, position, step) and the date and time picker
// (picture formats, fields chosen and changed with the arrow keys or a tap, validity of the
// time set, DTN_DATETIMECHANGE).
#include <algorithm>

#include "controls_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

// --- static ---

LRESULT paintStatic(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return 0;
  RECT box = clientArea(hwnd);
  HWND parent = GetParent(hwnd);
  // Default colours go in before the parent is asked, so whatever its WM_CTLCOLORSTATIC handler
  // sets on this DC wins. The brush it returns paints the background; with no parent or a null
  // answer the window colour is used.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  HBRUSH back = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(hwnd)))
                       : nullptr;
  FillRect(dc, &box, back ? back : GetSysColorBrush(COLOR_WINDOW));
  DWORD style = styleOf(hwnd);
  if (style & WS_BORDER) {
    // With the null brush, Rectangle draws only the outline and leaves the background just filled.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
  SelectObject(dc, controlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  // One extra unit leaves room for the terminator; n below is the copied length, so the terminator
  // is not drawn.
  std::u16string text(static_cast<size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, 0);
  int n = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  // The no-wrap style is matched on four bits, the alignment on the low two, so a no-wrap control
  // matches neither centre nor right and stays left-aligned.
  UINT format = (style & 0xF) == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK;
  if ((style & 0x3) == SS_CENTER) format |= DT_CENTER;
  if ((style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  DrawTextW(dc, text.data(), n, &box, format);
  EndPaint(hwnd, &ps);
  return 0;
}

// --- progress bar ---

struct Progress {
  // After each message lo <= pos <= hi holds: setPos clamps, and the range messages swap reversed
  // ends and clamp again.
  int lo = 0, hi = 100, pos = 0, step = 10;
};

// State per window, built on first use; WM_CREATE adds an entry and WM_NCDESTROY drops it.
StateTable<Progress>& progresses() {
  static StateTable<Progress> t;
  return t;
}

void paintProgress(HWND hwnd, const Progress& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT box = clientArea(hwnd);
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  // An empty range draws no bar, which also keeps the division below from dividing by zero.
  int range = p.hi - p.lo;
  if (range > 0) {
    int inner = box.right - box.left - 2;
    // The product is taken in 64 bits because width times position can overflow an int with 32-bit
    // ranges. With 98 inner pixels, range 0 to 100 and position 50, 49 pixels are filled.
    int filled = static_cast<int>(static_cast<int64_t>(inner) * (p.pos - p.lo) / range);
    RECT bar{box.left + 1, box.top + 1, box.left + 1 + filled, box.bottom - 1};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  EndPaint(hwnd, &ps);
}

// Sets the position inside the range; the previous one.
int setPos(HWND hwnd, Progress& p, int pos) {
  int old = p.pos;
  p.pos = std::max(p.lo, std::min(p.hi, pos));
  // The clamped value is compared, so pushing past an end already reached causes no repaint.
  if (p.pos != old) InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

// --- date and time picker ---

struct Picker {
  // SYSTEMTIME puts the day of the week before the day: this is Saturday (6), 1 January 2000,
  // midnight.
  SYSTEMTIME time{2000, 1, 6, 1, 0, 0, 0, 0};
  // When set, time keeps its last value, so an arrow key steps on from there and makes it valid
  // again.
  bool none = false;
  std::u16string format;  // empty: the style's format
  // Counts within the result of fieldsOf, not within all pieces.
  int field = 0;          // index among the editable fields
};

StateTable<Picker>& pickers() {
  static StateTable<Picker> t;
  return t;
}

// One piece of a picture format: a field (its letter and width) or literal text.
struct Piece {
  char16_t letter;  // 0 for literal text
  int count;
  std::u16string literal;
};

// Scans left to right: a run of one field letter becomes one piece, anything else literal text.
// "d/M/yyyy" gives five pieces: d, a slash, M, a slash, and y with count 4.
std::vector<Piece> parseFormat(const std::u16string& f) {
  std::vector<Piece> out;
  auto literal = [&out](const std::u16string& text) {
    Piece p{0, 0, u""};
    p.literal = text;
    out.push_back(p);
  };
  for (size_t i = 0; i < f.size();) {
    char16_t c = f[i];
    if (c == u'\'') {
      // Quoted text; two quotes stand for one, inside or outside.
      if (i + 1 < f.size() && f[i + 1] == u'\'') {
        literal(u"'");
        i += 2;
        continue;
      }
      std::u16string lit;
      size_t j = i + 1;
      for (; j < f.size(); ++j) {
        if (f[j] == u'\'') {
          if (j + 1 < f.size() && f[j + 1] == u'\'') {
            lit.push_back(u'\'');
            ++j;
            continue;
          }
          break;
        }
        lit.push_back(f[j]);
      }
      literal(lit);
      // If the closing quote is absent, j stops at the end of the format, so the rest is literal
      // and the outer loop ends.
      i = j + 1;
      continue;
    }
    if (c == u'd' || c == u'M' || c == u'y' || c == u'H' || c == u'h' || c == u'm' || c == u's' || c == u't') {
      size_t j = i;
      while (j < f.size() && f[j] == c) ++j;
      out.push_back(Piece{c, static_cast<int>(j - i), u""});
      i = j;
      continue;
    }
    std::u16string one;
    one.push_back(c);
    literal(one);
    ++i;
  }
  return out;
}

// Pads with zeros on the left but never cuts: 5 at width 2 gives "05", 2000 at width 1 stays
// "2000".
std::u16string number(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s = "0" + s;
  return std::u16string(s.begin(), s.end());
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::u16string pieceText(const Piece& p, const SYSTEMTIME& t) {
  if (!p.letter) return p.literal;
  switch (p.letter) {
    case u'd': return number(t.wDay, p.count >= 2 ? 2 : 1);
    case u'M':
      if (p.count >= 3) {
        // Month 1 gives index 0 and month 12 gives 11; the modulo keeps even month 0 inside the
        // table.
        std::string m = kMonths[(t.wMonth + 11) % 12];
        return std::u16string(m.begin(), m.end());
      }
      return number(t.wMonth, p.count);
    // Three or more letters give the full year, one or two its last two digits: 2005 becomes "05".
    case u'y': return p.count >= 3 ? number(t.wYear, 4) : number(t.wYear % 100, 2);
    case u'H': return number(t.wHour, p.count >= 2 ? 2 : 1);
    // Midnight and noon both show as 12, and 13 shows as 1.
    case u'h': return number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, p.count >= 2 ? 2 : 1);
    case u'm': return number(t.wMinute, p.count >= 2 ? 2 : 1);
    case u's': return number(t.wSecond, p.count >= 2 ? 2 : 1);
    case u't': return t.wHour < 12 ? (p.count >= 2 ? u"AM" : u"A") : (p.count >= 2 ? u"PM" : u"P");
    default: return u"";
  }
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[(m + 11) % 12];
}

std::u16string pickerFormat(HWND hwnd, const Picker& p) {
  if (!p.format.empty()) return p.format;
  DWORD style = styleOf(hwnd);
  // In the Windows headers DTS_TIMEFORMAT has several bits, one shared with DTS_UPDOWN, so the
  // whole value is compared; a plain bit test would take an up-down date picker for a time picker.
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"H:mm:ss";
  if (style & DTS_LONGDATEFORMAT) return u"d MMM yyyy";
  return u"d/M/yyyy";
}

// Indexes of the editable pieces.
std::vector<int> fieldsOf(const std::vector<Piece>& pieces) {
  std::vector<int> out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].letter) out.push_back(static_cast<int>(i));
  }
  return out;
}

// Changes one field of the time by delta, wrapping inside its range.
void stepField(SYSTEMTIME& t, char16_t letter, int delta) {
  // The remainder of a negative number is negative in C++, so the range is added and the remainder
  // taken again. January minus one: -1 % 12 + 12 is 11, plus the low end 1 gives 12. Nothing
  // carries into the next field.
  auto wrap = [](int v, int lo, int hi) { return lo + ((v - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1); };
  switch (letter) {
    case u'd': t.wDay = static_cast<WORD>(wrap(t.wDay + delta, 1, daysIn(t.wYear, t.wMonth))); break;
    case u'M': t.wMonth = static_cast<WORD>(wrap(t.wMonth + delta, 1, 12)); break;
    // The year stops at its limits instead of wrapping.
    case u'y': t.wYear = static_cast<WORD>(std::max(1601, std::min(9999, t.wYear + delta))); break;
    case u'H':
    // Both hour letters step through 24 hours, so going up from 11 AM gives 12 PM.
    case u'h': t.wHour = static_cast<WORD>(wrap(t.wHour + delta, 0, 23)); break;
    // Half a day is added for either direction, since both lead to the other half: 15 becomes 3.
    case u't': t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
    case u'm': t.wMinute = static_cast<WORD>(wrap(t.wMinute + delta, 0, 59)); break;
    case u's': t.wSecond = static_cast<WORD>(wrap(t.wSecond + delta, 0, 59)); break;
    default: break;
  }
  // A new month or year may lack the current day: 31 January stepped to February becomes 28 or 29.
  // This must come before normaliseSystemTime, which rejects an impossible date and would leave
  // the weekday stale.
  t.wDay = static_cast<WORD>(std::min<int>(t.wDay, daysIn(t.wYear, t.wMonth)));
  normaliseSystemTime(&t);
}

// Reached only from the up and down keys; DTM_SETSYSTEMTIME and taps do not notify the parent.
void notifyChange(HWND hwnd, const Picker& p) {
  NMDATETIMECHANGE nm{};
  nm.dwFlags = p.none ? GDT_NONE : GDT_VALID;
  nm.st = p.time;
  notifyParent(hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
}

void paintPicker(HWND hwnd, const Picker& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT box = clientArea(hwnd);
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, controlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  auto pieces = parseFormat(pickerFormat(hwnd, p));
  auto fields = fieldsOf(pieces);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // fieldAt repeats this layout to find a tapped field, so the left margin, font and piece widths
  // must change in both places.
  int x = 3, y = (box.bottom - box.top - tm.tmHeight) / 2;
  bool focused = GetFocus() == hwnd;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::u16string s = pieceText(pieces[i], p.time);
    SIZE size{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
    // The modulo keeps the index valid if the format now yields fewer fields, for instance after a
    // style change.
    bool selected = focused && !fields.empty() && fields[static_cast<size_t>(p.field) % fields.size()] == static_cast<int>(i);
    if (selected) {
      RECT r{x, y, x + size.cx, y + tm.tmHeight};
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOutW(dc, x, y, s.data(), static_cast<int>(s.size()));
    x += size.cx;
  }
  EndPaint(hwnd, &ps);
}

// The field under a client x position, or -1.
int fieldAt(HWND hwnd, const Picker& p, int px) {
  auto pieces = parseFormat(pickerFormat(hwnd, p));
  auto fields = fieldsOf(pieces);
  // Taps arrive outside painting, so a memory DC with the control's font serves just for
  // measuring.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, controlFont(hwnd));
  int x = 3, found = -1;
  for (size_t i = 0; i < pieces.size() && found < 0; ++i) {
    std::u16string s = pieceText(pieces[i], p.time);
    SIZE size{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
    if (px >= x && px < x + size.cx) {
      // Literal text is not in fields, so a tap on a separator leaves the result at -1.
      auto it = std::find(fields.begin(), fields.end(), static_cast<int>(i));
      if (it != fields.end()) found = static_cast<int>(it - fields.begin());
    }
    x += size.cx;
  }
  DeleteDC(dc);
  return found;
}

}  // namespace

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      controlCreated(hwnd, lParam);
      return 0;
    case WM_PAINT: return paintStatic(hwnd);
    // Painting fills the whole client area itself, so reporting the erase as done avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONUP:
      if (styleOf(hwnd) & SS_NOTIFY) notifyCommand(hwnd, STN_CLICKED);
      return 0;
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    controlCreated(hwnd, lParam);
    progresses().create(hwnd);
    return 0;
  }
  // Messages that arrive before WM_CREATE or after the state is dropped find no entry and get
  // default handling.
  Progress* p = progresses().get(hwnd);
  if (!p) return DefGuiProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      progresses().drop(hwnd);
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
      paintProgress(hwnd, *p);
      return 0;
    case WM_ERASEBKGND: return 1;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // Taken before the ends change; each end is packed into 16 bits of the result.
      LRESULT old = MAKELPARAM(p->lo, p->hi);
      if (message == PBM_SETRANGE) {
        // The 16-bit message carries both ends as unsigned words in lParam, while the 32-bit one
        // uses wParam for the low end and lParam for the high end.
        p->lo = LOWORD(static_cast<uintptr_t>(lParam));
        p->hi = HIWORD(static_cast<uintptr_t>(lParam));
      } else {
        p->lo = static_cast<int>(static_cast<intptr_t>(wParam));
        p->hi = static_cast<int>(lParam);
      }
      // The clamp on the next line and the bar width rely on lo not exceeding hi.
      if (p->hi < p->lo) std::swap(p->lo, p->hi);
      p->pos = std::max(p->lo, std::min(p->hi, p->pos));
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_SETPOS: return setPos(hwnd, *p, static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_DELTAPOS: return setPos(hwnd, *p, p->pos + static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_SETSTEP: {
      int old = p->step;
      p->step = static_cast<int>(static_cast<intptr_t>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning.
      int next = p->pos + p->step;
      // The first position past hi maps to lo: with range 0 to 100, position 95 and step 10, 105
      // becomes 4. setPos still clamps the result if the step exceeds the range or is negative.
      if (next > p->hi) next = p->lo + (next - p->hi - 1);
      return setPos(hwnd, *p, next);
    }
    case PBM_GETRANGE: return wParam ? p->lo : p->hi;
    case PBM_GETPOS: return p->pos;
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT dateTimeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    controlCreated(hwnd, lParam);
    Picker* p = pickers().create(hwnd);
    // Called for its side effect of filling in the weekday.
    normaliseSystemTime(&p->time);
    return 0;
  }
  Picker* p = pickers().get(hwnd);
  if (!p) return DefGuiProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      pickers().drop(hwnd);
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
      paintPicker(hwnd, *p);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return 0x0001;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The highlight is drawn only with the focus, so gaining or losing it needs a repaint.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN: {
      auto pieces = parseFormat(pickerFormat(hwnd, *p));
      auto fields = fieldsOf(pieces);
      // A format of literal text alone has nothing to edit, and n must not be zero in the modulos
      // below.
      if (fields.empty()) return 0;
      int n = static_cast<int>(fields.size());
      switch (wParam) {
        // Adding n - 1 steps back without going negative: from field 0 of 3 it gives 2.
        case VK_LEFT: p->field = (p->field + n - 1) % n; break;
        case VK_RIGHT: p->field = (p->field + 1) % n; break;
        case VK_UP:
        case VK_DOWN:
          stepField(p->time, pieces[static_cast<size_t>(fields[static_cast<size_t>(p->field % n)])].letter, wParam == VK_UP ? 1 : -1);
          p->none = false;
          InvalidateRect(hwnd, nullptr, FALSE);
          // Sent last, once the state is complete, because the parent's handler may run any code,
          // even destroy this window; p is not touched afterwards.
          notifyChange(hwnd, *p);
          return 0;
        default: return 0;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus sends messages at once, and a handler may have destroyed the window, so the state
      // is looked up again before p is used.
      if (!pickers().get(hwnd)) return 0;
      int f = fieldAt(hwnd, *p, GET_X_LPARAM(lParam));
      if (f >= 0) p->field = f;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case DTM_SETSYSTEMTIME: {
      if (wParam == GDT_NONE) {
        // The "no time" state is accepted only by pickers created with DTS_SHOWNONE.
        if (!(styleOf(hwnd) & DTS_SHOWNONE)) return FALSE;
        p->none = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
      }
      if (wParam != GDT_VALID || !lParam) return FALSE;
      // Checked on a copy, so a rejected time leaves the picker as it was. The weekday is
      // recomputed, whatever the caller passed.
      SYSTEMTIME t = *reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!normaliseSystemTime(&t)) return FALSE;
      p->time = t;
      p->none = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case DTM_GETSYSTEMTIME:
      if (!lParam) return GDT_ERROR;
      // The caller's buffer is left unwritten in this case.
      if (p->none) return GDT_NONE;
      *reinterpret_cast<SYSTEMTIME*>(lParam) = p->time;
      return GDT_VALID;
    case DTM_SETFORMATW:
      // A null or empty format goes back to the one implied by the style.
      p->format = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      p->field = 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
      std::u16string s;
      // The text is built from the same pieces that are painted, not from a stored window text.
      for (const Piece& piece : parseFormat(pickerFormat(hwnd, *p))) s += pieceText(piece, p->time);
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(s.size());
      if (!lParam || wParam == 0) return 0;
      // wParam counts the terminator, and zero was turned away above, so the subtraction cannot
      // wrap. For "1/1/2000" and a buffer of 5, "1/1/" and the terminator are written.
      size_t n = std::min(s.size(), static_cast<size_t>(wParam - 1));
      auto* buf = reinterpret_cast<WCHAR*>(lParam);
      std::copy(s.begin(), s.begin() + static_cast<ptrdiff_t>(n), buf);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace detail

// Shares the picker's parser, so quoting and letter counts behave the same here; the time is not
// validated.
std::u16string formatDateTime(const std::u16string& format, const SYSTEMTIME& time) {
  std::u16string s;
  for (const detail::Piece& piece : detail::parseFormat(format)) s += detail::pieceText(piece, time);
  return s;
}

// Returns false and changes nothing for null or an out-of-range member; otherwise only the weekday
// is rewritten. The month is checked before daysIn is asked for its length.
bool normaliseSystemTime(SYSTEMTIME* t) {
  if (!t || t->wYear < 1601 || t->wYear > 30827 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 ||
      t->wDay > detail::daysIn(t->wYear, t->wMonth) || t->wHour > 23 || t->wMinute > 59 || t->wSecond > 59 ||
      t->wMilliseconds > 999) {
    return false;
  }
  // Day of the week by Zeller's congruence (0 = Sunday).
  int y = t->wYear, m = t->wMonth;
  // The congruence counts January and February as months 13 and 14 of the previous year.
  if (m < 3) {
    m += 12;
    --y;
  }
  int k = y % 100, j = y / 100;
  // Adding 5 * j equals subtracting 2 * j modulo 7 but keeps the sum positive. 1 January 2000
  // becomes month 13 of 1999: 1 + 36 + 99 + 24 + 4 + 95 = 259, remainder 0.
  int h = (t->wDay + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
  // The congruence counts from Saturday as 0, so the result is shifted to Sunday as 0; remainder 0
  // becomes 6, Saturday.
  t->wDayOfWeek = static_cast<WORD>((h + 6) % 7);
  return true;
}

}  // namespace gui
}  // namespace wce
