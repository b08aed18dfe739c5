// The signature kit over libcrypto. Certificates are parsed from the caller's bytes on each
// call and freed before it returns; nothing is cached, so no call can see another's data.
#include "secglue.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace zelk::sec {
namespace {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

/// The certificate of exactly der[0, len), or null (trailing bytes are refused).
X509Ptr parse(const uint8_t* der, size_t len) {
  if (der == nullptr || len == 0 || len > LONG_MAX) return nullptr;
  const unsigned char* p = der;
  X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(len)));
  if (x && p != der + len) return nullptr;
  return x;
}

/// Copies n bytes to out when they fit; the length or kOutputTooSmall.
int32_t give(const void* data, size_t n, uint8_t* out, size_t cap) {
  if (n > cap || n > INT32_MAX) return kOutputTooSmall;
  if (n > 0) std::memcpy(out, data, n);
  return static_cast<int32_t>(n);
}

/// A name as one line of UTF-8 text, written to out.
int32_t nameText(const X509_NAME* name, uint8_t* out, size_t cap) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr) return kFieldAbsent;
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  int32_t r = give(data, n < 0 ? 0 : static_cast<size_t>(n), out, cap);
  BIO_free(bio);
  return r;
}

/// The first entry of nid in a name as UTF-8, written to out.
int32_t nameEntry(const X509_NAME* name, int nid, uint8_t* out, size_t cap) {
  int at = X509_NAME_get_index_by_NID(name, nid, -1);
  if (at < 0) return kFieldAbsent;
  ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
  unsigned char* utf8 = nullptr;
  int n = ASN1_STRING_to_UTF8(&utf8, s);
  if (n < 0) return kFieldAbsent;
  int32_t r = give(utf8, static_cast<size_t>(n), out, cap);
  OPENSSL_free(utf8);
  return r;
}

/// Reads the records of a length-prefixed sequence into certificates; false on bad input.
bool readRecords(const uint8_t* data, size_t len, std::vector<X509Ptr>& out) {
  size_t at = 0;
  while (at < len) {
    if (len - at < 4) return false;
    size_t n = (size_t{data[at]} << 24) | (size_t{data[at + 1]} << 16) | (size_t{data[at + 2]} << 8) | data[at + 3];
    at += 4;
    if (n > len - at) return false;
    X509Ptr x = parse(data + at, n);
    if (!x) return false;
    out.push_back(std::move(x));
    at += n;
  }
  return true;
}

}  // namespace

int32_t certField(const uint8_t* der, size_t len, CertField field, uint8_t* out, size_t cap) {
  X509Ptr x = parse(der, len);
  if (!x) return kNotACertificate;
  switch (field) {
    case CertField::Subject:
      return nameText(X509_get_subject_name(x.get()), out, cap);
    case CertField::Issuer:
      return nameText(X509_get_issuer_name(x.get()), out, cap);
    case CertField::Serial: {
      BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x.get()), nullptr);
      if (bn == nullptr) return kFieldAbsent;
      char* hex = BN_bn2hex(bn);
      BN_free(bn);
      if (hex == nullptr) return kFieldAbsent;
      int32_t r = give(hex, std::strlen(hex), out, cap);
      OPENSSL_free(hex);
      return r;
    }
    case CertField::PublicKeyBits: {
      ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(x.get());
      if (bits == nullptr) return kFieldAbsent;
      return give(ASN1_STRING_get0_data(bits), static_cast<size_t>(ASN1_STRING_length(bits)), out, cap);
    }
    case CertField::Organisation:
      return nameEntry(X509_get_subject_name(x.get()), NID_organizationName, out, cap);
    case CertField::Country:
      return nameEntry(X509_get_subject_name(x.get()), NID_countryName, out, cap);
  }
  return kFieldAbsent;
}

