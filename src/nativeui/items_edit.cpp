// The text editors: constraints and the character filter on edit controls, the TextBox
// screen (with its own password mode that keeps the plain text beside the masked display)
// and the TextField of a Form.
#include <algorithm>

#include "items.h"
#include "nativeui_events.h"
#include "wce/commctrl.h"

namespace {

// The selection of an edit control.
void selection(HWND edit, int32_t* start, int32_t* end) {
  DWORD s = 0, e = 0;
  // The bounds are read through the pointers because the packed return value has only 16 bits for
  // each.
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  *start = static_cast<int32_t>(s);
  *end = static_cast<int32_t>(std::max(s, e));
}

// True when the filter accepts `ch` typed into the control holding `text` (Java form).
bool accepts(HWND edit, int32_t constraints, const std::u16string& text, char16_t ch) {
  int32_t start = 0, end = 0;
  selection(edit, &start, &end);
  int32_t size = static_cast<int32_t>(text.size());
  // Clamping keeps both substr calls within the text.
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  // The character is judged against the text that remains once the selection is replaced. For
  // "12-5" with the "-" selected, the filter gets "125" and position 2.
  std::u16string rest = text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end));
  return nuiAcceptChar(constraints, rest, start, ch);
}

// Replaces [position, position + count) of the control's text, both clamped to the text.
void replaceRange(HWND edit, int32_t length, int32_t position, int32_t count, const std::u16string& text) {
  position = std::clamp(position, 0, length);
  // The count is limited to what follows the clamped position: with length 5, position 4 and count
  // 3, one character is replaced. A count of 0 inserts.
  count = std::clamp(count, 0, length - position);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(position), position + count);
  std::u16string shown = nuiToControlText(text);
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace

std::u16string nuiEditText(HWND edit) {
  int n = static_cast<int>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
  // One extra unit holds the terminating null, which WM_GETTEXT counts in the buffer size but not
  // in its result; the resize below cuts it off.
  std::u16string text(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
  int got = static_cast<int>(SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<size_t>(std::clamp(got, 0, n)));
  return text;
}

void nuiApplyConstraints(HWND edit, int32_t constraints) {
  LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
  // The mask separates the kind of input from flags such as password and uneditable, which are
  // applied below. An unknown kind leaves the number style as it was.
  switch (constraints & kConstraintMask) {
    case kConstraintNumeric: style |= ES_NUMBER; break;
    case kConstraintAny:
    case kConstraintEmail:
    case kConstraintPhone:
    case kConstraintUrl:
    case kConstraintDecimal: style &= ~static_cast<LONG_PTR>(ES_NUMBER); break;
    default: break;
  }
  SetWindowLongPtrW(edit, GWL_STYLE, style);
  // Read-only is set by message because an edit control does not take up this style from
  // SetWindowLongPtr after its creation.
  SendMessageW(edit, EM_SETREADONLY, (constraints & kConstraintUneditable) ? TRUE : FALSE, 0);
  SendMessageW(edit, EM_SETPASSWORDCHAR, (constraints & kConstraintPassword) ? '*' : 0, 0);
}

// --- TextBox ---

std::u16string NativeTextBox::text() const { return password() ? plain : nuiFromControlText(nuiEditText(hwnd)); }

int32_t NativeTextBox::caret() const {
  int32_t start = 0, end = 0;
  selection(hwnd, &start, &end);
  return start;
}

void NativeTextBox::showMasked(int32_t caretAt) {
  // One star stands for each unit of `plain`, line breaks included, so a position in the control
  // is also an index into `plain`. The password editing depends on this.
  std::u16string masked(plain.size(), u'*');
  SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(masked.c_str()));
  // Setting the text resets the caret, so it is placed afterwards.
  SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(caretAt), caretAt);
}

void NativeTextBox::setText(int32_t position, int32_t count, const std::u16string& t) {
  if (password()) {
    int32_t size = static_cast<int32_t>(plain.size());
    position = std::clamp(position, 0, size);
    count = std::clamp(count, 0, size - position);
    // With plain "abcd", position 1, count 2 and text "XYZ", the result is "aXYZd" and the caret
    // goes to 4. If the limit cuts the end off, the caret is held within what is left.
    plain.replace(static_cast<size_t>(position), static_cast<size_t>(count), t);
    if (static_cast<int32_t>(plain.size()) > limit) plain.resize(static_cast<size_t>(limit));
    showMasked(std::min<int32_t>(position + static_cast<int32_t>(t.size()), static_cast<int32_t>(plain.size())));
    return;
  }
  replaceRange(hwnd, static_cast<int32_t>(nuiFromControlText(nuiEditText(hwnd)).size()), position, count, t);
}

