// Pure helpers of the native items (see nuitext.h).
#include "nuitext.h"

#include <algorithm>

namespace {

// Stateless rules and conversions that the native items apply to text, dates and gauge values.
// Characters are filtered one at a time against the text around the caret, and line ends are
// converted on the way into and out of a control. Long lines are broken with the help of measuring
// callbacks supplied by the caller. Dates pass through FILETIME ticks of 100 nanoseconds, and the
// gauge functions widen to 64 bits before they multiply.
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

// The rule for digits of NUMERIC and DECIMAL: refused before a leading '-'.
bool digitAccepted(const std::u16string& text, int32_t caret) {
  // With "-5", a digit at caret 0 would give "7-5" and is refused, while caret 1 gives "-75".
  return !(!text.empty() && caret == 0 && text[0] == '-');
}

// '-' only at caret 0 of a text that does not start with '-'.
bool minusAccepted(const std::u16string& text, int32_t caret) {
  return caret == 0 && (text.empty() || text[0] != '-');
}

constexpr int64_t kEpochDifferenceMs = 11644473600000LL;  // 1601-01-01 to 1970-01-01
// The picker's range: 1601-01-01 and 30827-12-31 23:59:59.999 in milliseconds since 1970.
constexpr int64_t kMinMillis = -kEpochDifferenceMs;
constexpr int64_t kMaxMillis = 910692730085477LL - kEpochDifferenceMs - 1;

}  // namespace

bool nuiAcceptChar(int32_t constraints, const std::u16string& text, int32_t caret, char16_t ch) {
  // Control characters pass under every constraint, so Backspace (0x08) still works in a numeric
  // field.
  if (ch < 0x20 || ch == 0x7F) return true;
  // The mask strips the flags above the low 16 bits: a numeric password field, 0x10002, is judged
  // as 2.
  switch (constraints & kConstraintMask) {
    case kConstraintNumeric:
      if (isDigit(ch)) return digitAccepted(text, caret);
      if (ch == '-') return minusAccepted(text, caret);
      return false;
    case kConstraintPhone:
      return isDigit(ch) || ch == ' ' || ch == '#' || ch == '(' || ch == ')' || ch == '*' || ch == '+' || ch == '-';
    case kConstraintDecimal:
      if (isDigit(ch)) return digitAccepted(text, caret);
      // An empty text takes the minus here whatever the caret says; the numeric case also demands
      // caret 0.
      if (ch == '-') return text.empty() || minusAccepted(text, caret);
      if (ch == '.') {
        if (caret == 0 && !text.empty() && text[0] == '-') return false;
        return text.find(u'.') == std::u16string::npos;
      }
      return false;
    default:
      return true;
  }
}

std::u16string nuiToControlText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Each line feed gains exactly one carriage return, and nuiFromControlText removes exactly
    // one, so a round trip restores even a text that already held "\r\n".
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::u16string nuiFromControlText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a carriage return directly before a line feed is dropped; a lone one is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::u16string nuiForceLineBreaks(const std::u16string& text, int32_t available,
                                  const std::function<int32_t(const char16_t*, int32_t)>& width,
                                  const std::function<int32_t(const std::u16string&)>& wrappedWidth) {
  std::u16string s = text;
  std::replace(s.begin(), s.end(), u'\0', u'?');
  // Caps the measuring work as well as the breaks: 40 characters allow 2 forced breaks, and fewer
  // than 32 allow 1.
  int32_t limit = std::max<int32_t>(1, static_cast<int32_t>(text.size() / 16));
  size_t start = 0;
  for (int32_t forced = 0; forced < limit && available > 0 && wrappedWidth(s) > available; ++forced) {
    // Measure from the start until the run passes the available width.
    size_t breakAt = std::u16string::npos, over = s.size();
    for (size_t i = start; i < s.size(); ++i) {
      char16_t c = s[i];
      if (c == '\n') {  // an existing break restarts the measuring
        start = i + 1;
        breakAt = std::u16string::npos;
        continue;
      }
      // The run includes the current character and is measured before that character can become a
      // break point, so breakAt never lies past over.
      if (width(s.data() + start, static_cast<int32_t>(i - start + 1)) > available) {
        over = i;
        break;
      }
      if (c == ' ' || c == '\t' || c == '\r') breakAt = i + 1;
      if (c > 0x2E7F) breakAt = i + 1;  // ideographs break anywhere
    }
    if (over >= s.size()) break;  // nothing overflows any more
    // Prefers the last break point on the line, otherwise cuts right before the overflowing
    // character. With room for 4 equal characters, "abcdef" overflows at index 4 and becomes
    // "abcd\nef".
    size_t at = (breakAt != std::u16string::npos && breakAt > start && breakAt <= over) ? breakAt : over;
    // Moving at least one character on keeps the loop from inserting line feeds at the same place
    // again.
    if (at <= start) at = start + 1;  // a single character wider than the line keeps its place
    // A break here would only add an empty last line.
    if (at >= s.size()) break;
    s.insert(at, 1, u'\n');
    start = at + 1;
  }
  return s;
}

int64_t nuiMillis(int32_t high, int32_t low) {
  // The low half goes through uint32_t so that its sign bit isn't extended into the high half:
  // high 0 and low -1 give 4294967295, not -1.
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
}

void nuiMillisToSystemTime(int64_t millis, SYSTEMTIME* out) {
  millis = std::clamp(millis, kMinMillis, kMaxMillis);
  // The clamp has made the sum non-negative, so the cast to unsigned can't wrap. One millisecond
  // is 10000 ticks; millis 0 gives 116444736000000000.
  uint64_t ticks = static_cast<uint64_t>(millis + kEpochDifferenceMs) * 10000u;
  FILETIME ft{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  *out = SYSTEMTIME{};
  FileTimeToSystemTime(&ft, out);
}

int64_t nuiSystemTimeToMillis(const SYSTEMTIME& time) {
  FILETIME ft{};
  // A refused date returns 0, which is also the valid result for 1970-01-01 00:00, so callers
  // can't tell the two apart.
  if (!SystemTimeToFileTime(&time, &ft)) return 0;
  uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000u) - kEpochDifferenceMs;
}

int32_t nuiGaugeTapValue(int32_t maximum, int32_t x, int32_t width) {
  if (maximum <= 0 || width <= 0) return 0;
  x = std::clamp(x, 0, width);
  // Multiplies before dividing to keep the fraction: maximum 10, x 50 and width 200 give 500 / 200
  // = 2. A tap at or past the right edge gives the full maximum.
  int64_t v = static_cast<int64_t>(maximum) * x / width;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, maximum));
}

void nuiGaugeBarRange(int32_t maximum, int32_t value, int32_t* rangeMax, int32_t* position) {
  // Must come before the next clamp, whose upper bound may not lie below 0. A negative maximum
  // ends as range 0 and position 0.
  maximum = std::max(maximum, 0);
  value = std::clamp(value, 0, maximum);
  // Ranges that fit stay unscaled, so the position is exact. Above that it is rounded down: value
  // 65535 of 131070 becomes position 32767 of 65535.
  if (maximum <= 0xFFFF) {
    *rangeMax = maximum;
    *position = value;
    return;
  }
  *rangeMax = 0xFFFF;
  *position = static_cast<int32_t>(static_cast<int64_t>(value) * 0xFFFF / maximum);
}
