// Reads certificate store directories (see net_certstore.h) through OpenSSL's decoders.
#include "net_certstore.h"

#include <dirent.h>
#include <sys/stat.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>

namespace {

// Turns a directory of certificate files into one list of DER encodings. Names are collected and
// sorted first, then each file is read whole and decoded as DER or, failing that, as PEM. The
// certificate limit counts the whole list, including entries the caller already had in it.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxCertificates = 256;

// Appends the DER encoding of a certificate.
void appendDer(X509* cert, CertificateList* out) {
  // A null pointer makes i2d_X509 allocate the buffer, which must be released with OPENSSL_free.
  unsigned char* der = nullptr;
  int n = i2d_X509(cert, &der);
  if (n > 0) out->push_back(std::vector<uint8_t>(der, der + n));
  OPENSSL_free(der);
}

// The certificates of one file's bytes: one DER certificate, else every PEM certificate.
void decodeFile(const std::vector<uint8_t>& bytes, CertificateList* out) {
  // d2i_X509 advances the pointer it is given, so it gets a copy.
  const unsigned char* p = bytes.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
  if (cert) {
    appendDer(cert, out);
    X509_free(cert);
    ERR_clear_error();
    return;
  }
  BIO* b = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  if (!b) return;
  // The loop also ends at the first block that fails to decode, keeping those before it. Even a
  // normal end queues an OpenSSL error, hence the clearing below.
  while (out->size() < kMaxCertificates && (cert = PEM_read_bio_X509(b, nullptr, nullptr, nullptr)) != nullptr) {
    appendDer(cert, out);
    X509_free(cert);
  }
  BIO_free(b);
  ERR_clear_error();
}

// The bytes of a regular file of at most kMaxFileBytes; false otherwise.
bool readSmallFile(const std::string& path, std::vector<uint8_t>* bytes) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<size_t>(st.st_size) > kMaxFileBytes) {
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t n = std::fread(bytes->data(), 1, bytes->size(), f);
  std::fclose(f);
  bytes->resize(n);
  return n > 0;
}

}  // namespace

void CERT_readStore(const std::string& hostPath, CertificateList* out) {
  DIR* d = opendir(hostPath.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  // readdir gives no fixed order; sorting compares bytes, so "10.pem" comes before "9.pem".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (out->size() >= kMaxCertificates) break;
    std::vector<uint8_t> bytes;
    if (readSmallFile(hostPath + "/" + name, &bytes)) decodeFile(bytes, out);
  }
  if (out->size() > kMaxCertificates) out->resize(kMaxCertificates);
}