void NativeTextBox::setConstraints(int32_t c) {
  bool was = password();
  bool now = (c & kConstraintPassword) != 0;
  if (now && !was) {
    // The text must be read while the control still shows it, since showMasked overwrites it with
    // stars.
    plain = nuiFromControlText(nuiEditText(hwnd));
    constraints = c;
    showMasked(static_cast<int32_t>(plain.size()));
  } else if (!now && was) {
    // In password mode `plain` is the only copy of the text, so it goes back into the control
    // before it is cleared.
    std::u16string shown = nuiToControlText(plain);
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    plain.clear();
  }
  constraints = c;
  // The TextBox masks by itself, so the control's own password character stays off.
  nuiApplyConstraints(hwnd, c & ~kConstraintPassword);
}

int32_t NativeTextBox::commitValue() {
  // text() returns `plain` in password mode, so Java gets the real text and not the stars.
  NativeUi_postTextBoxChanged(handle, text());
  nuiSelectNudge();
  return 1;
}

bool NativeTextBox::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  if (m == WM_CHAR) {
    char16_t ch = static_cast<char16_t>(w);
    // A refused character is swallowed here and does not reach the control.
    if (!accepts(hwnd, constraints, text(), ch)) {
      *r = 0;
      return true;
    }
    if (!password()) return false;
    // Password input is edited in `plain` by this method, so the control's read-only state would
    // not stop it.
    if (constraints & kConstraintUneditable) {
      *r = 0;
      return true;
    }
    int32_t start = 0, end = 0;
    selection(hwnd, &start, &end);
    int32_t size = static_cast<int32_t>(plain.size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    // Backspace removes the selection or, without one, the unit before the caret; at position 0
    // nothing changes.
    if (ch == VK_BACK) {
      if (end > start) {
        plain.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
      } else if (start > 0) {
        plain.erase(static_cast<size_t>(--start), 1);
      }
    } else if (ch >= 0x20 || ch == '\r' || ch == '\n') {
      plain.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
      // The selection is removed before the limit is tested, so a full text still accepts a
      // character that replaces others. Without a selection a full text stays the same.
      if (static_cast<int32_t>(plain.size()) < limit) {
        plain.insert(static_cast<size_t>(start), 1, ch == '\r' ? u'\n' : ch);
        ++start;
      }
    }
    showMasked(start);
    *r = 0;
    return true;
  }
  // Delete comes as a key message and not as WM_CHAR. Left to the control, it would remove a star
  // while `plain` kept the character.
  if (m == WM_KEYDOWN && w == VK_DELETE && password()) {
    int32_t start = 0, end = 0;
    selection(hwnd, &start, &end);
    int32_t size = static_cast<int32_t>(plain.size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    if (end > start) plain.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    else if (start < size) plain.erase(static_cast<size_t>(start), 1);
    showMasked(start);
    *r = 0;
    return true;
  }
  return false;
}

// --- TextField ---

std::u16string NativeTextField::text() const { return nuiFromControlText(nuiEditText(hwnd)); }

int32_t NativeTextField::caret() const {
  int32_t start = 0, end = 0;
  selection(hwnd, &start, &end);
  return start;
}

void NativeTextField::setText(int32_t position, int32_t count, const std::u16string& t) {
  // The length is measured on the Java form of the text, the same form that text() returns.
  replaceRange(hwnd, static_cast<int32_t>(text().size()), position, count, t);
}

void NativeTextField::setConstraints(int32_t c) {
  constraints = c;
  // Here the control masks by its own password character and keeps the real text, so there is no
  // second copy as in the TextBox.
  nuiApplyConstraints(hwnd, c);
}

int32_t NativeTextField::commitValue() {
  NativeUi_postTextFieldChanged(handle, text());
  nuiSelectNudge();
  return 1;
}

bool NativeTextField::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  if (m == WM_CHAR) {
    // Return is tested as a line break. If the filter refuses it, it ends here; if accepted, it
    // goes to nuiFormItemMessage, which commits the value and dispatches the default command.
    char16_t ch = w == VK_RETURN ? u'\n' : static_cast<char16_t>(w);
    if (!accepts(hwnd, constraints, text(), ch)) {
      *r = 0;
      return true;
    }
  }
  return nuiFormItemMessage(this, m, w, l, r);
}
