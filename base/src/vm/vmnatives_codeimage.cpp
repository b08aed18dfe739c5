// The natives of code image files (com.zelk.loader.CodeImageNatives): the identity of the
// running build that an image must match, whether an object lives in the library image (a
// compiled suite refers to it by address), and the SHA-256 digest that seals an image file
// (OpenSSL's libcrypto). Direct natives.
#include <openssl/sha.h>

#include <cstring>

#include "exceptions.h"
#include "vmstart.h"

using namespace zelk;

namespace {

/// The byte[] range [off, off + len) of b, checked; throws on a bad range.
uint8_t* checkedRange(Addr b, int32_t off, int32_t len) {
  if (b == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  int32_t n = ptr<ArrayHeader>(b)->length;
  if (off < 0 || len < 0 || off > n - len) throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  return ptr<uint8_t>(b + layout::ARRAY_DATA + static_cast<uint32_t>(off));
}

}  // namespace

extern "C" {

int32_t Java_com_zelk_loader_CodeImageNatives_buildKey() {
  return static_cast<int32_t>(vmCore().image.imageBuildKey());
}

int32_t Java_com_zelk_loader_CodeImageNatives_headerAddress() {
  return static_cast<int32_t>(vmCore().image.imageHeaderAddress());
}

int32_t Java_com_zelk_loader_CodeImageNatives_isLibraryObject(Addr o) {
  if (o == 0) return 0;
  // Objects outside the heap are the image's, except the array classes the run made in the
  // registry's record arena: their address differs from process to process, so an image must
  // name them. Inside the heap only records of a loaded image carry the image bits, and those
  // belong to a suite, not to the library.
  if (!vmCore().heap.inHeap(o)) return classRegistry().isDeviceClass(o) ? 0 : 1;
  return status::isLibraryImageObject(loadWord(o + layout::OBJ_STATUS)) ? 1 : 0;
}

void Java_com_zelk_loader_CodeImageNatives_sha256(Addr data, int32_t off, int32_t len, Addr out) {
  const uint8_t* in = checkedRange(data, off, len);
  uint8_t* digest = checkedRange(out, 0, SHA256_DIGEST_LENGTH);
  uint8_t md[SHA256_DIGEST_LENGTH];
  SHA256(in, static_cast<size_t>(len), md);
  std::memcpy(digest, md, sizeof md);
}

}  // extern "C"
