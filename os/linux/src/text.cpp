// UTF-16 <-> UTF-8 conversions of the platform layer.
#include "wce/text.h"

namespace wce {

// Counts the units before the terminating zero. A null pointer counts as length 0, so the
// one-argument toUtf8 turns null into an empty string.
size_t wideLength(LPCWSTR s) {
  size_t n = 0;
  if (s == nullptr) return 0;
  while (s[n] != 0) n++;
  return n;
}

// Appends the UTF-8 bytes of one code point.
static void appendCodePoint(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes the UTF-16 units one code point at a time. The reserve is a lower bound: a unit takes
// one to three bytes and a surrogate pair four, so the string may still grow.
void appendUtf8(std::string* out, const char16_t* s, size_t count, NulForm nul) {
  out->reserve(out->size() + count);
  for (size_t i = 0; i < count; i++) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // A high and low surrogate pair makes one code point: D83D DE00 gives 0x10000 + (0x3D << 10)
      // + 0x200 = 0x1F600. The extra i++ consumes the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate without its partner has no valid UTF-8 form, so it becomes the replacement
      // character U+FFFD.
      c = 0xFFFD;
    }
    // This form writes a zero unit as C0 80, which keeps zero bytes out of the output.
    if (c == 0 && nul == NulForm::kTwoBytes) {
      out->push_back(static_cast<char>(0xC0));
      out->push_back(static_cast<char>(0x80));
      continue;
    }
    appendCodePoint(out, c);
  }
}

std::string toUtf8(LPCWSTR s, size_t count) {
  std::string out;
  appendUtf8(&out, s, count);
  return out;
}

std::string toUtf8(LPCWSTR s) { return toUtf8(s, wideLength(s)); }

// Length of the UTF-8 sequence that starts with byte b, 0 when b cannot start one.
static int sequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and bytes from F5 up would pass 0x10FFFF.
  if (b >= 0xC2 && b < 0xE0) return 2;
  if (b >= 0xE0 && b < 0xF0) return 3;
  if (b >= 0xF0 && b < 0xF5) return 4;
  return 0;
}

std::u16string fromUtf8(const std::string& s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int n = sequenceLength(b);
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      i++;
      continue;
    }
    // Masks off the length bits of the lead byte: n = 3 leaves 0x0F, n = 2 leaves 0x1F.
    uint32_t c = n == 1 ? b : (b & (0x7F >> n));
    bool ok = true;
    for (int k = 1; k < n; k++) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    // Rejects broken, overlong, surrogate and too large sequences. Just the lead byte is skipped,
    // so a valid character right behind it is still decoded.
    if (!ok || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c < 0xE000)) {
      out.push_back(0xFFFD);
      i++;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  return out;
}

// ASCII upper-case form of one UTF-16 unit.
static char16_t upperAscii(char16_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Orders by the first differing unit after ASCII folding. When one string is a prefix of the
// other, the shorter sorts first.
int compareNoCase(const std::u16string& a, const std::u16string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; i++) {
    int d = upperAscii(a[i]) - upperAscii(b[i]);
    if (d != 0) return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

}  // namespace wce