int32_t certKeyUsage(const uint8_t* der, size_t len) {
  X509Ptr x = parse(der, len);
  if (!x) return INT32_MIN;
  uint32_t flags = X509_get_extension_flags(x.get());
  if ((flags & EXFLAG_XKUSAGE) == 0) return -1;
  uint32_t xku = X509_get_extended_key_usage(x.get());
  int32_t mask = 0;
  if (xku & XKU_SSL_SERVER) mask |= 2;
  if (xku & XKU_SSL_CLIENT) mask |= 4;
  if (xku & XKU_CODE_SIGN) mask |= 8;
  if (xku & XKU_SMIME) mask |= 0x10;
  if (xku & XKU_TIMESTAMP) mask |= 0x100;
  return mask == 0 ? -1 : mask;
}

static_assert(sizeof(SHA_CTX) <= kSha1StateSize, "the SHA-1 state fits the caller's buffer");

void sha1Begin(uint8_t* state) {
  SHA_CTX c;
  SHA1_Init(&c);
  std::memcpy(state, &c, sizeof c);
}

void sha1Update(uint8_t* state, const uint8_t* data, size_t len) {
  SHA_CTX c;
  std::memcpy(&c, state, sizeof c);
  SHA1_Update(&c, data, len);
  std::memcpy(state, &c, sizeof c);
}

void sha1End(uint8_t* state, uint8_t* out) {
  SHA_CTX c;
  std::memcpy(&c, state, sizeof c);
  SHA1_Final(out, &c);
  std::memcpy(state, &c, sizeof c);
}

int32_t verifySha1Rsa(const uint8_t* certDer, size_t certLen, const uint8_t* digest, size_t digestLen,
                      const uint8_t* sig, size_t sigLen) {
  X509Ptr x = parse(certDer, certLen);
  if (!x || digestLen != SHA_DIGEST_LENGTH || sig == nullptr || sigLen == 0) return -1;
  EVP_PKEY* key = X509_get0_pubkey(x.get());
  if (key == nullptr || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) return -1;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  if (ctx == nullptr) return -1;
  int32_t result = -1;
  if (EVP_PKEY_verify_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
      EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1()) > 0) {
    int rc = EVP_PKEY_verify(ctx, sig, sigLen, digest, digestLen);
    result = rc == 1 ? 1 : rc == 0 ? 0 : 0;
  }
  EVP_PKEY_CTX_free(ctx);
  return result;
}

int32_t verifyChain(const uint8_t* chain, size_t chainLen, const uint8_t* roots, size_t rootsLen) {
  std::vector<X509Ptr> certs;
  std::vector<X509Ptr> anchors;
  if (!readRecords(chain, chainLen, certs) || certs.empty() || !readRecords(roots, rootsLen, anchors)) return -2;
  if (anchors.empty()) return -1;
  X509_STORE* store = X509_STORE_new();
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  int32_t result = -1;
  if (store != nullptr && untrusted != nullptr && ctx != nullptr) {
    bool ok = true;
    for (auto& a : anchors) ok = ok && X509_STORE_add_cert(store, a.get()) == 1;
    for (size_t i = 1; i < certs.size(); i++) ok = ok && sk_X509_push(untrusted, certs[i].get()) > 0;
    // Store roots need not be self-signed: each is an anchor because the store holds it.
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_set_depth(store, 8);
    if (ok && X509_STORE_CTX_init(ctx, store, certs[0].get(), untrusted) == 1 && X509_verify_cert(ctx) == 1) {
      STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(ctx);
      int n = built == nullptr ? 0 : sk_X509_num(built);
      X509* top = n > 0 ? sk_X509_value(built, n - 1) : nullptr;
      for (size_t i = 0; top != nullptr && i < anchors.size(); i++) {
        if (X509_cmp(top, anchors[i].get()) == 0) {
          result = static_cast<int32_t>(i);
          break;
        }
      }
    }
  }
  X509_STORE_CTX_free(ctx);
  sk_X509_free(untrusted);
  X509_STORE_free(store);
  return result;
}

}  // namespace zelk::sec
