// One call into each library the runtime links (zlib, libjpeg, libpng), so that a broken
// sysroot or link line shows here rather than deep inside a decoder test.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>
#include <png.h>
extern "C" {
#include <jpeglib.h>
}

namespace {

// The text is 200 copies of an 18-byte phrase, 3600 bytes, so the ratio check below asks for fewer
// than 360 packed bytes.
TEST(Dependencies, ZlibRoundTrip) {
  std::string text;
  for (int i = 0; i < 200; i++) text += "compressible text ";
  // compressBound gives the worst-case size, so the output cannot run out of room. The length is
  // passed both ways: capacity going in, bytes written coming out.
  uLongf packedLen = compressBound(text.size());
  std::vector<Bytef> packed(packedLen);
  ASSERT_EQ(compress(packed.data(), &packedLen,
                     reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
  EXPECT_LT(packedLen, text.size() / 10);
  std::vector<Bytef> back(text.size());
  uLongf backLen = back.size();
  ASSERT_EQ(uncompress(back.data(), &backLen, packed.data(), packedLen), Z_OK);
  EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST(Dependencies, LibjpegIsVersion62) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  // The call compares the version and structure size with the library's own and reports a mismatch
  // through err, so err must be set first. The default handler ends the process.
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
  EXPECT_EQ(JPEG_LIB_VERSION, 62);
  EXPECT_EQ(cinfo.global_state, 200) << "DSTATE_START after create";
  jpeg_destroy_decompress(&cinfo);
}

TEST(Dependencies, LibpngRecognisesSignature) {
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_EQ(png_sig_cmp(sig, 0, 8), 0);
  EXPECT_NE(png_sig_cmp(reinterpret_cast<png_const_bytep>("GIF89a.."), 0, 8), 0);
  // Creation returns null when the header's version string does not suit the linked library.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ASSERT_NE(png, nullptr);
  png_destroy_read_struct(&png, nullptr, nullptr);
}

}  // namespace
