// The single-value items of a Form: spacer, string item (also labels and the Alert's text),
// image item (also the Alert's image), date field and gauge.
#include <algorithm>
#include <cstdio>

#include "items.h"
#include "nativeui_events.h"
#include "wce/commctrl.h"

namespace {

// The window's frame: what its window rectangle adds to its client area.
SIZE frameOf(HWND hwnd) {
  RECT w{}, c{};
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  return SIZE{(w.right - w.left) - (c.right - c.left), (w.bottom - w.top) - (c.bottom - c.top)};
}

// Sizes a window by its client area. The frame is measured on the window itself: if it adds 2
// pixels each way, a client area of 100 by 20 needs a window of 102 by 22.
void resizeClient(HWND hwnd, int32_t width, int32_t height) {
  SIZE f = frameOf(hwnd);
  SetWindowPos(hwnd, nullptr, 0, 0, width + f.cx, height + f.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The negative height asks for characters 12 pixels high and not for a 12-pixel line cell. Each
// call creates a new font; the callers in this document keep theirs in static variables, so it is
// created once.
HFONT derivedFont(bool bold, bool underline) {
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  return CreateFontIndirectW(&lf);
}

// Draws the push button and shrinks the rectangle to its inside. The 3 pixels per side are the 6
// that setText and setImage add to a button's size, so the two must change together.
void paintButtonFrame(HDC dc, RECT* r) {
  DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH);
  r->left += 3;
  r->top += 3;
  r->right -= 3;
  r->bottom -= 3;
}

}  // namespace

// --- spacer ---

bool NativeSpacer::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  // A spacer has nothing but background to paint, and other messages are left to the normal
  // handling.
  if (m != WM_PAINT) return false;
  HDC dc = GetDC(hwnd);
  RECT c{};
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
  ReleaseDC(hwnd, dc);
  ValidateRect(hwnd, nullptr);
  *r = 0;
  return true;
}

// --- string item ---

HFONT NativeStringItem::font() const {
  // The three fonts are shared by the string items and created at the first call. Labels and
  // hyperlinks keep their own look even when the window was given a font.
  static HFONT plain = derivedFont(false, false), bold = derivedFont(true, false), link = derivedFont(false, true);
  if (appearance == kAppearanceLabel) return bold;
  if (appearance == kAppearanceHyperlink) return link;
  HFONT given = wce::gui::windowFont(hwnd);
  return given ? given : plain;
}

