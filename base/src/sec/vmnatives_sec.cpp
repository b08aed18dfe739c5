// The Java natives of com.zelk.ams.CryptoKit over the signature kit. All are direct natives
// that allocate nothing on the Java heap, so the arrays they are given stay put for the call;
// every range is checked against its array before the kit sees it.
#include <cstring>

#include "exceptions.h"
#include "layout.h"
#include "objectmodel.h"
#include "secglue.h"
#include "vmword.h"

namespace {

using zelk::Addr;
using zelk::RtException;

/// Throws NullPointerException for a null reference.
void requireNonNull(Addr o) {
  if (o == 0) zelk::throwKindFromNative(RtException::NullPointer, nullptr);
}

/// The length of a Java byte array (NullPointerException for null).
int32_t lengthOf(Addr array) {
  requireNonNull(array);
  return zelk::ptr<zelk::ArrayHeader>(array)->length;
}

/// The bytes of a Java byte array from off for len; ArrayIndexOutOfBoundsException outside it.
uint8_t* byteRange(Addr array, int32_t off, int32_t len) {
  int32_t length = lengthOf(array);
  if (off < 0 || len < 0 || off > length - len) {
    zelk::throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  }
  return zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA) + off;
}

/// The whole of a Java byte array.
uint8_t* whole(Addr array) { return byteRange(array, 0, lengthOf(array)); }

}  // namespace

extern "C" {

int32_t Java_com_zelk_ams_CryptoKit_certField(Addr der, int32_t field, Addr out) {
  if (field < 0 || field > 5) zelk::throwKindFromNative(RtException::IllegalArgument, "field");
  const uint8_t* d = whole(der);
  uint8_t* o = whole(out);
  return zelk::sec::certField(d, static_cast<size_t>(lengthOf(der)), static_cast<zelk::sec::CertField>(field), o,
                              static_cast<size_t>(lengthOf(out)));
}

int32_t Java_com_zelk_ams_CryptoKit_certKeyUsage(Addr der) {
  const uint8_t* d = whole(der);
  return zelk::sec::certKeyUsage(d, static_cast<size_t>(lengthOf(der)));
}

void Java_com_zelk_ams_CryptoKit_sha1(Addr state, int32_t op, Addr data, int32_t off, int32_t len) {
  if (lengthOf(state) < static_cast<int32_t>(zelk::sec::kSha1StateSize)) {
    zelk::throwKindFromNative(RtException::IllegalArgument, "state");
  }
  uint8_t* s = whole(state);
  switch (op) {
    case 0:
      zelk::sec::sha1Begin(s);
      return;
    case 1:
      zelk::sec::sha1Update(s, byteRange(data, off, len), static_cast<size_t>(len));
      return;
    case 2:
      zelk::sec::sha1End(s, byteRange(data, off, 20));
      return;
    default:
      zelk::throwKindFromNative(RtException::IllegalArgument, "op");
  }
}

int32_t Java_com_zelk_ams_CryptoKit_verifySha1Rsa(Addr cert, Addr digest, Addr sig) {
  const uint8_t* c = whole(cert);
  const uint8_t* d = whole(digest);
  const uint8_t* s = whole(sig);
  return zelk::sec::verifySha1Rsa(c, static_cast<size_t>(lengthOf(cert)), d, static_cast<size_t>(lengthOf(digest)),
                                  s, static_cast<size_t>(lengthOf(sig)));
}

int32_t Java_com_zelk_ams_CryptoKit_verifyChain(Addr chain, Addr roots) {
  const uint8_t* c = whole(chain);
  const uint8_t* r = whole(roots);
  return zelk::sec::verifyChain(c, static_cast<size_t>(lengthOf(chain)), r, static_cast<size_t>(lengthOf(roots)));
}

}  // extern "C"
