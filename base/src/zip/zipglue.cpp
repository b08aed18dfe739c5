// zlib glue of the class library's compression streams: stream records, allocation callbacks,
// and inflate and deflate steps that report their byte counts.
#include "zipglue.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int32_t> g_liveStreams{0};  // records allocated and not yet freed

/// Zero-filled items * size bytes, or null (also when the product overflows).
voidpf zeroAlloc(uInt items, uInt size) {
  if (size != 0 && items > UINT32_MAX / size) return Z_NULL;
  return std::calloc(items, size);
}

/// Points the stream at the input and output ranges.
void setRanges(z_stream* s, const uint8_t* in, uint32_t inLen, uint8_t* out, uint32_t outLen) {
  s->next_in = const_cast<Bytef*>(in);
  s->avail_in = inLen;
  s->next_out = out;
  s->avail_out = outLen;
}

/// Clears the fields zlib expects the caller to set before an init call.
void clearFields(z_stream* s) {
  setRanges(s, nullptr, 0, nullptr, 0);
  s->opaque = Z_NULL;
  s->state = nullptr;
}

}  // namespace

extern "C" {

voidpf ZIP_inflateAlloc(voidpf, uInt items, uInt size) { return zeroAlloc(items, size); }
void ZIP_inflateFree(voidpf, voidpf address) { std::free(address); }
voidpf ZIP_deflateAlloc(voidpf, uInt items, uInt size) { return zeroAlloc(items, size); }
void ZIP_deflateFree(voidpf, voidpf address) { std::free(address); }

int32_t ZIP_inflateInit(z_stream* stream, int32_t mode) {
  stream->zalloc = ZIP_inflateAlloc;
  stream->zfree = ZIP_inflateFree;
  clearFields(stream);
  int rc = mode == 1 ? inflateInit(stream) : inflateInit2(stream, -15);
  return rc == Z_OK ? 0 : -1;
}

int32_t ZIP_inflate(z_stream* stream, const uint8_t* in, uint32_t inLen, uint8_t* out,
                    uint32_t outLen, uint32_t* consumed, uint32_t* produced) {
  setRanges(stream, in, inLen, out, outLen);
  // At least one call, also without input: zlib may hold output of a long match that an
  // earlier, full output window could not take.
  int rc = Z_OK;
  do {
    uInt inBefore = stream->avail_in;
    uInt outBefore = stream->avail_out;
    rc = inflate(stream, Z_NO_FLUSH);
    // A call that moved nothing cannot be followed by one that does: stop instead of spinning.
    if (rc == Z_OK && inBefore == stream->avail_in && outBefore == stream->avail_out) break;
  } while (rc == Z_OK && stream->avail_in > 0 && stream->avail_out > 0);
  *consumed = inLen - stream->avail_in;
  *produced = outLen - stream->avail_out;
  if (rc == Z_STREAM_END) return 1;
  return rc == Z_OK || rc == Z_BUF_ERROR ? 0 : -1;
}

int32_t ZIP_inflateEnd(z_stream* stream) { return inflateEnd(stream) == Z_OK ? 0 : -1; }

int32_t ZIP_deflateInit(z_stream* stream, int32_t level) {
  stream->zalloc = ZIP_deflateAlloc;
  stream->zfree = ZIP_deflateFree;
  clearFields(stream);
  int rc = deflateInit2(stream, level, Z_DEFLATED, -14, 7, Z_DEFAULT_STRATEGY);
  return rc == Z_OK ? 0 : -1;
}

int32_t ZIP_deflate(z_stream* stream, const uint8_t* in, uint32_t inLen, uint8_t* out,
                    uint32_t outLen, int32_t flush, uint32_t* consumed, uint32_t* produced) {
  setRanges(stream, in, inLen, out, outLen);
  int rc = deflate(stream, flush);
  *consumed = inLen - stream->avail_in;
  *produced = outLen - stream->avail_out;
  if (rc == Z_STREAM_END) return 1;
  // No progress possible (nothing pending to flush) is not a fault of the stream.
  return rc == Z_OK || rc == Z_BUF_ERROR ? 0 : -1;
}

int32_t ZIP_deflateEnd(z_stream* stream) {
  if (stream->state == nullptr) return -1;
  int rc = deflateEnd(stream);
  // Ending before the finish flush reports a data error, yet all memory is released.
  return rc == Z_OK || rc == Z_DATA_ERROR ? 0 : -1;
}

z_stream* ZIP_allocStream() {
  auto* s = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
  if (s != nullptr) ++g_liveStreams;
  return s;
}

void ZIP_freeStream(z_stream* stream) {
  if (stream == nullptr) return;
  --g_liveStreams;
  std::free(stream);
}

int32_t ZIP_liveStreams() { return g_liveStreams.load(); }

}  // extern "C"