void NativeStringItem::setText(const std::u16string& t) {
  text = t;
  HDC dc = GetDC(hwnd);
  // The measuring below works with the font selected in this context, so it has to be the one
  // WM_PAINT draws with.
  HGDIOBJ old = SelectObject(dc, font());
  auto width = [dc](const char16_t* s, int32_t n) {
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(s), n, &size);
    return static_cast<int32_t>(size.cx);
  };
  // DT_CALCRECT measures without drawing. DrawTextW widens the rectangle when a single word does
  // not fit, so a result above available shows that wrapping at blanks was not enough.
  auto wrapped = [dc, this](const std::u16string& s) {
    RECT r{0, 0, std::max<int32_t>(available, 1), 0};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(s.c_str()), static_cast<int>(s.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return static_cast<int32_t>(r.right - r.left);
  };
  display = nuiForceLineBreaks(text, available, width, wrapped);
  RECT r{0, 0, std::max<int32_t>(available, 1), 0};
  if (!display.empty()) {
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(display.c_str()), static_cast<int>(display.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // Room for the button frame: text measuring 50 by 14 gives a button of 56 by 20.
  int32_t extra = appearance == kAppearanceButton ? 6 : 0;
  // An empty text keeps a tiny client area of 2 by 2, so its size does not depend on an empty
  // measurement.
  if (display.empty()) resizeClient(hwnd, 2, 2);
  else resizeClient(hwnd, r.right - r.left + extra, r.bottom - r.top + extra);
  InvalidateRect(hwnd, nullptr, TRUE);
}

bool NativeStringItem::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  switch (m) {
    case WM_PAINT: {
      HDC dc = GetDC(hwnd);
      RECT c{};
      GetClientRect(hwnd, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
      RECT t = c;
      if (appearance == kAppearanceButton) paintButtonFrame(dc, &t);
      HGDIOBJ old = SelectObject(dc, font());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, appearance == kAppearanceHyperlink ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
      // Width and flags match the measurement in setText; otherwise lines could break at other
      // places than the window was sized for.
      DrawTextW(dc, reinterpret_cast<LPCWSTR>(display.c_str()), static_cast<int>(display.size()), &t,
                DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, old);
      nuiFocusFrame(hwnd, dc, focused);
      ReleaseDC(hwnd, dc);
      ValidateRect(hwnd, nullptr);
      *r = 0;
      return true;
    }
    case WM_SETFONT:
      *r = base(m, w, l);
      // Line breaks and window size depend on the font, so the text is laid out again once the
      // control has taken the new one.
      setText(text);
      return true;
    case WM_LBUTTONDOWN:
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      *r = 0;
      return true;
    default:
      // Items outside a Form skip the Form's key and focus handling and leave the message to the
      // control.
      return formItem && nuiFormItemMessage(this, m, w, l, r);
  }
}

// --- image item ---

void NativeImageItem::setImage(NuiSurfaceRef surface) {
  // The window follows the image's size. Without an image it shrinks to nothing, or to the bare 6
  // pixels of the frame for a button.
  image = std::move(surface);
  int32_t extra = appearance == kAppearanceButton ? 6 : 0;
  resizeClient(hwnd, (image ? image->width : 0) + extra, (image ? image->height : 0) + extra);
  InvalidateRect(hwnd, nullptr, TRUE);
}

bool NativeImageItem::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  if (m == WM_PAINT) {
    HDC dc = GetDC(hwnd);
    RECT c{};
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
    if (appearance == kAppearanceButton) paintButtonFrame(dc, &c);
    // For a button c has already been shrunk to the inside of the frame, so the image starts
    // there.
    if (image) nuiDrawSurface(dc, *image, c.left, c.top, 0, 0, image->width, image->height);
    nuiFocusFrame(hwnd, dc, focused);
    ReleaseDC(hwnd, dc);
    ValidateRect(hwnd, nullptr);
    *r = 0;
    return true;
  }
  if (m == WM_LBUTTONDOWN) {
    SetFocus(hwnd);
    *r = 0;
    return true;
  }
  return nuiFormItemMessage(this, m, w, l, r);
}

// --- date field ---

void NativeDateField::applyFormat() {
  const char16_t* format = nullptr;
  // Without a date the picker still holds some time, so a pattern of question marks hides it in
  // each mode. With a date the parts in quotes are literal: 5 March 2024 shows as 5-3-2024. An
  // unknown mode leaves the format as it was.
  if (!dateSet) {
    format = u"?'-'?'-'?";
  } else if (mode == kDateModeDate) {
    format = u"d'-'M'-'yyyy";
  } else if (mode == kDateModeTime) {
    format = u"H':'mm':'ss";
  } else if (mode == kDateModeDateTime) {
    format = u"d'-'M'-'yyyy' 'H':'mm':'ss";
  }
  if (format) SendMessageW(hwnd, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format));
}

void NativeDateField::setMode(int32_t m) {
  if (m == mode) return;
  mode = m;
  applyFormat();
}

