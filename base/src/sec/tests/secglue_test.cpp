// The signature kit against a PKI made here: a root, an intermediate and signers, expired and
// non-CA issuers, key usages, fields, SHA-1 against known digests, and RSA/SHA-1 signatures.
#include "secglue.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <string>
#include <vector>

namespace {

using namespace zelk::sec;
using Bytes = std::vector<uint8_t>;

/// A key pair of the test PKI.
EVP_PKEY* newKey() {
  // The caller owns the key and frees it with EVP_PKEY_free. The size matters elsewhere: 1024 bits
  // gives 128-byte signatures and the 140-byte key checked in FieldsOfACertificate.
  EVP_PKEY* k = EVP_RSA_gen(1024);
  EXPECT_NE(k, nullptr) << "key generation";
  return k;
}

/// Adds an extension given in the config form.
void addExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  // A failed assertion returns from addExt alone, so makeCert would carry on and sign a
  // certificate that lacks the extension.
  ASSERT_NE(e, nullptr) << value;
  // The certificate takes a copy, appended at the end by -1, so e is still ours to free.
  X509_add_ext(cert, e, -1);
  X509_EXTENSION_free(e);
}

/// A certificate for key named cn, signed by issuerKey (itself when issuer is null).
X509* makeCert(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca, long fromDays,
               long toDays, const char* eku = nullptr, const char* org = "Zelk Test", long serial = 7) {
  X509* x = X509_new();
  // Version numbers are stored from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Offsets count from now, in seconds, so negative days lie in the past: -30 and -1 make a
  // certificate that expired yesterday.
  X509_gmtime_adj(X509_getm_notBefore(x), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(x), toDays * 86400);
  X509_NAME* n = X509_get_subject_name(x);
  // Entries are appended in the order C, O, CN. RFC 2253 text runs backwards, which is why the
  // tests expect "CN=Signer,O=Zelk Test,C=FI".
  X509_NAME_add_entry_by_txt(n, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("FI"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(n, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(org), -1, -1, 0);
  X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  // n points into x, so a self-signed certificate must have its subject complete before the name
  // is copied to the issuer.
  X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : n);
  X509_set_pubkey(x, key);
  addExt(x, issuer ? issuer : x, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
  if (ca) addExt(x, issuer ? issuer : x, NID_key_usage, "critical,keyCertSign,cRLSign");
  if (eku) addExt(x, issuer ? issuer : x, NID_ext_key_usage, eku);
  // Signing comes last because the signature covers the names, dates, key and extensions set
  // above; a later change would invalidate it. The SHA-256 here is unrelated to the SHA-1
  // signatures that signSha1 makes.
  EXPECT_GT(X509_sign(x, issuerKey, EVP_sha256()), 0);
  return x;
}

/// The DER bytes of a certificate.
Bytes der(X509* x) {
  unsigned char* p = nullptr;
  // With p null, i2d_X509 allocates the buffer itself, hence the OPENSSL_free once the bytes are
  // copied.
  int n = i2d_X509(x, &p);
  Bytes b(p, p + n);
  OPENSSL_free(p);
  return b;
}

/// Length-prefixed records of the certificates.
Bytes records(std::initializer_list<X509*> certs) {
  Bytes out;
  for (X509* c : certs) {
    Bytes d = der(c);
    uint32_t n = static_cast<uint32_t>(d.size());
    // Storing into a byte keeps the low eight bits of each shift, giving a big-endian length:
    // 0x0254 becomes 0, 0, 2, 0x54.
    out.push_back(n >> 24);
    out.push_back(n >> 16);
    out.push_back(n >> 8);
    out.push_back(n);
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}

/// A field as text.
std::string field(X509* x, CertField f) {
  Bytes d = der(x);
  uint8_t out[512];
  int32_t n = certField(d.data(), d.size(), f, out, sizeof out);
  // A negative code becomes text such as "<-2>", so a failed comparison shows the code and an
  // absent field differs from an empty one.
  return n < 0 ? "<" + std::to_string(n) + ">" : std::string(reinterpret_cast<char*>(out), n);
}

/// A PKCS #1 v1.5 SHA-1 signature by key over data.
Bytes signSha1(EVP_PKEY* key, const Bytes& data) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // No padding is chosen, so the RSA key signs with OpenSSL's default, PKCS #1 v1.5, which is what
  // verifySha1Rsa expects.
  EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, key);
  size_t n = 0;
  // The call without a buffer sets n to the largest possible size; the second call signs and sets
  // n to the length really written.
  EVP_DigestSign(md, nullptr, &n, data.data(), data.size());
  Bytes sig(n);
  EVP_DigestSign(md, sig.data(), &n, data.data(), data.size());
  EVP_MD_CTX_free(md);
  sig.resize(n);
  return sig;
}

/// SHA-1 of data through the kit.
Bytes sha1(const Bytes& data, size_t piece) {
  uint8_t state[kSha1StateSize];
  sha1Begin(state);
  // piece must be above zero or the loop would not advance. The last piece may be shorter, and
  // empty data goes straight from sha1Begin to sha1End.
  for (size_t at = 0; at < data.size(); at += piece) {
    sha1Update(state, data.data() + at, std::min(piece, data.size() - at));
  }
  Bytes out(20);
  sha1End(state, out.data());
  return out;
}

/// The hexadecimal text of bytes.
std::string hex(const Bytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

// A small PKI built afresh for each test. Members are initialised in declaration order, so keys
// must stand before certificates and issuers before what they sign.
struct Pki : ::testing::Test {
  EVP_PKEY* rootKey = newKey();
  EVP_PKEY* otherRootKey = newKey();
  EVP_PKEY* midKey = newKey();
  EVP_PKEY* signerKey = newKey();
  X509* root = makeCert("Root", rootKey, nullptr, rootKey, true, -1, 3650);
  X509* otherRoot = makeCert("Other Root", otherRootKey, nullptr, otherRootKey, true, -1, 3650);
  X509* mid = makeCert("Intermediate", midKey, root, rootKey, true, -1, 3650);
  X509* signer = makeCert("Signer", signerKey, mid, midKey, false, -1, 365, "codeSigning");
  X509* direct = makeCert("Direct", signerKey, root, rootKey, false, -1, 365);
  X509* expired = makeCert("Expired", signerKey, root, rootKey, false, -30, -1);
  X509* notYet = makeCert("Not yet", signerKey, root, rootKey, false, 10, 20);
  // It shares midKey with mid but is marked CA:FALSE. The signature on underLeaf is therefore
  // valid, and the CA constraint is what must refuse the chain.
  X509* leafIssuer = makeCert("Leaf issuer", midKey, root, rootKey, false, -1, 3650);
  X509* underLeaf = makeCert("Under leaf", signerKey, leafIssuer, midKey, false, -1, 365);

  ~Pki() override {
    // The certificates hold their own references to their public keys, so keys and certificates
    // can be released in either order.
    for (X509* x : {root, otherRoot, mid, signer, direct, expired, notYet, leafIssuer, underLeaf}) X509_free(x);
    for (EVP_PKEY* k : {rootKey, otherRootKey, midKey, signerKey}) EVP_PKEY_free(k);
  }
};

TEST_F(Pki, ChainsVerifyOnlyToAStoreRootWithinDatesThroughCaIssuers) {
  struct Case {
    const char* what;
    Bytes chain;
    Bytes roots;
    int32_t expected;
  };
  // A non-negative expectation is the anchor's position in the roots: with {otherRoot, root} the
  // signer's chain ends at root, so 1. The self-signed root inside a chain must not count as an
  // anchor.
  std::vector<Case> cases = {
      {"signer through the intermediate", records({signer, mid}), records({otherRoot, root}), 1},
      {"intermediates in any order", records({signer, root, mid}), records({root}), 0},
      {"signed by the root itself", records({direct}), records({root}), 0},
      {"root not in the store", records({signer, mid}), records({otherRoot}), -1},
      {"intermediate missing", records({signer}), records({root}), -1},
      {"expired signer", records({expired}), records({root}), -1},
      {"signer not yet valid", records({notYet}), records({root}), -1},
      {"issuer that is not a CA", records({underLeaf, leafIssuer}), records({root}), -1},
      {"root given in the chain only", records({signer, mid, root}), records({otherRoot}), -1},
      {"no roots at all", records({direct}), Bytes{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, verifyChain(c.chain.data(), c.chain.size(), c.roots.data(), c.roots.size())) << c.what;
  }
}

TEST_F(Pki, ChainInputThatIsNotRecordsOfCertificatesIsRefused) {
  Bytes good = records({direct});
  Bytes roots = records({root});
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes hugeLength = good;
  // The length's top byte becomes 0x7f, claiming about two billion bytes. It stays positive as a
  // signed 32-bit number, so a sign check alone would not catch it.
  hugeLength[0] = 0x7f;
  // The record is well formed, with a length of 3 and three bytes, but its content is not a
  // certificate.
  Bytes garbage = {0, 0, 0, 3, 1, 2, 3};
  Bytes shortHead = {0, 0};
  for (const Bytes* b : {&truncated, &hugeLength, &garbage, &shortHead}) {
    // Each malformed input is tried as the chain and then as the roots, with the other side good,
    // so both parsers must report it.
    EXPECT_EQ(-2, verifyChain(b->data(), b->size(), roots.data(), roots.size()));
    EXPECT_EQ(-2, verifyChain(good.data(), good.size(), b->data(), b->size()));
  }
  // An empty chain has no signer and is bad input, whereas empty roots in the test above merely
  // give -1.
  EXPECT_EQ(-2, verifyChain(nullptr, 0, roots.data(), roots.size())) << "an empty chain";
}

TEST_F(Pki, FieldsOfACertificate) {
  EXPECT_EQ("CN=Signer,O=Zelk Test,C=FI", field(signer, CertField::Subject));
  EXPECT_EQ("CN=Intermediate,O=Zelk Test,C=FI", field(signer, CertField::Issuer));
  EXPECT_EQ("07", field(signer, CertField::Serial));
  EXPECT_EQ("Zelk Test", field(signer, CertField::Organisation));
  EXPECT_EQ("FI", field(signer, CertField::Country));
  // The sum is 3 bytes of sequence header, 132 for the modulus (3 of header, a zero byte, 128 of
  // value) and 5 for the exponent 65537.
  EXPECT_EQ(140u, field(signer, CertField::PublicKeyBits).size()) << "RSA-1024 public key DER";
  Bytes d = der(signer);
  uint8_t tiny[4];
  EXPECT_EQ(kOutputTooSmall, certField(d.data(), d.size(), CertField::Subject, tiny, sizeof tiny));
  Bytes cut(d.begin(), d.end() - 1);
  // tiny is too small for the subject as well, so this also fixes the order of checks: parsing
  // fails before the output size is considered.
  EXPECT_EQ(kNotACertificate, certField(cut.data(), cut.size(), CertField::Subject, tiny, sizeof tiny));
  Bytes longer = d;
  longer.push_back(0);
  EXPECT_EQ(kNotACertificate, certField(longer.data(), longer.size(), CertField::Subject, tiny, sizeof tiny))
      << "trailing bytes are not part of a certificate";
}

TEST_F(Pki, ExtendedKeyUsageMask) {
  EVP_PKEY* k = newKey();
  struct Case {
    const char* eku;
    int32_t mask;
  };
  // The last mask is the sum of its purposes: 2 + 4 + 0x10 + 0x100 = 0x116.
  for (const Case& c : {Case{nullptr, -1}, Case{"serverAuth", 2}, Case{"codeSigning", 8},
                        Case{"serverAuth,clientAuth,emailProtection,timeStamping", 0x116}}) {
    X509* x = makeCert("K", k, nullptr, k, true, -1, 10, c.eku);
    Bytes d = der(x);
    EXPECT_EQ(c.mask, certKeyUsage(d.data(), d.size())) << (c.eku ? c.eku : "none");
    X509_free(x);
  }
  EVP_PKEY_free(k);
  uint8_t junk[3] = {1, 2, 3};
  EXPECT_EQ(INT32_MIN, certKeyUsage(junk, sizeof junk));
}

TEST(Sha1, KnownDigestsInAnyPieces) {
  std::string abc = "abc";
  Bytes a(abc.begin(), abc.end());
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", hex(sha1(a, 1)));
  Bytes million(1000000, 'a');
  EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", hex(sha1(million, 1024)));
  // Pieces of 999 do not line up with SHA-1's 64-byte blocks and leave a final piece of one byte,
  // which exercises the buffering between updates.
  EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", hex(sha1(million, 999)));
  EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", hex(sha1(Bytes{}, 1)));
}

TEST_F(Pki, Sha1RsaSignatures) {
  Bytes jar(5000);
  for (size_t i = 0; i < jar.size(); i++) jar[i] = static_cast<uint8_t>(i * 7);
  Bytes sig = signSha1(signerKey, jar);
  Bytes cert = der(signer);
  Bytes digest = sha1(jar, 1024);
  // signSha1 hashes the data inside OpenSSL while digest comes from the kit's own calls, so a
  // match also confirms that both digests agree.
  EXPECT_EQ(1, verifySha1Rsa(cert.data(), cert.size(), digest.data(), digest.size(), sig.data(), sig.size()));
  Bytes changed = jar;
  changed[1234] ^= 1;
  Bytes d2 = sha1(changed, 1024);
  EXPECT_EQ(0, verifySha1Rsa(cert.data(), cert.size(), d2.data(), d2.size(), sig.data(), sig.size()))
      << "one byte of the JAR changed";
  Bytes other = der(root);
  // The root's key has the same size as the signer's, so the signature length fits and the
  // mismatch itself yields 0.
  EXPECT_EQ(0, verifySha1Rsa(other.data(), other.size(), digest.data(), digest.size(), sig.data(), sig.size()))
      << "another key";
  Bytes shortSig(sig.begin(), sig.begin() + 10);
  // A signature of 10 bytes instead of 128 counts as a wrong signature, 0, not as unusable input,
  // -1.
  EXPECT_EQ(0, verifySha1Rsa(cert.data(), cert.size(), digest.data(), digest.size(), shortSig.data(),
                             shortSig.size()));
  EXPECT_EQ(-1, verifySha1Rsa(cert.data(), cert.size() - 3, digest.data(), digest.size(), sig.data(), sig.size()))
      << "not a certificate";
  EXPECT_EQ(-1, verifySha1Rsa(cert.data(), cert.size(), digest.data(), 19, sig.data(), sig.size()))
      << "not a SHA-1 digest";
}

}  // namespace
