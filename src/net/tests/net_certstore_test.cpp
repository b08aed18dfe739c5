// Certificate store directories: DER files, PEM bundles, damaged and oversized files skipped,
// a missing directory empty, file-name order kept.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net_certstore.h"

namespace {

// A fresh self-signed certificate with the common name cn.
X509* makeCertificate(const char* cn) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  // Subject and issuer are the same name, which makes the certificate self-signed. Both must be
  // set before X509_sign, because the signature covers them.
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  // The certificate holds its own reference to the public key, so this one can go.
  EVP_PKEY_free(key);
  return cert;
}

std::vector<uint8_t> der(X509* cert) {
  // With a null pointer i2d_X509 allocates the buffer itself, and OPENSSL_free must release it.
  unsigned char* out = nullptr;
  int n = i2d_X509(cert, &out);
  std::vector<uint8_t> v(out, out + n);
  OPENSSL_free(out);
  return v;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string pem(X509* cert) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(b, &data);
  // data points into the BIO's own memory, so the bytes are copied before BIO_free.
  std::string s(data, n);
  BIO_free(b);
  return s;
}

TEST(NetCertStoreTest, ReadsDerAndPemAndSkipsTheRest) {
  // mkdtemp overwrites the X characters in place, so this has to be a writable array.
  char dirTemplate[] = "/tmp/zelk-certstore-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dirTemplate));
  std::string dir = dirTemplate;
  X509* a = makeCertificate("a");
  X509* b = makeCertificate("b");
  X509* c = makeCertificate("c");
  std::vector<uint8_t> derA = der(a);
  writeFile(dir + "/1-a.der", std::string(derA.begin(), derA.end()));
  // The line feed after the leading text puts the first BEGIN marker at the start of a line, where
  // PEM needs it.
  writeFile(dir + "/2-bundle.pem", "comment\n" + pem(b) + pem(c));
  // AAAA is valid base64 for three zero bytes, which are no certificate.
  writeFile(dir + "/3-damaged.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  writeFile(dir + "/4-truncated.der", std::string(derA.begin(), derA.begin() + derA.size() / 2));
  writeFile(dir + "/5-huge.pem", std::string(70 * 1024, 'x') + pem(a));
  writeFile(dir + "/6-empty", "");
  mkdir((dir + "/7-folder").c_str(), 0700);
  CertificateList list;
  CERT_readStore(dir, &list);
  // One from the DER file plus two from the bundle; a wrong count stops here, before the indexing
  // below.
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(derA, list[0]);
  EXPECT_EQ(der(b), list[1]);
  EXPECT_EQ(der(c), list[2]);
  CertificateList none;
  CERT_readStore(dir + "/missing", &none);
  EXPECT_TRUE(none.empty());
  X509_free(a);
  X509_free(b);
  X509_free(c);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
