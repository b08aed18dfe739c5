// The natives of code image files (com.zelk.loader.CodeImageNatives): the identity of the
// running build that an image must match, whether an object lives in the library image (a
// compiled suite refers to it by address), and the SHA-256 digest that seals an image file
// (OpenSSL's libcrypto), fed in pieces through a state kept in a Java byte[] (the
// SHA256_CTX itself: plain words, no pointers, so the collector may move the array between
// calls). Direct natives.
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

/// Bytes of the Java byte[] that holds a digest's state (CodeImageNatives.STATE_BYTES).
constexpr int32_t kStateBytes = 128;
static_assert(sizeof(SHA256_CTX) <= kStateBytes, "the SHA-256 state must fit its Java array");

/// The SHA256_CTX held in the state array; throws when the array is too short.
SHA256_CTX* stateOf(Addr state) {
  return reinterpret_cast<SHA256_CTX*>(checkedRange(state, 0, kStateBytes));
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

// The low-level SHA-256 calls are the only form whose state is a plain struct of known size,
// which is what lets it live in a Java array; OpenSSL 3 marks them deprecated, not removed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

void Java_com_zelk_loader_CodeImageNatives_sha256Init(Addr state) {
  SHA256_Init(stateOf(state));
}

void Java_com_zelk_loader_CodeImageNatives_sha256Update(Addr state, Addr data, int32_t off, int32_t len) {
  SHA256_CTX* ctx = stateOf(state);
  const uint8_t* in = checkedRange(data, off, len);
  SHA256_Update(ctx, in, static_cast<size_t>(len));
}

void Java_com_zelk_loader_CodeImageNatives_sha256Final(Addr state, Addr out) {
  SHA256_CTX* ctx = stateOf(state);
  uint8_t* digest = checkedRange(out, 0, SHA256_DIGEST_LENGTH);
  uint8_t md[SHA256_DIGEST_LENGTH];
  SHA256_Final(md, ctx);
  std::memcpy(digest, md, sizeof md);
}

#pragma GCC diagnostic pop

}  // extern "C"