void NativeDateField::setDate(int64_t ms) {
  SYSTEMTIME st{};
  nuiMillisToSystemTime(ms, &st);
  SendMessageW(hwnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  // The format changes just with the first date, when the question marks have to give way.
  if (!dateSet) {
    dateSet = true;
    applyFormat();
  }
}

int64_t NativeDateField::millis() const {
  SYSTEMTIME st{};
  if (SendMessageW(hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return 0;
  return nuiSystemTimeToMillis(st);
}

int32_t NativeDateField::commitValue() {
  // Without a date there is nothing to report: the picker's placeholder time is no value.
  if (!dateSet) return 1;
  int64_t ms = millis();
  // The event carries 32-bit numbers, so the time is sent as its high and low half. The shift is
  // done on the unsigned value; -1 gives -1 for both halves, and the receiver can join them
  // without loss.
  NativeUi_postDateChanged(handle, static_cast<int32_t>(static_cast<uint64_t>(ms) >> 32), static_cast<int32_t>(ms));
  nuiSelectNudge();
  return 1;
}

bool NativeDateField::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  // The first Return opens the field for editing and is used up here; a second one ends editing
  // and passes on to be committed. While editing, Up and Down belong to the picker, otherwise to
  // the Form.
  if (m == WM_CHAR && w == VK_RETURN && !editing) {
    editing = true;
    if (!dateSet) {
      // A field without a value starts from the present (in UTC: the picker counts so).
      SYSTEMTIME now{};
      GetSystemTime(&now);
      // Seconds are cleared so that the field starts on a full minute.
      now.wSecond = 0;
      now.wMilliseconds = 0;
      SendMessageW(hwnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now));
      dateSet = true;
      applyFormat();
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    *r = 0;
    return true;
  }
  if (m == WM_CHAR && w == VK_RETURN) editing = false;  // then committed as any item's Return
  if (m == WM_KILLFOCUS) editing = false;
  if (editing && m == WM_KEYDOWN && (w == VK_UP || w == VK_DOWN)) return false;  // the picker steps
  if (m == OCM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == static_cast<UINT>(DTN_DATETIMECHANGE)) {
    // A change made directly in the picker also gives an empty field its date, so the question
    // marks go and commitValue starts to report it.
    if (!dateSet) {
      dateSet = true;
      applyFormat();
    }
    *r = 0;
    return true;
  }
  return nuiFormItemMessage(this, m, w, l, r);
}

// --- gauge ---

void NativeGauge::resize() {
  ItemManager* items = nuiForm().itemManager.get();
  // A determinate bar takes two thirds of the Form's width, 160 pixels out of 240; the same 240 is
  // assumed while there is no item manager.
  int32_t clientWidth = items ? items->client().right : 240;
  if (maximum == kGaugeIndefinite) {
    SetWindowPos(hwnd, nullptr, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(hwnd, nullptr, 0, 0, clientWidth * 2 / 3, 16, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  showPosition();
}

void NativeGauge::showPosition() {
  if (maximum == kGaugeIndefinite) {
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  int32_t range = 0, position = 0;
  // PBM_SETRANGE packs both ends into 16 bits each, so the bar gets the range and position worked
  // out here and not maximum and value themselves.
  nuiGaugeBarRange(maximum, value, &range, &position);
  SendMessageW(hwnd, PBM_SETRANGE, 0, MAKELPARAM(0, range));
  SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void NativeGauge::setMaximum(int32_t m) {
  if (m < kGaugeIndefinite) m = 0;
  if (m == maximum) return;
  maximum = m;
  // A lower maximum pulls the value down with it: value 8 becomes 5 when the maximum drops to 5.
  // An indefinite gauge has no such bound, as its value is a state.
  if (maximum != kGaugeIndefinite) value = std::clamp(value, 0, std::max(maximum, 0));
  resize();
}

void NativeGauge::setValue(int32_t v) {
  // The value has two meanings: a position from 0 to maximum, or, for an indefinite gauge, one of
  // the four states 0 to 3.
  if (maximum != kGaugeIndefinite) {
    value = std::clamp(v, 0, std::max(maximum, 0));
    showPosition();
    return;
  }
  v = std::clamp(v, 0, 3);
  if (v == value) {
    // Setting the updating state again is how the program advances the picture by one step;
    // repeating another state changes nothing.
    if (v == kIncrementalUpdating) {
      step = (step + 1) % 8;
      InvalidateRect(hwnd, nullptr, TRUE);
    }
    return;
  }
  int32_t old = value;
  value = v;
  step = 0;
  // The running state alone is driven by the timer. It is stopped when that state is left,
  // otherwise the picture would go on moving.
  if (v == kContinuousRunning) SetTimer(hwnd, kTimer, 200, nullptr);
  else if (old == kContinuousRunning) KillTimer(hwnd, kTimer);
  InvalidateRect(hwnd, nullptr, TRUE);
}

int32_t NativeGauge::commitValue() {
  if (!interactive) return 0;
  NativeUi_postGaugeChanged(handle, value);
  nuiSelectNudge();
  return 1;
}

void NativeGauge::changeTo(int32_t v) {
  if (maximum == kGaugeIndefinite) return;
  v = std::clamp(v, 0, std::max(maximum, 0));
  // Changes by the user are reported when the value really differs, so pressing on at an end of
  // the range posts nothing. setValue, in contrast, changes the value without a report.
  if (v != value) {
    value = v;
    commitValue();
  }
  showPosition();
}

bool NativeGauge::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  switch (m) {
    case WM_TIMER:
      if (w != kTimer) return false;
      step = (step + 1) % 8;
      InvalidateRect(hwnd, nullptr, TRUE);
      *r = 0;
      return true;
    case WM_PAINT: {
      RECT c{};
      GetClientRect(hwnd, &c);
      if (maximum == kGaugeIndefinite) {
        HDC dc = GetDC(hwnd);
        FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
        // Odd steps show the ellipse and even ones the filled square, so a running gauge starts
        // filled and alternates at each tick.
        bool ellipse = (value == kContinuousRunning || value == kIncrementalUpdating) && (step & 1);
        if (value == kContinuousIdle) {
          Rectangle(dc, c.left, c.top, c.right, c.bottom);
        } else if (ellipse) {
          Ellipse(dc, c.left, c.top, c.right, c.bottom);
        } else {
          // The dark shadow colour, so that a filled step stands out from the window fill.
          FillRect(dc, &c, GetSysColorBrush(COLOR_3DDKSHADOW));
        }
        nuiFocusFrame(hwnd, dc, focused);
        ReleaseDC(hwnd, dc);
        ValidateRect(hwnd, nullptr);
        *r = 0;
        return true;
      }
      *r = base(m, w, l);
      // The control has drawn its bar by now; text, arrows and focus frame go on top of it, and a
      // plain gauge without the focus needs none of them.
      if (!interactive && !focused) return true;
      HDC dc = GetDC(hwnd);
      if (interactive) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d/%d", value, maximum);
        std::u16string label(buf, buf + std::char_traits<char>::length(buf));
        static HFONT bold = derivedFont(true, false);
        HGDIOBJ old = SelectObject(dc, bold);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(label.c_str()), static_cast<int>(label.size()), &c,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        if (focused) {
          int32_t mid = (c.top + c.bottom) / 2;
          HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
          HGDIOBJ ob = SelectObject(dc, brush);
          HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
          // An arrow appears just for a direction in which the value can still move: at 0 the left
          // one is missing, at maximum the right one.
          if (value > 0) {
            POINT left[3] = {{c.left + 3, mid}, {c.left + 6, mid - 3}, {c.left + 6, mid + 3}};
            Polygon(dc, left, 3);
          }
          if (value < maximum) {
            POINT right[3] = {{c.right - 3, mid}, {c.right - 6, mid - 3}, {c.right - 6, mid + 3}};
            Polygon(dc, right, 3);
          }
          SelectObject(dc, op);
          // The brush has to be out of the context before it is deleted, as GDI keeps a selected
          // one.
          SelectObject(dc, ob);
          DeleteObject(brush);
        }
      }
      nuiFocusFrame(hwnd, dc, focused);
      ReleaseDC(hwnd, dc);
      return true;
    }
    case WM_KEYDOWN:
      if (interactive && maximum != kGaugeIndefinite && (w == VK_LEFT || w == VK_RIGHT)) {
        // The low word of lParam counts the repeats gathered in one message, so a held key moves
        // by that many: value 5 with 3 repeats to the left becomes 2. The sum is made in 64 bits,
        // so it cannot overflow near the top of the int32 range.
        int32_t repeat = std::max<int32_t>(1, LOWORD(static_cast<uintptr_t>(l)));
        int64_t target = static_cast<int64_t>(value) + (w == VK_LEFT ? -repeat : repeat);
        changeTo(static_cast<int32_t>(std::clamp<int64_t>(target, 0, maximum)));
        *r = 0;
        return true;
      }
      break;
    case WM_LBUTTONDOWN:
      if (!interactive) break;
      SetFocus(hwnd);
      if (maximum != kGaugeIndefinite) {
        RECT c{};
        GetClientRect(hwnd, &c);
        int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        // The tap is made relative to the client area, and nuiGaugeTapValue turns its distance
        // from the left edge and the full width into a value.
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
          changeTo(nuiGaugeTapValue(maximum, x - c.left, c.right - c.left));
        }
      }
      *r = 0;
      return true;
    case WM_DESTROY:
      // The timer of a running gauge ends with its window.
      KillTimer(hwnd, kTimer);
      return false;
    default:
      break;
  }
  return nuiFormItemMessage(this, m, w, l, r);
}
