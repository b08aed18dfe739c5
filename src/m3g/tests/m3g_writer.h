// A test-side M3G file writer: objects are written field by field from the file format's
// tables (independently of the reader), grouped in sections that may be zlib-compressed,
// each with its Adler-32. Also a tiny rig that starts the engine and checks results.
#ifndef ZELK_M3G_TESTS_WRITER_H
#define ZELK_M3G_TESTS_WRITER_H

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "m3g_kit.h"

namespace m3gtest {

using Bytes = std::vector<uint8_t>;

/// Little-endian field writer for one object's data.
struct Out {
  Bytes b;
  Out& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Out& u16(uint32_t v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
  Out& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Out& f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  Out& boolean(bool v) { return u8(v ? 1 : 0); }
  Out& str(const std::string& s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    return u8(0);
  }
  Out& raw(const Bytes& x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
  /// Object3D fields: user ID, no tracks (or the given ones), no user parameters.
  Out& object3d(uint32_t userID, std::vector<uint32_t> tracks = {}) {
    u32(userID).u32(static_cast<uint32_t>(tracks.size()));
    for (uint32_t t : tracks) u32(t);
    return u32(0);
  }
  /// Transformable without component or general transform.
  Out& plainTransformable() { return boolean(false).boolean(false); }
  /// Node: rendering and picking enabled, alpha 255, scope -1, no alignment.
  Out& plainNode() {
    plainTransformable();
    return boolean(true).boolean(true).u8(255).u32(0xFFFFFFFF).boolean(false);
  }
};

struct Obj {
  uint8_t type;
  Bytes data;
};

inline const uint8_t kJsr184Id[12] = {0xAB, 'J', 'S', 'R', '1', '8', '4', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

/// One section of objects, compressed with zlib when asked.
inline Bytes section(const std::vector<Obj>& objs, bool compress) {
  Bytes plain;
  for (const auto& o : objs) {
    plain.push_back(o.type);
    uint32_t n = static_cast<uint32_t>(o.data.size());
    for (int i = 0; i < 4; i++) plain.push_back(static_cast<uint8_t>(n >> (8 * i)));
    plain.insert(plain.end(), o.data.begin(), o.data.end());
  }
  Bytes body = plain;
  if (compress) {
    uLongf len = compressBound(static_cast<uLong>(plain.size()));
    body.resize(len);
    compress2(body.data(), &len, plain.data(), static_cast<uLong>(plain.size()), 9);
    body.resize(len);
  }
  Out s;
  s.u8(compress ? 1 : 0).u32(static_cast<uint32_t>(body.size() + 13)).u32(static_cast<uint32_t>(plain.size()));
  s.raw(body);
  uint32_t sum = static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0), s.b.data(), static_cast<uInt>(s.b.size())));
  s.u32(sum);
  return s.b;
}

/// A whole file: identifier, header section (total size filled in), optional XREF section,
/// then the object sections.
inline Bytes file(const std::vector<std::vector<Obj>>& sections, bool compress = false,
                  const std::vector<std::string>& xrefs = {}) {
  std::vector<Bytes> parts;
  for (const auto& s : sections) parts.push_back(section(s, compress));
  Bytes xrefSection;
  if (!xrefs.empty()) {
    std::vector<Obj> xs;
    for (const auto& u : xrefs) {
      Out o;
      o.str(u);
      xs.push_back(Obj{255, o.b});
    }
    xrefSection = section(xs, false);
  }
  auto header = [&](uint32_t total) {
    Out h;
    h.u8(1).u8(0).boolean(!xrefs.empty()).u32(total).u32(total).str("zelk test");
    return section({Obj{0, h.b}}, false);
  };
  size_t rest = xrefSection.size();
  for (const auto& p : parts) rest += p.size();
  size_t headerSize = header(0).size();
  uint32_t total = static_cast<uint32_t>(12 + headerSize + rest);
  Bytes f(kJsr184Id, kJsr184Id + 12);
  Bytes h = header(total);
  f.insert(f.end(), h.begin(), h.end());
  f.insert(f.end(), xrefSection.begin(), xrefSection.end());
  for (const auto& p : parts) f.insert(f.end(), p.begin(), p.end());
  return f;
}

/// The result of feeding a whole buffer in one call and ending.
struct LoadResult {
  int32_t feed = 0, end = 0;
  std::vector<M3GHandle> roots;  // each with one reference, released by release()
  void release() {
    for (M3GHandle r : roots) M3G_Object3D_release(r);
    roots.clear();
  }
};

/// Loads bytes through a loader, fed in blocks of 'block' bytes (0: one call).
inline LoadResult load(const Bytes& data, size_t block = 0, bool variant = false) {
  LoadResult r;
  M3GHandle l = 0;
  M3G_Loader_create(&l);
  int32_t rc = 0;
  M3G_Loader_onDataStart(l, variant, &rc);
  size_t pos = 0;
  while (rc == -1 && pos < data.size()) {
    size_t n = block ? std::min(block, data.size() - pos) : data.size() - pos;
    M3G_Loader_onData(l, static_cast<int32_t>(data.size()), data.data(), static_cast<int32_t>(pos),
                      static_cast<int32_t>(n), &rc);
    if (rc >= 0) break;  // an XREF stop: not handled here
    pos += n;
  }
  r.feed = rc;
  if (rc == -1 || rc == -11) M3G_Loader_onDataEnd(l, &rc);
  r.end = rc;
  if (rc == -1) {
    int32_t n = 0;
    M3G_Loader_getRootCount(l, &n);
    for (int32_t i = 0; i < n; i++) {
      M3GHandle h = 0;
      M3G_Loader_getRoot(l, i, &h);
      r.roots.push_back(h);
    }
  }
  M3G_Object3D_release(l);
  return r;
}

/// The last error number.
inline int32_t lastError() {
  int32_t e = -1;
  M3G_Engine_getLastError(&e);
  return e;
}

}  // namespace m3gtest

#endif  // ZELK_M3G_TESTS_WRITER_H
