// TLS client sessions over OpenSSL with memory buffers: the caller moves the encrypted records
// over its own transport (so an HTTP CONNECT tunnel or any socket stream can carry them) and
// exchanges plain bytes with the session. TLS 1.2 or later only, with the server name sent
// (SNI); the peer's chain is always verified against the trust anchors the caller adds, and
// its names (subject alternative names, else the common name) against the host. Verification
// failures are reported as the certificate reasons of javax.microedition.pki.CertificateException.
#ifndef ZELK_NET_TLS_H
#define ZELK_NET_TLS_H

#include <cstdint>

struct TlsSession;

// Results of the session operations.
enum : int32_t {
  kTlsDone = 1,      // handshake finished
  kTlsWantRead = 0,  // more records from the peer are needed
  kTlsClosed = -1,   // the peer closed the session
  kTlsFailed = -2,   // a protocol or certificate failure (see TLS_failureReason)
};

// A new client session for host (NUL-terminated, sent as SNI and checked against the
// certificate), or null when it cannot be made.
TlsSession* TLS_create(const char* host);
// Frees a session (null allowed).
void TLS_free(TlsSession* s);
// Adds a trust anchor (DER or PEM bytes): 1 added, 0 not a certificate.
int32_t TLS_addTrustAnchor(TlsSession* s, const uint8_t* bytes, int32_t length);
// Hands records received from the peer to the session: the count taken.
int32_t TLS_feed(TlsSession* s, const uint8_t* bytes, int32_t length);
// Advances the handshake: kTlsDone, kTlsWantRead or kTlsFailed.
int32_t TLS_handshake(TlsSession* s);
// Bytes of records waiting to go to the peer.
int32_t TLS_pendingOutput(TlsSession* s);
// Takes up to size bytes of records for the peer: the count.
int32_t TLS_drain(TlsSession* s, uint8_t* buffer, int32_t size);
// Encrypts plain bytes into records for the peer: the count taken, or kTlsFailed.
int32_t TLS_write(TlsSession* s, const uint8_t* bytes, int32_t length);
// Decrypts plain bytes: the count, kTlsWantRead, kTlsClosed or kTlsFailed.
int32_t TLS_read(TlsSession* s, uint8_t* buffer, int32_t size);
// Queues the close alert.
void TLS_close(TlsSession* s);
// The certificate reason of the last failure (1..14; 14 when not a certificate failure).
int32_t TLS_failureReason(TlsSession* s);
// Whether the failure was a name mismatch on a certificate that lists DNS names.
int32_t TLS_failureHadDnsNames(TlsSession* s);
// The negotiated version word (0x0303 TLS 1.2, 0x0304 TLS 1.3), 0 before the handshake.
int32_t TLS_version(TlsSession* s);
// The cipher suite's name into buffer (NUL-terminated): its length, or -1 when it does not fit.
int32_t TLS_cipherName(TlsSession* s, char* buffer, int32_t size);
// The peer certificate's fields as UTF-8 lines (subject, issuer, version, signature algorithm,
// serial, not-before ms, not-after ms) into buffer: the length, or -1 when none or too small.
int32_t TLS_peerCertificateText(TlsSession* s, char* buffer, int32_t size);

#endif
