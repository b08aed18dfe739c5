// The signature kit of the installer and the certificate store, over OpenSSL's libcrypto:
// X.509 fields, SHA-1, SHA1withRSA verification and chain verification against a set of
// trusted roots. Every function takes plain byte ranges and checks them; none keeps state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk::sec {

/// Fields certField can read.
enum class CertField : int32_t {
  Subject = 0,       ///< the subject name as one line of text (RFC 2253 order)
  Issuer = 1,        ///< the issuer name, the same form
  Serial = 2,        ///< the serial number in upper-case hexadecimal
  PublicKeyBits = 3, ///< the bytes of the subjectPublicKey bit string
  Organisation = 4,  ///< the subject's organisation (2.5.4.10), UTF-8
  Country = 5,       ///< the subject's country (2.5.4.6), UTF-8
};

/// Results of certField beyond a length.
constexpr int32_t kNotACertificate = -1;
constexpr int32_t kFieldAbsent = -2;
constexpr int32_t kOutputTooSmall = -3;

/// Writes a field of the DER certificate der[0, len) into out[0, cap); its length or a code.
int32_t certField(const uint8_t* der, size_t len, CertField field, uint8_t* out, size_t cap);

/// The extended key usage bit mask (2 server, 4 client, 8 code signing, 0x10 e-mail,
/// 0x100 time stamping; -1 without the extension or those purposes); INT32_MIN not a certificate.
int32_t certKeyUsage(const uint8_t* der, size_t len);

/// Size of the SHA-1 state kept by callers between sha1Begin, sha1Update and sha1End.
constexpr size_t kSha1StateSize = 128;

/// Starts a SHA-1 digest in state[kSha1StateSize].
void sha1Begin(uint8_t* state);
/// Adds data[0, len) to the digest.
void sha1Update(uint8_t* state, const uint8_t* data, size_t len);
/// Writes the 20-byte digest to out.
void sha1End(uint8_t* state, uint8_t* out);

/// Whether sig is a PKCS #1 v1.5 RSA signature by the certificate's key over a SHA-1 digest:
/// 1 it is, 0 it is not, -1 the certificate, its key or the signature cannot be used.
int32_t verifySha1Rsa(const uint8_t* certDer, size_t certLen, const uint8_t* digest, size_t digestLen,
                      const uint8_t* sig, size_t sigLen);

/// Verifies a chain against roots. chain and roots are sequences of records, each a 4-byte
/// big-endian length and that many DER bytes; the chain's first record is the signer, the
/// others are intermediates in any order. Only the roots are anchors; validity dates, CA
/// constraints and path lengths are checked, the depth is at most 8.
/// Returns the index of the anchoring root, -1 when no chain verifies, -2 on bad input.
int32_t verifyChain(const uint8_t* chain, size_t chainLen, const uint8_t* roots, size_t rootsLen);

}  // namespace zelk::sec
