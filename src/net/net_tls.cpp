// TLS client sessions over OpenSSL memory BIOs (see net_tls.h).
#include "net_tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

struct TlsSession {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  BIO* in = nullptr;   // records from the peer
  BIO* out = nullptr;  // records for the peer
  X509* leaf = nullptr;  // the server's certificate as the verification saw it
  int32_t reason = 14;
  bool dnsNames = false;
};

namespace {

// The certificate reason of an OpenSSL verification result.
int32_t reasonOf(long verify) {
  switch (verify) {
    case X509_V_ERR_CERT_HAS_EXPIRED: return 3;
    case X509_V_ERR_CERT_NOT_YET_VALID: return 6;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return 8;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED: return 2;
    case X509_V_ERR_INVALID_CA: return 4;
    case X509_V_ERR_INVALID_PURPOSE: return 10;
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION: return 1;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE: return 11;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return 7;
    default: return 14;
  }
}

// Whether a certificate lists at least one DNS name among its subject alternative names.
bool hasDnsNames(X509* cert) {
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return false;
  bool found = false;
  for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
    if (sk_GENERAL_NAME_value(names, i)->type == GEN_DNS) found = true;
  }
  GENERAL_NAMES_free(names);
  return found;
}

// The verification callback: keeps the server's certificate (depth 0), which a failed
// handshake does not leave in the session; the verdict stays OpenSSL's.
int keepLeaf(int ok, X509_STORE_CTX* store) {
  if (X509_STORE_CTX_get_error_depth(store) != 0) return ok;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* s = ssl ? static_cast<TlsSession*>(SSL_get_app_data(ssl)) : nullptr;
  X509* cert = X509_STORE_CTX_get_current_cert(store);
  if (s && cert && !s->leaf && X509_up_ref(cert) == 1) s->leaf = cert;
  return ok;
}

// Records the reason of a failed handshake.
void noteFailure(TlsSession* s) {
  long verify = SSL_get_verify_result(s->ssl);
  s->reason = verify == X509_V_OK ? 14 : reasonOf(verify);
  if (s->reason == 7 && s->leaf) s->dnsNames = hasDnsNames(s->leaf);
  ERR_clear_error();
}

// Milliseconds since 1970 of an ASN.1 time, 0 when unreadable.
long long millisOf(const ASN1_TIME* t) {
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  return static_cast<long long>(timegm(&tm)) * 1000;
}

// The one-line text of a name (RFC 2253 form: the certificate's own fields, escaped).
std::string nameText(const X509_NAME* name) {
  BIO* b = BIO_new(BIO_s_mem());
  if (!b) return std::string();
  X509_NAME_print_ex(b, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  long n = BIO_get_mem_data(b, &data);
  std::string s(data ? data : "", n > 0 ? static_cast<size_t>(n) : 0);
  BIO_free(b);
  return s;
}

}  // namespace

