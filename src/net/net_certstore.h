// The device's certificate stores: a store is a directory of certificate files (DER, or PEM
// holding one or more certificates); reading one gives the DER encoding of every certificate,
// in file-name order. Files over 64 KiB and text that is not a certificate are skipped, and a
// store gives at most 256 certificates, so a damaged store cannot exhaust memory.
#ifndef ZELK_NET_CERTSTORE_H
#define ZELK_NET_CERTSTORE_H

#include <cstdint>
#include <string>
#include <vector>

using CertificateList = std::vector<std::vector<uint8_t>>;

// Appends the certificates of the store directory at hostPath (a missing directory adds none).
void CERT_readStore(const std::string& hostPath, CertificateList* out);

#endif
