// The thin glue between the class library's inflating and deflating streams (and the PNG
// decoder) and zlib: one native stream record per Java stream, zlib's allocations through the
// zero-filling platform allocator, raw deflate data by default. Plain pointers only: the Java
// natives of vmnatives_zip.cpp check the Java arrays before they call in here.
#pragma once

#include <cstdint>

#include <zlib.h>

extern "C" {
/// zlib's allocation callback of inflaters: zero-filled memory, or null.
voidpf ZIP_inflateAlloc(voidpf opaque, uInt items, uInt size);
/// zlib's free callback of inflaters.
void ZIP_inflateFree(voidpf opaque, voidpf address);
/// zlib's allocation callback of deflaters: zero-filled memory, or null.
voidpf ZIP_deflateAlloc(voidpf opaque, uInt items, uInt size);
/// zlib's free callback of deflaters.
void ZIP_deflateFree(voidpf opaque, voidpf address);

/// Initialises stream for zlib-wrapped data (mode 1) or raw deflate data (otherwise); 0 or -1.
int32_t ZIP_inflateInit(z_stream* stream, int32_t mode);
/// Inflates from in into out until the end, an error, or input or output room runs out.
/// 1 at the stream end, 0 for more to come, -1 for corrupt data; the counts go to consumed and
/// produced.
int32_t ZIP_inflate(z_stream* stream, const uint8_t* in, uint32_t inLen, uint8_t* out,
                    uint32_t outLen, uint32_t* consumed, uint32_t* produced);
/// Releases zlib's state of an inflater; 0 or -1.
int32_t ZIP_inflateEnd(z_stream* stream);

/// Initialises stream for raw deflate output at level with a 16 KB window; 0 or -1.
int32_t ZIP_deflateInit(z_stream* stream, int32_t level);
/// One deflate call with the flush mode: 1 at the stream end, 0 for OK, -1 otherwise.
int32_t ZIP_deflate(z_stream* stream, const uint8_t* in, uint32_t inLen, uint8_t* out,
                    uint32_t outLen, int32_t flush, uint32_t* consumed, uint32_t* produced);
/// Releases zlib's state of a deflater; -1 when it was never initialised or the end fails.
int32_t ZIP_deflateEnd(z_stream* stream);

/// A new stream record (zero-filled) from the platform allocator, or null.
z_stream* ZIP_allocStream();
/// Frees a stream record (null is ignored).
void ZIP_freeStream(z_stream* stream);
/// The number of stream records allocated and not yet freed (for leak and double-free checks).
int32_t ZIP_liveStreams();
}
