// The SMS layer's formats: segment counts, the user data header written for each segment of
// a text and its bounded reader, and the spool record (one segment of a text or one chunk
// of a datagram) with its bounded decoder. Records come from a folder other programs can
// write: the decoder checks every length against the bytes that follow.
#include <cstring>

#include "wma_sms.h"

namespace {

// Single-segment capacity and per-segment capacity of a longer message, by type, without
// and with a destination port.
struct SegmentSizes {
  int32_t single;
  int32_t each;
  int32_t singleWithPort;
  int32_t eachWithPort;
};
const SegmentSizes kSegmentTable[] = {
    {160, 152, 152, 145},  // GSM 7-bit characters
    {140, 133, 133, 127},  // bytes
    {70, 66, 66, 63},      // UCS-2 characters
};

const uint8_t kMagic[4] = {'Z', 'S', 'M', '1'};

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

// A reader that never passes the end: every take fails once the bytes run out.
struct Cursor {
  const uint8_t* p;
  size_t left;
  bool take(void* out, size_t n) {
    if (n > left) return false;
    if (n) std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  bool u8(uint8_t* v) { return take(v, 1); }
  bool u16(uint32_t* v) {
    uint8_t b[2];
    if (!take(b, 2)) return false;
    *v = (static_cast<uint32_t>(b[0]) << 8) | b[1];
    return true;
  }
  bool u32(uint32_t* v) {
    uint32_t hi = 0, lo = 0;
    if (!u16(&hi) || !u16(&lo)) return false;
    *v = (hi << 16) | lo;
    return true;
  }
  // A length-prefixed field of at most limit bytes.
  bool bytes(size_t limit, std::vector<uint8_t>* out) {
    uint32_t n = 0;
    if (!u16(&n) || n > limit || n > left) return false;
    out->assign(p, p + n);
    p += n;
    left -= n;
    return true;
  }
};

// A port field: -1 (none) or 0..65535.
bool validPort(int32_t port) { return port >= -1 && port <= 65535; }

}  // namespace

int32_t WMA_countSegments(int32_t length, int32_t destinationPort, int32_t type, int32_t* unitsPerSegment) {
  if (type < 0 || type > 2) {
    *unitsPerSegment = 0;
    return 0;
  }
  const SegmentSizes& s = kSegmentTable[type];
  bool port = destinationPort >= 0;
  int32_t single = port ? s.singleWithPort : s.single;
  int32_t each = port ? s.eachWithPort : s.each;
  if (length <= single) {
    *unitsPerSegment = single;
    return 1;
  }
  *unitsPerSegment = each;
  return static_cast<int32_t>((static_cast<int64_t>(length) + each - 1) / each);
}

std::vector<uint8_t> WMA_textHeader(int32_t destinationPort, int32_t sourcePort, int32_t total, int32_t seq,
                                    uint8_t reference) {
  std::vector<uint8_t> h;
  if (destinationPort >= 0) {
    uint32_t source = sourcePort < 0 ? 0xFFFF : static_cast<uint32_t>(sourcePort);
    h.push_back(5);
    h.push_back(4);
    put16(h, static_cast<uint32_t>(destinationPort));
    put16(h, source);
  }
  if (total > 1) {
    h.push_back(0);
    h.push_back(3);
    h.push_back(reference);
    h.push_back(static_cast<uint8_t>(total));
    h.push_back(static_cast<uint8_t>(seq));
  }
  return h;
}

bool WMA_parseHeader(const uint8_t* header, size_t length, WmaHeaderInfo* info) {
  *info = WmaHeaderInfo();
  if (length > static_cast<size_t>(kWmaMaxHeader)) return false;
  size_t i = 0;
  while (i < length) {
    if (length - i < 2) return false;
    uint8_t id = header[i];
    size_t n = header[i + 1];
    const uint8_t* d = header + i + 2;
    if (n > length - i - 2) return false;  // an element may not run past the header
    if (id == 4 && n == 2) {
      info->destinationPort = d[0];
      info->sourcePort = d[1];
    } else if (id == 5 && n == 4) {
      info->destinationPort = (d[0] << 8) | d[1];
      info->sourcePort = (d[2] << 8) | d[3];
    } else if (id == 0 && n == 3) {
      info->reference = d[0];
      info->total = d[1];
      info->sequence = d[2];
    } else if (id == 8 && n == 4) {
      info->reference = (d[0] << 8) | d[1];
      info->total = d[2];
      info->sequence = d[3];
    } else if (id == 0 || id == 4 || id == 5 || id == 8) {
      return false;  // a known element of the wrong size
    }
    i += 2 + n;
  }
  if (info->reference >= 0 && (info->total < 1 || info->sequence < 1 || info->sequence > info->total)) return false;
  return true;
}

std::vector<uint8_t> WMA_encodeRecord(const WmaRecord& r) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.push_back(r.kind);
  out.push_back(r.encoding);
  out.push_back(r.total);
  out.push_back(r.sequence);
  put32(out, static_cast<uint32_t>(static_cast<uint64_t>(r.time) >> 32));
  put32(out, static_cast<uint32_t>(r.time));
  put16(out, r.reference);
  put32(out, static_cast<uint32_t>(r.sourcePort));
  put32(out, static_cast<uint32_t>(r.destinationPort));
  put16(out, static_cast<uint32_t>(r.sender.size()));
  out.insert(out.end(), r.sender.begin(), r.sender.end());
  put16(out, static_cast<uint32_t>(r.header.size()));
  out.insert(out.end(), r.header.begin(), r.header.end());
  put16(out, static_cast<uint32_t>(r.payload.size()));
  out.insert(out.end(), r.payload.begin(), r.payload.end());
  return out;
}

bool WMA_decodeRecord(const uint8_t* bytes, size_t size, WmaRecord* r) {
  if (size > static_cast<size_t>(kWmaMaxRecordBytes)) return false;
  Cursor c{bytes, size};
  uint8_t magic[4];
  if (!c.take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  uint32_t hi = 0, lo = 0, reference = 0, source = 0, destination = 0;
  std::vector<uint8_t> sender;
  if (!c.u8(&r->kind) || !c.u8(&r->encoding) || !c.u8(&r->total) || !c.u8(&r->sequence) || !c.u32(&hi) ||
      !c.u32(&lo) || !c.u16(&reference) || !c.u32(&source) || !c.u32(&destination) ||
      !c.bytes(kWmaMaxAddress, &sender) || !c.bytes(kWmaMaxHeader, &r->header) ||
      !c.bytes(kWmaMaxSegmentPayload, &r->payload) || c.left != 0) {
    return false;
  }
  r->time = static_cast<int64_t>((static_cast<uint64_t>(hi) << 32) | lo);
  r->reference = static_cast<uint16_t>(reference);
  r->sourcePort = static_cast<int32_t>(source);
  r->destinationPort = static_cast<int32_t>(destination);
  r->sender.assign(sender.begin(), sender.end());
  if (r->kind != 1 && r->kind != 2) return false;
  if (r->encoding > 2 || (r->kind == 1) != (r->encoding == 1)) return false;
  if (r->total < 1 || r->sequence < 1 || r->sequence > r->total) return false;
  if (!validPort(r->sourcePort) || !validPort(r->destinationPort)) return false;
  if (r->kind == 2 && (r->payload.size() & 1)) return false;  // UTF-16 units
  for (char ch : r->sender) {
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) return false;
  }
  return true;
}
