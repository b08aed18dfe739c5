// The natives of com.zelk.io.CodePageCharConv over the code-page routines. Both are direct
// natives that allocate nothing, so the arrays stay where they are for the whole call. They
// check every array range themselves instead of trusting the Java caller, and they never
// write past the room left after the destination offset.
#include <cstdint>

#include "codepage.h"
#include "exceptions.h"
#include "layout.h"
#include "objectmodel.h"
#include "vmword.h"

namespace {

using zelk::Addr;
using zelk::RtException;

/// The length of a Java array; NullPointerException for null.
int32_t lengthOf(Addr array) {
  if (array == 0) zelk::throwKindFromNative(RtException::NullPointer, nullptr);
  return zelk::ptr<zelk::ArrayHeader>(array)->length;
}

/// Checks [off, off + len) against an array's length; ArrayIndexOutOfBoundsException outside.
void requireRange(Addr array, int32_t off, int32_t len) {
  int32_t length = lengthOf(array);
  if (off < 0 || len < 0 || off > length - len) {
    zelk::throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  }
}

/// The element data of an array, as T.
template <typename T>
T* dataOf(Addr array) {
  return zelk::ptr<T>(array + zelk::layout::ARRAY_DATA);
}

}  // namespace

extern "C" {

int32_t CharConv_decodeNative(int32_t codePage, Addr src, int32_t off, int32_t len, Addr dst,
                              int32_t dstOff, int32_t dstLen, Addr consumed) {
  requireRange(src, off, len);
  requireRange(dst, dstOff, dstLen);
  if (lengthOf(consumed) < 1) zelk::throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  if (!codepage_isKnown(codePage)) return -1;
  int32_t used = 0;
  int32_t n = codepage_decode(codePage, dataOf<uint8_t>(src) + off, len, dataOf<uint16_t>(dst) + dstOff,
                              dstLen, &used);
  dataOf<int32_t>(consumed)[0] = used;
  return n;
}

int32_t CharConv_encodeNative(int32_t codePage, Addr src, int32_t off, int32_t len, Addr dst,
                              int32_t dstOff) {
  requireRange(src, off, len);
  int32_t dstLength = lengthOf(dst);
  if (dstOff < 0 || dstOff > dstLength) zelk::throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  if (!codepage_isKnown(codePage)) return -1;
  return codepage_encode(codePage, dataOf<uint16_t>(src) + off, len, dataOf<uint8_t>(dst) + dstOff,
                         dstLength - dstOff);
}

}  // extern "C"
