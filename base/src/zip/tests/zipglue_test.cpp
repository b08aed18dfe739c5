// The zlib glue: raw deflate round trips through the 256-byte steps the Java streams use, the
// empty final block, zlib-wrapped input, corrupt and truncated input.
#include <gtest/gtest.h>

#include <vector>

#include "zipglue.h"

namespace {

/// Deflates data through 256-byte output steps (the Java stream's loop) and finishes.
std::vector<uint8_t> deflateAll(const std::vector<uint8_t>& data) {
  z_stream* s = ZIP_allocStream();
  EXPECT_EQ(0, ZIP_deflateInit(s, 3));
  std::vector<uint8_t> out;
  uint8_t buf[256];
  size_t at = 0;
  int32_t rc = 0;
  uint32_t consumed = 0, produced = 0;
  while (at < data.size()) {
    rc = ZIP_deflate(s, data.data() + at, static_cast<uint32_t>(data.size() - at), buf, sizeof buf,
                     Z_NO_FLUSH, &consumed, &produced);
    EXPECT_EQ(0, rc) << "deflate step";
    at += consumed;
    out.insert(out.end(), buf, buf + produced);
  }
  for (int guard = 0; guard < 100000 && rc != 1; ++guard) {
    rc = ZIP_deflate(s, nullptr, 0, buf, sizeof buf, Z_FINISH, &consumed, &produced);
    EXPECT_GE(rc, 0) << "finish step";
    out.insert(out.end(), buf, buf + produced);
  }
  EXPECT_EQ(1, rc) << "the finish reaches the stream end";
  EXPECT_EQ(0, ZIP_deflateEnd(s));
  ZIP_freeStream(s);
  return out;
}

/// Inflates raw data through an output window of the given size; the result code of the last call.
int32_t inflateAll(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, int32_t mode = 0,
                   uint32_t window = 100) {
  z_stream* s = ZIP_allocStream();
  EXPECT_EQ(0, ZIP_inflateInit(s, mode));
  size_t at = 0;
  int32_t rc = 0;
  std::vector<uint8_t> buf(window);
  for (int guard = 0; guard < 10000000; ++guard) {
    uint32_t consumed = 0, produced = 0;
    rc = ZIP_inflate(s, in.data() + at, static_cast<uint32_t>(in.size() - at), buf.data(), window,
                     &consumed, &produced);
    at += consumed;
    out->insert(out->end(), buf.begin(), buf.begin() + produced);
    if (rc != 0 || (consumed == 0 && produced == 0)) break;
  }
  EXPECT_EQ(0, ZIP_inflateEnd(s));
  ZIP_freeStream(s);
  return rc;
}

TEST(ZipGlue, RoundTripsOfEveryShape) {
  std::vector<std::vector<uint8_t>> cases(4);
  cases[1] = {'a', 'b', 'c'};
  for (int i = 0; i < 200000; ++i) cases[2].push_back(static_cast<uint8_t>("zelk "[i % 5]));
  uint32_t x = 12345;
  for (int i = 0; i < 70000; ++i) {
    x = x * 1103515245u + 12345u;
    cases[3].push_back(static_cast<uint8_t>(x >> 24));
  }
  for (const auto& data : cases) {
    std::vector<uint8_t> packed = deflateAll(data);
    std::vector<uint8_t> back;
    EXPECT_EQ(1, inflateAll(packed, &back));
    EXPECT_EQ(data, back) << "size " << data.size();
  }
  EXPECT_EQ((std::vector<uint8_t>{0x03, 0x00}), deflateAll({})) << "an empty final block";
}

TEST(ZipGlue, OutputHeldBackAfterTheLastInputByteStillComesOut) {
  // Runs of one byte become long matches; with a small window the last match is still being
  // copied when zlib has already taken every input byte, and a call without input must go on.
  for (uint32_t window : {1u, 3u, 100u, 256u}) {
    for (size_t n : {259u, 600u, 1000u, 5000u}) {
      std::vector<uint8_t> data(n, 0);
      std::vector<uint8_t> back;
      EXPECT_EQ(1, inflateAll(deflateAll(data), &back, 0, window)) << n << " zeros, window " << window;
      EXPECT_EQ(data, back) << n << " zeros, window " << window;
    }
  }
}

TEST(ZipGlue, ZlibWrappedInputInMode1) {
  std::vector<uint8_t> src(5000, 'q');
  uLongf len = compressBound(src.size());
  std::vector<uint8_t> wrapped(len);
  ASSERT_EQ(Z_OK, compress(wrapped.data(), &len, src.data(), src.size()));
  wrapped.resize(len);
  std::vector<uint8_t> back;
  EXPECT_EQ(1, inflateAll(wrapped, &back, 1));
  EXPECT_EQ(src, back);
  back.clear();
  EXPECT_EQ(-1, inflateAll(wrapped, &back, 0)) << "a zlib header is no raw block";
}

TEST(ZipGlue, CorruptAndTruncatedInput) {
  std::vector<uint8_t> back;
  EXPECT_EQ(-1, inflateAll({0xff, 0xff, 0xff, 0xff}, &back)) << "reserved block type";
  std::vector<uint8_t> data(3000, 'x');
  std::vector<uint8_t> packed = deflateAll(data);
  packed.resize(packed.size() / 2);
  back.clear();
  EXPECT_EQ(0, inflateAll(packed, &back)) << "truncated data waits for more, it is no error";
  EXPECT_LT(back.size(), data.size());
}

TEST(ZipGlue, EndOfAnUninitialisedDeflaterFails) {
  z_stream* s = ZIP_allocStream();
  EXPECT_EQ(-1, ZIP_deflateEnd(s));
  ZIP_freeStream(s);
}

}  // namespace
