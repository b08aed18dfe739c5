// The JPEG decoder: libjpeg (the version 62 interface) with an error exit of our own and a
// data source over the image bytes. Truncated data decodes as far as it goes: the source
// supplies an end-of-image marker when the bytes run out.
//
// The error exit leaves libjpeg by longjmp. It lands in decodeFrame, whose frame and the
// frames between it and libjpeg (the source callbacks) hold only plain C data, so the jump
// crosses no C++ destructor.
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "imageDecoders.h"

namespace {

constexpr size_t kInputBufferSize = 4096;
// libjpeg's working memory beyond the image's rows is capped; past it decoding fails.
constexpr long kMaxWorkingMemory = 64L << 20;

// The error manager with the place to jump back to.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// The data source over the image bytes.
struct Source {
  jpeg_source_mgr pub;
  const uint8_t* data;
  size_t length;
  size_t pos;
  JOCTET* buffer;
  bool startOfFile;
};

const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

// Error exit: hands the message on, then jumps back to decodeFrame.
void onErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Messages go nowhere: a malformed image is reported by its exception.
void onMessage(j_common_ptr) {}

// Source init: the next fill is at the start of the file.
void sourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<Source*>(cinfo->src)->startOfFile = true;
}

// Source fill: the next 4096 bytes, or a fake end marker once the data is used up.
boolean sourceFill(j_decompress_ptr cinfo) {
  Source* s = reinterpret_cast<Source*>(cinfo->src);
  size_t left = s->length - s->pos;
  if (left == 0) {
    if (s->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->pub.next_input_byte = kFakeEnd;
    s->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  size_t n = left < kInputBufferSize ? left : kInputBufferSize;
  memcpy(s->buffer, s->data + s->pos, n);
  s->pos += n;
  s->pub.next_input_byte = s->buffer;
  s->pub.bytes_in_buffer = n;
  s->startOfFile = false;
  return TRUE;
}

// Source skip: passes count bytes, refilling as needed.
void sourceSkip(j_decompress_ptr cinfo, long count) {
  Source* s = reinterpret_cast<Source*>(cinfo->src);
  if (count <= 0) return;
  size_t n = static_cast<size_t>(count);
  while (n > s->pub.bytes_in_buffer) {
    n -= s->pub.bytes_in_buffer;
    bool atEnd = s->pos == s->length;
    sourceFill(cinfo);
    if (atEnd) return;  // only the fake end marker is left
  }
  s->pub.next_input_byte += n;
  s->pub.bytes_in_buffer -= n;
}

// Source term: nothing to release.
void sourceTerm(j_decompress_ptr) {}

// Installs the data source, allocated from libjpeg's permanent pool.
void installSource(j_decompress_ptr cinfo, const uint8_t* data, size_t length) {
  auto* s = static_cast<Source*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Source)));
  s->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
  s->data = data;
  s->length = length;
  s->pos = 0;
  s->startOfFile = true;
  s->pub.init_source = sourceInit;
  s->pub.fill_input_buffer = sourceFill;
  s->pub.skip_input_data = sourceSkip;
  s->pub.resync_to_restart = jpeg_resync_to_restart;
  s->pub.term_source = sourceTerm;
  s->pub.bytes_in_buffer = 0;
  s->pub.next_input_byte = nullptr;
  cinfo->src = &s->pub;
}

// Outcome of one decoding frame.
enum Outcome { kDecoded, kSinkThrew, kLibraryError };

// Runs libjpeg over the data into the sink. On a library error the decompressor is
// destroyed and *msgCode holds libjpeg's message code.
Outcome decodeFrame(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data,
                    size_t length, ImageDecoderSink* sink, int* msgCode) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = onErrorExit;
  err->pub.output_message = onMessage;
  if (setjmp(err->jump)) {
    *msgCode = err->pub.msg_code;
    jpeg_destroy_decompress(cinfo);
    return kLibraryError;
  }
  jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  cinfo->mem->max_memory_to_use = kMaxWorkingMemory;
  installSource(cinfo, data, length);
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_RGB;
  if (LCDUI_sinkAllocRecord(sink) < 0 ||
      sink->allocImageBuffer(sink, static_cast<int32_t>(cinfo->image_width),
                             static_cast<int32_t>(cinfo->image_height)) < 0) {
    jpeg_destroy_decompress(cinfo);
    return kSinkThrew;
  }
  jpeg_start_decompress(cinfo);
  JDIMENSION rowBytes = cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components);
  JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                 JPOOL_IMAGE, rowBytes, 1);
  while (cinfo->output_scanline < cinfo->output_height) {
    jpeg_read_scanlines(cinfo, rows, 1);
    sink->writeRow(sink, static_cast<int32_t>(cinfo->output_scanline) - 1, rows[0], nullptr, 1);
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return kDecoded;
}

}  // namespace

int JPEG_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  int msgCode = 0;
  memset(&cinfo, 0, sizeof(cinfo));
  switch (decodeFrame(&cinfo, &err, data, length > 0 ? static_cast<size_t>(length) : 0, sink,
                      &msgCode)) {
    case kDecoded:
      sink->finish(sink);
      return 1;
    case kSinkThrew:
      return -1;
    default:
      LCDUI_vmThrow(msgCode == JERR_OUT_OF_MEMORY ? kOutOfMemory : kIllegalArgument);
      return -1;
  }
}
