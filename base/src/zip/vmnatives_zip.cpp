// The Java natives of the compression streams (com.zelk.io.InflatingInputStream and
// DeflatingOutputStream) and the CRC-32 of the archive reader, over the zlib glue. All are
// direct natives. None allocates on the Java heap, so the arrays they are given stay where
// they are for the whole call; the handle of a stream is the address of its native record.
#include <cstring>

#include <zlib.h>

#include "exceptions.h"
#include "layout.h"
#include "objectmodel.h"
#include "vmword.h"
#include "zipglue.h"

namespace {

using zelk::Addr;
using zelk::RtException;

static_assert(sizeof(void*) == sizeof(int32_t), "a stream handle is a 32-bit address");
static_assert(sizeof(z_stream) == 56, "the native stream record of the device is 56 bytes");

/// Throws NullPointerException for a null reference.
void requireNonNull(Addr o) {
  if (o == 0) zelk::throwKindFromNative(RtException::NullPointer, nullptr);
}

/// The bytes [off, off + len) of a Java byte array; ArrayIndexOutOfBoundsException outside it.
uint8_t* byteRange(Addr array, int32_t off, int32_t len) {
  requireNonNull(array);
  int32_t length = zelk::ptr<zelk::ArrayHeader>(array)->length;
  if (off < 0 || len < 0 || off > length - len) {
    zelk::throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  }
  return zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA) + off;
}

/// The native record of a handle.
z_stream* streamOf(int32_t handle) { return reinterpret_cast<z_stream*>(static_cast<uintptr_t>(handle)); }

/// The handle of a native record.
int32_t handleOf(z_stream* s) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(s)); }

/// Stores the counts of the last call into the Java stream's consumed and produced fields.
void storeCounts(Addr self, int32_t consumedAt, int32_t producedAt, uint32_t consumed, uint32_t produced) {
  *zelk::ptr<uint32_t>(self + consumedAt) = consumed;
  *zelk::ptr<uint32_t>(self + producedAt) = produced;
}

/// Frees a native inflater (its zlib state, then the record).
void freeInflater(int32_t handle) {
  if (handle == 0) return;
  ZIP_inflateEnd(streamOf(handle));
  ZIP_freeStream(streamOf(handle));
}

/// Frees a native deflater (its zlib state, then the record).
void freeDeflater(int32_t handle) {
  if (handle == 0) return;
  ZIP_deflateEnd(streamOf(handle));
  ZIP_freeStream(streamOf(handle));
}

}  // namespace

extern "C" {

int32_t ZIP_newInflater() {
  z_stream* s = ZIP_allocStream();
  if (s == nullptr) return 0;
  if (ZIP_inflateInit(s, 0) != 0) {
    ZIP_freeStream(s);
    return 0;
  }
  return handleOf(s);
}

void ZIP_freeInflater(int32_t handle) { freeInflater(handle); }

int32_t ZIP_inflateBytes(Addr self, int32_t handle, Addr in, int32_t inOff, int32_t inLen, Addr out,
                         int32_t outOff, int32_t outLen) {
  requireNonNull(self);
  if (handle == 0) zelk::throwKindFromNative(RtException::IoException, "inflater closed");
  const uint8_t* src = byteRange(in, inOff, inLen);
  uint8_t* dst = byteRange(out, outOff, outLen);
  uint32_t consumed = 0;
  uint32_t produced = 0;
  int32_t rc = ZIP_inflate(streamOf(handle), src, static_cast<uint32_t>(inLen), dst,
                           static_cast<uint32_t>(outLen), &consumed, &produced);
  storeCounts(self, zelk::layout::INFLATER_CONSUMED, zelk::layout::INFLATER_PRODUCED, consumed, produced);
  return rc;
}

void ZIP_finalizeInflater(Addr self) {
  int32_t* handle = zelk::ptr<int32_t>(self + zelk::layout::INFLATER_HANDLE);
  int32_t h = *handle;
  *handle = 0;
  freeInflater(h);
}

int32_t ZIP_newDeflater() {
  z_stream* s = ZIP_allocStream();
  if (s == nullptr) return 0;
  if (ZIP_deflateInit(s, 3) != 0) {
    ZIP_freeStream(s);
    return 0;
  }
  return handleOf(s);
}

void ZIP_freeDeflater(int32_t handle) { freeDeflater(handle); }

int32_t ZIP_deflateBytes(Addr self, int32_t handle, Addr in, int32_t inOff, int32_t inLen, Addr out,
                         int32_t outOff, int32_t outLen, int32_t flush) {
  requireNonNull(self);
  if (handle == 0) zelk::throwKindFromNative(RtException::IoException, "deflater closed");
  const uint8_t* src = in == 0 && inLen == 0 ? nullptr : byteRange(in, inOff, inLen);
  uint8_t* dst = byteRange(out, outOff, outLen);
  uint32_t consumed = 0;
  uint32_t produced = 0;
  int32_t rc = ZIP_deflate(streamOf(handle), src, static_cast<uint32_t>(inLen), dst,
                           static_cast<uint32_t>(outLen), flush, &consumed, &produced);
  storeCounts(self, zelk::layout::DEFLATER_CONSUMED, zelk::layout::DEFLATER_PRODUCED, consumed, produced);
  return rc;
}

void ZIP_finalizeDeflater(Addr self) {
  int32_t* handle = zelk::ptr<int32_t>(self + zelk::layout::DEFLATER_HANDLE);
  int32_t h = *handle;
  *handle = 0;
  freeDeflater(h);
}

int32_t ZIP_crc32(Addr data, int32_t off, int32_t len) {
  const uint8_t* bytes = byteRange(data, off, len);
  return static_cast<int32_t>(crc32(0L, bytes, static_cast<uInt>(len)));
}

int32_t ZIP_updateCrc32(int32_t crc, Addr data, int32_t off, int32_t len) {
  const uint8_t* bytes = byteRange(data, off, len);
  return static_cast<int32_t>(crc32(static_cast<uint32_t>(crc), bytes, static_cast<uInt>(len)));
}

}  // extern "C"
