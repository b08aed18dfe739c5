// Fuzzes the signature kit with arbitrary bytes as certificates, chains and signatures: every
// call must return a code, never read outside its input or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "secglue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zelk::sec;
  uint8_t out[512];
  for (int f = 0; f <= 5; f++) certField(data, size, static_cast<CertField>(f), out, sizeof out);
  certKeyUsage(data, size);
  size_t half = size / 2;
  verifyChain(data, half, data + half, size - half);
  uint8_t digest[20] = {};
  verifySha1Rsa(data, half, digest, sizeof digest, data + half, size - half);
  return 0;
}
