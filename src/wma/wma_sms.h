// The native SMS and WDP layer over our own SMS service: a spool folder shared by every
// instance that should reach each other (a setting), one sub-folder per number. A send
// writes one record per segment into the receiver's folder, each put in place atomically
// (a temporary file, then a rename); a read takes the oldest record of the own number's
// folder, joining the segments of a concatenated text or of a chunked datagram into one
// message, and files it under the open port it is addressed to. Messages wait in the folder
// until an instance with that number reads them. Records and headers come from outside:
// every length is bounded before it is used. Runs on the VM thread; no thread of its own.
#ifndef ZELK_WMA_SMS_H
#define ZELK_WMA_SMS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "push_sms.h"
#include "zelk_asynch.h"

enum : int32_t {
  kWmaGsm = 0,     // text in the GSM 7-bit alphabet (units: characters)
  kWmaBinary = 1,  // 8-bit data (units: bytes)
  kWmaUcs2 = 2,    // text in UCS-2 (units: characters)
  kWmaMaxSegments = 255,
  kWmaMaxTextNumber = 255,        // characters of a text's destination number
  kWmaMaxDatagramNumber = 63,     // characters of a datagram's destination number
  kWmaMaxRecordBytes = 4096,      // a spool record larger than this is refused
  kWmaMaxSegmentPayload = 512,    // payload bytes of one record
  kWmaMaxHeader = 140,            // user data header bytes
  kWmaMaxScan = 512,              // records looked at per read
  kWmaMaxDropsPerRead = 16,       // messages for unopened ports dropped per read
};

// One spool record as written and read (a segment of a text or a chunk of a datagram).
struct WmaRecord {
  uint8_t kind = 2;       // 2 text, 1 datagram
  uint8_t encoding = 0;   // 0 GSM, 1 binary, 2 UCS-2
  int64_t time = 0;
  std::string sender;
  std::vector<uint8_t> header;   // the user data header (texts)
  int32_t sourcePort = -1;       // datagrams
  int32_t destinationPort = -1;  // datagrams
  uint16_t reference = 0;        // datagrams: chunks of one send share it
  uint8_t total = 1;
  uint8_t sequence = 1;
  std::vector<uint8_t> payload;
};

// Ports and concatenation read from a user data header.
struct WmaHeaderInfo {
  int32_t destinationPort = -1;
  int32_t sourcePort = -1;
  int32_t reference = -1;  // -1: not concatenated
  int32_t total = 1;
  int32_t sequence = 1;
};

// Segments needed for length units with a destination port (negative: none) of a type;
// *unitsPerSegment gets the units each holds. Type outside 0..2: 0 and 0.
int32_t WMA_countSegments(int32_t length, int32_t destinationPort, int32_t type, int32_t* unitsPerSegment);
// The user data header of segment seq (1-based) of total with that reference.
std::vector<uint8_t> WMA_textHeader(int32_t destinationPort, int32_t sourcePort, int32_t total, int32_t seq,
                                    uint8_t reference);
// Parses a user data header: false (discard the message) when an element overruns it.
bool WMA_parseHeader(const uint8_t* header, size_t length, WmaHeaderInfo* info);
// The record's bytes.
std::vector<uint8_t> WMA_encodeRecord(const WmaRecord& record);
// Decodes a record; false for anything malformed or out of bounds.
bool WMA_decodeRecord(const uint8_t* bytes, size_t size, WmaRecord* record);

// Settings: the spool folder (host path) and the own number; empty strings restore the
// defaults (ZELK_SMS_SPOOL, else "sms" in the platform folder; ZELK_SMS_NUMBER, else 5550100).
void WMA_setSpoolFolder(const std::string& hostPath);
void WMA_setOwnNumber(const std::string& number);
const std::string& WMA_spoolFolder();
const std::string& WMA_ownNumber();
// The clock of send times; null restores the wall clock.
void WMA_setClock(int64_t (*now)());
// The reference the next send uses (1..254); tests may set it.
uint8_t WMA_nextReference();
void WMA_setNextReference(uint16_t reference);

// Sends a text (UTF-16 units) as segments of type 0 or 2: 1 sent, 0 a segment failed,
// -1 refused before the first segment (too many segments, bad number, spool unusable).
int32_t WMA_sendText(const uint16_t* number, int32_t numberLength, int32_t localPort, int32_t destinationPort,
                     int32_t type, const uint16_t* text, int32_t textLength);
// Sends bytes as datagram chunks: 1, or -1 on any failure.
int32_t WMA_sendDatagram(const uint16_t* number, int32_t numberLength, int32_t localPort, int32_t destinationPort,
                         const uint8_t* bytes, int32_t length);

// Port registrations (the registry's own are declared with the registry's SMS services).
int32_t WMA_openPort(int32_t port, int32_t flags, int32_t* error);
void WMA_unregisterPort(int32_t port, int32_t flags);
// The next message for Java, or null with the context set to wait up to 5000 ms.
WmaMessage* WMA_receiveIn(AsynchContext* context);
// After the Java side ended: gives claimed push entries back, drops the application's ports.
extern "C" void WMA_releaseAppPorts();
// For tests: the number of registrations and of messages filed under a port.
int32_t WMA_registrationCount();
int32_t WMA_filedCount(int32_t port);

#endif