TlsSession* TLS_create(const char* host) {
  auto* s = new (std::nothrow) TlsSession;
  if (!s) return nullptr;
  s->ctx = SSL_CTX_new(TLS_client_method());
  if (!s->ctx) {
    delete s;
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(s->ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(s->ctx, SSL_VERIFY_PEER, keepLeaf);
  s->ssl = SSL_new(s->ctx);
  s->in = BIO_new(BIO_s_mem());
  s->out = BIO_new(BIO_s_mem());
  if (!s->ssl || !s->in || !s->out) {
    if (s->in) BIO_free(s->in);
    if (s->out) BIO_free(s->out);
    s->in = s->out = nullptr;
    TLS_free(s);
    return nullptr;
  }
  SSL_set_app_data(s->ssl, s);
  BIO_set_mem_eof_return(s->in, -1);
  SSL_set_bio(s->ssl, s->in, s->out);
  SSL_set_connect_state(s->ssl);
  SSL_set_tlsext_host_name(s->ssl, host);
  X509_VERIFY_PARAM* param = SSL_get0_param(s->ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host) != 1) X509_VERIFY_PARAM_set1_host(param, host, 0);
  return s;
}

void TLS_free(TlsSession* s) {
  if (!s) return;
  if (s->leaf) X509_free(s->leaf);
  if (s->ssl) SSL_free(s->ssl);  // frees the BIOs it owns
  if (s->ctx) SSL_CTX_free(s->ctx);
  delete s;
}

int32_t TLS_addTrustAnchor(TlsSession* s, const uint8_t* bytes, int32_t length) {
  if (length <= 0) return 0;
  const unsigned char* p = bytes;
  X509* cert = d2i_X509(nullptr, &p, length);
  if (!cert) {
    BIO* b = BIO_new_mem_buf(bytes, length);
    if (b) {
      cert = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
      BIO_free(b);
    }
  }
  ERR_clear_error();
  if (!cert) return 0;
  int ok = X509_STORE_add_cert(SSL_CTX_get_cert_store(s->ctx), cert);
  X509_free(cert);
  ERR_clear_error();
  return ok == 1 ? 1 : 0;
}

int32_t TLS_feed(TlsSession* s, const uint8_t* bytes, int32_t length) {
  if (length <= 0) return 0;
  int n = BIO_write(s->in, bytes, length);
  return n > 0 ? n : 0;
}

int32_t TLS_handshake(TlsSession* s) {
  int r = SSL_do_handshake(s->ssl);
  if (r == 1) return kTlsDone;
  int e = SSL_get_error(s->ssl, r);
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return kTlsWantRead;
  noteFailure(s);
  return kTlsFailed;
}

int32_t TLS_pendingOutput(TlsSession* s) { return static_cast<int32_t>(BIO_ctrl_pending(s->out)); }

int32_t TLS_drain(TlsSession* s, uint8_t* buffer, int32_t size) {
  if (size <= 0 || BIO_ctrl_pending(s->out) == 0) return 0;
  int n = BIO_read(s->out, buffer, size);
  return n > 0 ? n : 0;
}

int32_t TLS_write(TlsSession* s, const uint8_t* bytes, int32_t length) {
  if (length <= 0) return 0;
  int n = SSL_write(s->ssl, bytes, length);
  if (n > 0) return n;
  ERR_clear_error();
  return kTlsFailed;
}

int32_t TLS_read(TlsSession* s, uint8_t* buffer, int32_t size) {
  if (size <= 0) return 0;
  int n = SSL_read(s->ssl, buffer, size);
  if (n > 0) return n;
  int e = SSL_get_error(s->ssl, n);
  ERR_clear_error();
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return kTlsWantRead;
  if (e == SSL_ERROR_ZERO_RETURN) return kTlsClosed;
  return kTlsFailed;
}

void TLS_close(TlsSession* s) {
  SSL_shutdown(s->ssl);
  ERR_clear_error();
}

int32_t TLS_failureReason(TlsSession* s) { return s->reason; }

int32_t TLS_failureHadDnsNames(TlsSession* s) { return s->dnsNames ? 1 : 0; }

int32_t TLS_version(TlsSession* s) { return SSL_is_init_finished(s->ssl) ? SSL_version(s->ssl) : 0; }

int32_t TLS_cipherName(TlsSession* s, char* buffer, int32_t size) {
  const char* name = SSL_get_cipher_name(s->ssl);
  if (!name) name = "";
  int32_t n = static_cast<int32_t>(std::strlen(name));
  if (n + 1 > size) return -1;
  std::memcpy(buffer, name, n + 1);
  return n;
}

int32_t TLS_peerCertificateText(TlsSession* s, char* buffer, int32_t size) {
  X509* cert = SSL_get1_peer_certificate(s->ssl);
  if (!cert && s->leaf && X509_up_ref(s->leaf) == 1) cert = s->leaf;  // a failed handshake's
  if (!cert) return -1;
  std::string text = nameText(X509_get_subject_name(cert)) + "\n" + nameText(X509_get_issuer_name(cert)) + "\n";
  text += std::to_string(X509_get_version(cert) + 1) + "\n";
  text += OBJ_nid2ln(X509_get_signature_nid(cert));
  text += "\n";
  BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
  char* hex = serial ? BN_bn2hex(serial) : nullptr;
  text += hex ? hex : "";
  text += "\n";
  OPENSSL_free(hex);
  BN_free(serial);
  text += std::to_string(millisOf(X509_get0_notBefore(cert))) + "\n" + std::to_string(millisOf(X509_get0_notAfter(cert)));
  X509_free(cert);
  if (static_cast<int32_t>(text.size()) > size) return -1;
  std::memcpy(buffer, text.data(), text.size());
  return static_cast<int32_t>(text.size());
}
