// The M3G file reader: a push parser fed in blocks. It checks the file identifier (possibly
// split across calls), gathers each section, checks its Adler-32, inflates zlib sections to
// exactly their declared size, and builds every object type through the kit's own operations,
// so a file's values meet the same checks as an application's. External references stop the
// feeding once, for all of them; roots are the loaded objects nothing else in the file names.
#include <zlib.h>

#include <cstring>

#include "m3g_objects.h"

namespace m3g {

namespace {

// The two identifiers differ in their first eight bytes and share the last four, so feed gathers
// the whole 12 bytes before comparing. kJsrId is accepted on any load, kVariantId just when start
// was told to admit it.
const uint8_t kJsrId[12] = {0xAB, 'J', 'S', 'R', '1', '8', '4', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t kVariantId[12] = {0xBB, 'Z', 'E', 'R', 'O', 'Z', 'I', 0xAB, 0x0D, 0x0A, 0x1A, 0x0A};

constexpr uint32_t kSectionHeader = 9;  // compression byte, total length, uncompressed length
// Caps a section's declared total length, header and checksum included, at 67,108,864 bytes. feed
// tests it as soon as the 9 header bytes are in, before it gathers the rest.
constexpr uint32_t kMaxSection = 64u << 20;
// Limits the declared inflated size of a zlib section to 16,777,216 bytes. A stored section is not
// held to this, only to kMaxSection.
constexpr uint32_t kMaxInflated = 16u << 20;
constexpr size_t kMaxObjects = 1u << 16;
constexpr uint8_t kHeaderType = 0;
constexpr uint8_t kXrefType = 255;

/// Ends reading a file with a Loader result code.
struct LoadError {
  int32_t code;
};

// Throws, so code after a call can rely on the tested condition. The throw unwinds to the catch in
// feed, which turns it into the sticky failure code, and Held objects release their handles on the
// way.
[[noreturn]] void bad(int32_t code = M3G_LOADER_INVALIDBODY) { throw LoadError{code}; }

/// A kit operation's result inside the reader: a refusal makes the file's body invalid.
void ck(int32_t result) {
  if (result != 1) bad();
}

/// Little-endian reading inside one object's bytes.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  // Compares n with the bytes left instead of forming p_ + n, which could point past the buffer.
  // The 64-bit parameter lets callers pass a count times a size without losing the high bits.
  void need(uint64_t n) const {
    if (n > left()) bad();
  }
  uint8_t u8() {
    need(1);
    return *p_++;
  }
  uint16_t u16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(p_[0] | p_[1] << 8);
    p_ += 2;
    return v;
  }
  uint32_t u32() {
    need(4);
    // Each byte is widened to unsigned first. As a plain int, a top byte of 0x80 or more shifted
    // left by 24 would not fit.
    uint32_t v = static_cast<uint32_t>(p_[0]) | static_cast<uint32_t>(p_[1]) << 8 |
                 static_cast<uint32_t>(p_[2]) << 16 | static_cast<uint32_t>(p_[3]) << 24;
    p_ += 4;
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32() {
    uint32_t b = u32();
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  bool boolean() {
    uint8_t b = u8();
    // A flag byte must be exactly 0 or 1; a value such as 2 makes the body invalid and is not
    // taken as true.
    if (b > 1) bad();
    return b == 1;
  }
  int32_t rgb() {
    // The reads are separate declarators, which C++ evaluates left to right. Putting several reads
    // in one expression or argument list would leave their order open. Bytes 11 22 33 (hex) give
    // 0x00112233, with the top byte zero.
    uint32_t r = u8(), g = u8(), b = u8();
    return static_cast<int32_t>(r << 16 | g << 8 | b);
  }
  int32_t rgba() {
    // The file stores alpha last but the result carries it in the top byte: bytes 11 22 33 80
    // (hex) become 0x80112233.
    uint32_t r = u8(), g = u8(), b = u8(), a = u8();
    return static_cast<int32_t>(a << 24 | r << 16 | g << 8 | b);
  }
  /// An array count whose elements of elemSize bytes must fit in what is left.
  uint32_t count(uint32_t elemSize) {
    uint32_t n = u32();
    // The product is formed in 64 bits. A count of 0x40000001 with 4-byte elements would wrap to 4
    // in 32 bits; here it is 4,294,967,300 and is refused, so callers can size loops and vectors
    // by the count. This checks the bytes but does not consume them.
    need(static_cast<uint64_t>(n) * elemSize);
    return n;
  }
  // Returns a pointer into the reader's own buffer, not a copy. It is valid only while the
  // section's bytes (unit_ or the inflated buffer) stay in place, so anything kept longer must be
  // copied, as readBase does.
  const uint8_t* bytes(uint64_t n) {
    need(n);
    const uint8_t* r = p_;
    p_ += n;
    return r;
  }
  /// A null-terminated UTF-8 string (its bytes, without the terminator).
  Vec<uint8_t> string() {
    // Stops at the first zero byte and refuses a string that reaches the end of the object without
    // one. The bytes are not decoded or checked as UTF-8. The terminator is consumed but left out
    // of the result.
    const uint8_t* s = p_;
    while (p_ < end_ && *p_ != 0) p_++;
    if (p_ == end_) bad();
    Vec<uint8_t> r(s, p_);
    p_++;
    return r;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

/// Owns one reference to a handle made inside the reader.
struct Held {
  M3GHandle h = 0;
  Held() = default;
  // Copying is deleted because two holders of one handle would each release the same single
  // reference.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (h) M3G_Object3D_release(h);
  }
};

}  // namespace

class LoaderObj : public Object {
 public:
  LoaderObj() : Object(M3G_CLASS_LOADER) {}
  // Reports the object table and skips null slots: the header's slot is null for good, and an
  // external reference's slot is null until it is resolved.
  void references(Vec<Object*>& out) const override {
    Object::references(out);
    for (const auto& o : objects) {
      if (o) out.push_back(o.get());
    }
  }

  int32_t start(bool variant);
  int32_t feed(const uint8_t* data, int32_t length);
  int32_t end();
  // The first failure wins: once the state is kFailed a later code is dropped, so feed and end
  // keep returning the original reason.
  void abort(int32_t code) {
    if (state_ != kFailed) failure_ = code;
    state_ = kFailed;
  }
  /// The name of the first unresolved external reference (length), or -1.
  int32_t xrefName(int32_t count, uint8_t* name) const;
  void resolveXref(Object* o);
  // Tells which identifier the file began with; feed sets it once the 12 bytes have matched.
  bool variantUsed = false;
  // Filled by end, and only after a complete file; before that it does not reflect the objects
  // loaded so far.
  Vec<Ref<Object>> roots;

 private:
  // The path is kIdle, kIdentifier on start, kSections after the 12 identifier bytes, and kDone
  // when the consumed bytes equal the declared file size. kXrefStop is a pause within kSections
  // that the next feed call leaves. An error leads to kFailed from any of them.
  enum State { kIdle, kIdentifier, kSections, kXrefStop, kDone, kFailed };
  void section();
  void object(uint8_t type, Reader& r);
  void loadObject(uint8_t type, Reader& r);
  /// The object at a file index: 0 gives null; otherwise an earlier object of class T.
  template <class T>
  T* ref(Reader& r);
  // The handle returned carries no reference of its own; the object table keeps the object alive.
  // Callers must not release it. Index 0 gives handle 0.
  template <class T>
  M3GHandle refHandle(Reader& r) {
    T* o = ref<T>(r);
    return o ? o->handle() : 0;
  }
  /// Adds a made object (its handle carries one reference that passes to the table).
  void add(M3GHandle h);
  // Holds the common fields that open an object's data until the object exists. Several classes
  // can be created only from values that come later in the file, so reading and applying are split
  // into readBase and applyBase.
  struct Base {
    int32_t userID;
    Vec<M3GHandle> tracks;
    Vec<std::pair<int32_t, Vec<uint8_t>>> params;
  };
  Base readBase(Reader& r);
  void applyBase(M3GHandle h, const Base& b);
  void readTransformable(Reader& r, M3GHandle h);
  void readNode(Reader& r, M3GHandle h);

  State state_ = kIdle;
  int32_t failure_ = 0;
  bool admitVariant_ = false;
  Vec<uint8_t> unit_;  // bytes of the identifier or section being gathered
  // Counts finished units only: 12 for the identifier plus the full length of each section already
  // processed. Bytes still waiting in unit_ are not included.
  uint64_t consumed_ = 0;
  uint32_t sectionLength_ = 0;
  int sections_ = 0;
  bool headerSeen_ = false, hasXrefs_ = false;
  // Total file size as declared by the header object; meaningful only once headerSeen_ is true.
  uint64_t fileSize_ = 0;
  Vec<Ref<Object>> objects;  // index i - 1 holds file object i (index 1, the header, is null)
  // Runs parallel to objects, one flag per slot, so each push to one needs a push to the other. A
  // flag of 1 keeps the object out of the roots.
  Vec<uint8_t> referenced;
  struct Xref {
    Vec<uint8_t> uri;
    // The file index, counting from 1, so the slot in objects is index - 1.
    size_t index;
    bool resolved;
  };
  Vec<Xref> xrefs_;
};

int32_t LoaderObj::start(bool variant) {
  admitVariant_ = variant;
  state_ = kIdentifier;
  unit_.clear();
  return M3G_LOADER_NONE;
}

int32_t LoaderObj::feed(const uint8_t* data, int32_t length) {
  // Failure is sticky: further data is ignored and the caller gets the first code again.
  if (state_ == kFailed) return failure_;
  if (state_ == kIdle) {
    abort(M3G_LOADER_ABORT);
    return failure_;
  }
  try {
    // The first call after the stop means the caller has finished resolving. If a reference is
    // still open the load fails with NOTFOUND, even when this call brings zero bytes.
    if (state_ == kXrefStop) {
      for (const auto& x : xrefs_) {
        if (!x.resolved) bad(M3G_LOADER_NOTFOUND);
      }
      state_ = kSections;
    }
    int32_t pos = 0;
    while (pos < length) {
      // Bytes after a complete file are reported but do not set kFailed, so end can still deliver
      // the roots.
      if (state_ == kDone) return M3G_LOADER_DATAPASTEOF;
      size_t want;
      if (state_ == kIdentifier) {
        want = 12 - unit_.size();
      } else if (unit_.size() < kSectionHeader) {
        want = kSectionHeader - unit_.size();
      } else {
        // Here at least 9 bytes are gathered and sectionLength_ is at least 13, so want is never
        // zero and each pass makes progress. With a 50-byte section and 20 bytes gathered, want is
        // 30; a shorter block adds what it has and the next call resumes.
        want = sectionLength_ - unit_.size();
      }
      size_t take = static_cast<size_t>(length - pos) < want ? static_cast<size_t>(length - pos)
                                                             : want;
      unit_.insert(unit_.end(), data + pos, data + pos + take);
      pos += static_cast<int32_t>(take);
      if (state_ == kIdentifier) {
        if (unit_.size() < 12) continue;
        if (std::memcmp(unit_.data(), kJsrId, 12) == 0) {
          variantUsed = false;
        } else if (admitVariant_ && std::memcmp(unit_.data(), kVariantId, 12) == 0) {
          variantUsed = true;
        } else {
          bad(M3G_LOADER_INVALIDHEADER);
        }
        consumed_ = 12;
        unit_.clear();
        state_ = kSections;
        continue;
      }
      if (unit_.size() < kSectionHeader) continue;
      // Reached once per section, because the next pass adds at least one byte and takes the size
      // past 9. The lengths are judged here so that a bad section is refused before its body is
      // gathered.
      if (unit_.size() == kSectionHeader) {
        Reader h(unit_.data(), unit_.size());
        uint8_t scheme = h.u8();
        sectionLength_ = h.u32();
        // The smallest section is 13 bytes: the 9-byte header and the 4-byte checksum around an
        // empty body.
        if (scheme > 1 || sectionLength_ < kSectionHeader + 4 || sectionLength_ > kMaxSection) bad();
        // A section may not run past the declared file size. The first section cannot be tested
        // here because the size is inside it; object makes that comparison when it reads the
        // header.
        if (headerSeen_ && consumed_ + sectionLength_ > fileSize_) bad();
        continue;
      }
      if (unit_.size() < sectionLength_) continue;
      section();
      // Must come after section(), since the header object compares the file size with consumed_ +
      // sectionLength_ while consumed_ still excludes the current section.
      consumed_ += sectionLength_;
      unit_.clear();
      if (headerSeen_ && consumed_ == fileSize_) {
        state_ = kDone;
        if (pos < length) return M3G_LOADER_DATAPASTEOF;
        return M3G_LOADER_NONE;
      }
      // Returns how many bytes of this block were used. The caller must resolve the references and
      // then feed the rest from that offset, as bytes after pos were not kept.
      if (state_ == kXrefStop) return pos;
    }
    return M3G_LOADER_NONE;
  } catch (const LoadError& e) {
    // Reader refusals keep their own code, while an error thrown by the kit itself counts as an
    // invalid body. Exceptions of other types pass through to the caller.
    abort(e.code);
  } catch (const KitError&) {
    abort(M3G_LOADER_INVALIDBODY);
  }
  return failure_;
}

// Succeeds only if feed reached the declared file size. A file cut off inside the identifier gives
// INVALIDHEADER, one cut off later gives INVALIDBODY. The root list is rebuilt from scratch, so a
// repeated call does not double it.
int32_t LoaderObj::end() {
  if (state_ == kFailed) return failure_;
  if (state_ != kDone) {
    abort(state_ == kIdentifier ? M3G_LOADER_INVALIDHEADER : M3G_LOADER_INVALIDBODY);
    return failure_;
  }
  roots.clear();
  for (size_t i = 0; i < objects.size(); i++) {
    if (objects[i] && !referenced[i]) roots.push_back(objects[i]);
  }
  return M3G_LOADER_NONE;
}

// Returns the name's full length even when fewer bytes were copied, and writes no terminator. A
// 12-byte name with count 8 copies 8 bytes and returns 12, so a caller can ask with a null buffer
// first and size it from the result.
int32_t LoaderObj::xrefName(int32_t count, uint8_t* name) const {
  if (state_ != kXrefStop) return -1;
  for (const auto& x : xrefs_) {
    if (x.resolved) continue;
    if (name && count > 0) {
      size_t n = x.uri.size() < static_cast<size_t>(count) ? x.uri.size() : static_cast<size_t>(count);
      if (n) std::memcpy(name, x.uri.data(), n);
    }
    return static_cast<int32_t>(x.uri.size());
  }
  return -1;
}

// Resolves references in file order, one per call, matching the name that xrefName currently
// reports. The object's class is not tested here; ref checks it when a later object names this
// index. A call with nothing left to resolve is a state error.
void LoaderObj::resolveXref(Object* o) {
  require(state_ == kXrefStop, M3G_ERR_STATE);
  for (auto& x : xrefs_) {
    if (x.resolved) continue;
    require(o != nullptr, M3G_ERR_NULL);
    objects[x.index - 1] = o;
    x.resolved = true;
    return;
  }
  fail(M3G_ERR_STATE);
}

void LoaderObj::section() {
  const uint8_t* s = unit_.data();
  uint32_t len = sectionLength_;
  uint32_t stored = static_cast<uint32_t>(s[len - 4]) | static_cast<uint32_t>(s[len - 3]) << 8 |
                    static_cast<uint32_t>(s[len - 2]) << 16 |
                    static_cast<uint32_t>(s[len - 1]) << 24;
  // The checksum covers the 9 header bytes as well as the body, in stored form, so it is verified
  // before anything is inflated or parsed.
  if (adler32(adler32(0L, Z_NULL, 0), s, len - 4) != stored) bad(M3G_LOADER_INVALIDCHECKSUM);
  Reader h(s, kSectionHeader);
  uint8_t scheme = h.u8();
  h.u32();
  uint32_t plain = h.u32();
  const uint8_t* body = s + kSectionHeader;
  uint32_t bodyLen = len - kSectionHeader - 4;
  // Declared outside the branch because body, and every Reader made from it, points into this
  // buffer until the section is finished.
  Vec<uint8_t> inflated;
  if (scheme == 0) {
    if (plain != bodyLen) bad();
  } else {
    // Declared sizes beyond what deflate can produce from these bytes, or beyond the cap, are
    // refused before the buffer is made.
    if (plain > kMaxInflated || plain > static_cast<uint64_t>(bodyLen) * 1032 + 64) bad();
    inflated.resize(plain);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) bad(M3G_LOADER_UNKNOWN);
    z.next_in = const_cast<Bytef*>(body);
    z.avail_in = bodyLen;
    z.next_out = inflated.data();
    z.avail_out = plain;
    int rc = inflate(&z, Z_FINISH);
    // The totals are saved and inflateEnd is called before the test, because bad() throws and
    // would otherwise leave zlib's state allocated. The three conditions refuse a stream that is
    // broken or too long for the buffer, one that is shorter than declared, and one followed by
    // spare bytes.
    uLong out = z.total_out;
    uInt leftIn = z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || out != plain || leftIn != 0) bad();
    body = inflated.data();
    bodyLen = plain;
  }
  Reader r(body, bodyLen);
  int objectsHere = 0;
  bool xrefSection = false;
  while (r.left() > 0) {
    uint8_t type = r.u8();
    uint32_t n = r.u32();
    // Each object gets a Reader limited to its own declared length, so a malformed one cannot read
    // into its neighbour. The check after object() also refuses bytes the object did not use.
    Reader o(r.bytes(n), n);
    // The first section holds exactly one object, the header, which may not appear again. If the
    // header announced external references, the second section holds those and nothing else; if
    // not, it is an ordinary section.
    if (sections_ == 0) {
      if (type != kHeaderType || objectsHere > 0) bad();
    } else if (type == kHeaderType) {
      bad();
    } else if (type == kXrefType) {
      // External references come only in the section right after the header's.
      if (sections_ != 1 || !hasXrefs_) bad();
      xrefSection = true;
    } else if (sections_ == 1 && hasXrefs_) {
      bad();
    }
    object(type, o);
    if (o.left() != 0) bad();
    objectsHere++;
  }
  if (sections_ == 0 && objectsHere != 1) bad();
  if (sections_ == 1 && hasXrefs_ && !xrefSection) bad();
  sections_++;
  // Set only after the whole section is parsed, so the caller sees the complete list of references
  // at the stop.
  if (xrefSection) state_ = kXrefStop;
}

template <class T>
T* LoaderObj::ref(Reader& r) {
  uint32_t index = r.u32();
  if (index == 0) return nullptr;
  // With 3 slots filled, indices 2 and 3 are valid and 4 is not. An object joins the table after
  // it is built, so it can name neither itself nor a later one, and the file must list children
  // before parents.
  if (index < 2 || index - 1 >= objects.size()) bad();  // the header, or not yet loaded
  Object* o = objects[index - 1].get();
  T* t = dynamic_cast<T*>(o);
  if (!t) bad();
  // Being named by any other object is enough to stop this one from becoming a root; end reads the
  // flag.
  referenced[index - 1] = 1;
  return t;
}

// The table takes its own reference before the creation reference is released, so the object is
// never without an owner in between.
void LoaderObj::add(M3GHandle h) {
  Object* o = lookup(h);
  objects.push_back(Ref<Object>(o));
  referenced.push_back(0);
  M3G_Object3D_release(h);
}

LoaderObj::Base LoaderObj::readBase(Reader& r) {
  Base b;
  b.userID = r.i32();
  // A track takes 4 bytes. A user parameter takes at least 8, an id and a length, which is the
  // size its count is checked against below.
  uint32_t n = r.count(4);
  for (uint32_t i = 0; i < n; i++) b.tracks.push_back(refHandle<AnimationTrack>(r));
  uint32_t params = r.count(8);
  for (uint32_t i = 0; i < params; i++) {
    int32_t id = r.i32();
    uint32_t len = r.count(1);
    const uint8_t* v = r.bytes(len);
    for (const auto& p : b.params) {
      // A parameter id that appears twice in one object makes the file invalid; neither value is
      // preferred.
      if (p.first == id) bad();
    }
    b.params.emplace_back(id, Vec<uint8_t>(v, v + len));
  }
  return b;
}

void LoaderObj::applyBase(M3GHandle h, const Base& b) {
  ck(M3G_Object3D_setUserID(h, b.userID));
  for (M3GHandle t : b.tracks) {
    // Null track references are accepted and skipped.
    if (t) ck(M3G_Object3D_addAnimationTrack(h, t));
  }
  for (const auto& p : b.params) {
    ck(M3G_Object3D_addUserParameter(h, p.first, static_cast<int32_t>(p.second.size()),
                                     p.second.data()));
  }
}

void LoaderObj::readTransformable(Reader& r, M3GHandle h) {
  // Two independent flags: the first brings translation, scale and orientation (10 floats), the
  // second a 16-float matrix. If a flag is 0 its values are absent from the file and the object
  // keeps what it had.
  if (r.boolean()) {
    float t[3], s[3], a[4];
    for (float& v : t) v = r.f32();
    for (float& v : s) v = r.f32();
    for (float& v : a) v = r.f32();
    ck(M3G_Transformable_setTranslation(h, t));
    ck(M3G_Transformable_setScale(h, s));
    ck(M3G_Transformable_setOrientation(h, a));
  }
  if (r.boolean()) {
    float m[16];
    for (float& v : m) v = r.f32();
    Held t;
    ck(M3G_Transform_create(&t.h));
    ck(M3G_Transform_setMatrix(t.h, 16, m));
    ck(M3G_Transformable_setTransform(h, t.h));
  }
}

void LoaderObj::readNode(Reader& r, M3GHandle h) {
  readTransformable(r, h);
  ck(M3G_Node_setRenderingEnable(h, r.boolean()));
  ck(M3G_Node_setPickingEnable(h, r.boolean()));
  // Maps a byte to the range 0 to 1: 255 gives 1.0 and 51 gives 0.2.
  ck(M3G_Node_setAlphaFactor(h, static_cast<float>(r.u8()) / 255.0f));
  ck(M3G_Node_setScope(h, r.i32()));
  if (r.boolean()) {
    // The file gives both target bytes first and then both references, while the setter wants them
    // in pairs. Reading into locals fixes the read order, which the arguments of a single call
    // would not.
    int32_t zt = r.u8(), yt = r.u8();
    M3GHandle zr = refHandle<Node>(r), yr = refHandle<Node>(r);
    ck(M3G_Node_setAlignment(h, zr, zt, yr, yt));
  }
}

void LoaderObj::object(uint8_t type, Reader& r) {
  if (type == kHeaderType) {
    uint8_t major = r.u8(), minor = r.u8();
    if (major != 1 || minor != 0) bad(M3G_LOADER_INVALIDHEADER);
    hasXrefs_ = r.boolean();
    fileSize_ = r.u32();
    r.u32();  // approximate content size
    r.string();
    // The declared size must at least cover the identifier and this section. A smaller value could
    // never equal consumed_ and the load would not finish.
    if (fileSize_ < consumed_ + sectionLength_) bad(M3G_LOADER_INVALIDHEADER);
    headerSeen_ = true;
    // The placeholder keeps slot i - 1 in line with file index i.
    objects.push_back(Ref<Object>());  // file index 1: the header has no object
    referenced.push_back(1);
    return;
  }
  if (type == kXrefType) {
    Vec<uint8_t> uri = r.string();
    objects.push_back(Ref<Object>());
    referenced.push_back(0);
    // objects.size() is taken after the push, so it equals this reference's file index: the first
    // one after the header makes the size 2 and gets index 2, slot 1.
    xrefs_.push_back(Xref{std::move(uri), objects.size(), false});
    return;
  }
  // Real scenes hold hundreds of objects; a file claiming more than this many is refused
  // before a small compressed section can fill the memory with them.
  if (objects.size() >= kMaxObjects) bad();
  loadObject(type, r);
}

namespace {
/// Makes a kit object with a create operation and holds its reference.
template <class F>
M3GHandle make(F create) {
  M3GHandle h = 0;
  ck(create(&h));
  return h;
}
}  // namespace

void LoaderObj::loadObject(uint8_t type, Reader& r) {
  Held held;
  // An alias of held.h, so whatever a case stores in h is released if a later step throws. Each
  // case must read its fields in file order, since the Reader only moves forward.
  M3GHandle& h = held.h;
  switch (type) {
    case 1: {  // AnimationController
      Base b = readBase(r);
      h = make(M3G_AnimationController_create);
      float speed = r.f32(), weight = r.f32();
      int32_t start = r.i32(), end = r.i32();
      float seqTime = r.f32();
      int32_t worldTime = r.i32();
      // In JSR 184 setting the speed also moves the controller's reference point, so setPosition
      // has to come afterwards for the file's own pair of times to stand.
      ck(M3G_AnimationController_setSpeed(h, speed, 0));
      ck(M3G_AnimationController_setWeight(h, weight));
      ck(M3G_AnimationController_setActiveInterval(h, start, end));
      ck(M3G_AnimationController_setPosition(h, seqTime, worldTime));
      applyBase(h, b);
      break;
    }
    case 2: {  // AnimationTrack
      Base b = readBase(r);
      M3GHandle seq = refHandle<KeyframeSequence>(r);
      M3GHandle ctl = refHandle<AnimationController>(r);
      int32_t prop = r.i32();
      // The track is created from its sequence, so a null one is refused; the controller may be
      // null and is passed on as handle 0.
      if (!seq) bad();
      ck(M3G_AnimationTrack_create(seq, prop, &h));
      ck(M3G_AnimationTrack_setController(h, ctl));
      applyBase(h, b);
      break;
    }
    case 3: {  // Appearance
      Base b = readBase(r);
      h = make(M3G_Appearance_create);
      // The byte is reinterpreted as signed, so 255 means layer -1.
      ck(M3G_Appearance_setLayer(h, static_cast<int8_t>(r.u8())));
      ck(M3G_Appearance_setCompositingMode(h, refHandle<CompositingMode>(r)));
      ck(M3G_Appearance_setFog(h, refHandle<Fog>(r)));
      ck(M3G_Appearance_setPolygonMode(h, refHandle<PolygonMode>(r)));
      ck(M3G_Appearance_setMaterial(h, refHandle<Material>(r)));
      uint32_t n = r.count(4);
      // More textures than the kit has units makes the file invalid; the surplus is not silently
      // dropped.
      if (n > Appearance::kTexUnits) bad();
      for (uint32_t i = 0; i < n; i++) {
        ck(M3G_Appearance_setTexture(h, static_cast<int32_t>(i), refHandle<Texture2D>(r)));
      }
      applyBase(h, b);
      break;
    }
    case 4: {  // Background
      Base b = readBase(r);
      h = make(M3G_Background_create);
      ck(M3G_Background_setColor(h, r.rgba()));
      ck(M3G_Background_setImage(h, refHandle<Image2D>(r)));
      int32_t mx = r.u8(), my = r.u8();
      ck(M3G_Background_setImageMode(h, mx, my));
      int32_t cx = r.i32(), cy = r.i32(), cw = r.i32(), chh = r.i32();
      ck(M3G_Background_setCrop(h, cx, cy, cw, chh));
      ck(M3G_Background_setDepthClearEnable(h, r.boolean()));
      ck(M3G_Background_setColorClearEnable(h, r.boolean()));
      applyBase(h, b);
      break;
    }
    case 5: {  // Camera
      Base b = readBase(r);
      h = make(M3G_Camera_create);
      readNode(r, h);
      int32_t proj = r.u8();
      // The projection kind decides how many bytes follow: 16 floats for a generic matrix, 4 for
      // the others. For a parallel projection the first of the four, read into fovy, is the view
      // height.
      if (proj == CAM_GENERIC) {
        float m[16];
        for (float& v : m) v = r.f32();
        Held t;
        ck(M3G_Transform_create(&t.h));
        ck(M3G_Transform_setMatrix(t.h, 16, m));
        ck(M3G_Camera_setGeneric(h, t.h));
      } else {
        float fovy = r.f32(), aspect = r.f32(), n = r.f32(), f = r.f32();
        if (proj == CAM_PERSPECTIVE) {
          ck(M3G_Camera_setPerspective(h, fovy, aspect, n, f));
        } else if (proj == CAM_PARALLEL) {
          ck(M3G_Camera_setParallel(h, fovy, aspect, n, f));
        } else {
          bad();
        }
      }
      applyBase(h, b);
      break;
    }
    case 6: {  // CompositingMode
      Base b = readBase(r);
      h = make(M3G_CompositingMode_create);
      ck(M3G_CompositingMode_setDepthTestEnable(h, r.boolean()));
      ck(M3G_CompositingMode_setDepthWriteEnable(h, r.boolean()));
      ck(M3G_CompositingMode_setColorWriteEnable(h, r.boolean()));
      ck(M3G_CompositingMode_setAlphaWriteEnable(h, r.boolean()));
      ck(M3G_CompositingMode_setBlending(h, r.u8()));
      ck(M3G_CompositingMode_setAlphaThreshold(h, static_cast<float>(r.u8()) / 255.0f));
      float factor = r.f32(), units = r.f32();
      ck(M3G_CompositingMode_setDepthOffset(h, factor, units));
      applyBase(h, b);
      break;
    }
    case 7: {  // Fog
      Base b = readBase(r);
      h = make(M3G_Fog_create);
      ck(M3G_Fog_setColor(h, r.rgb()));
      int32_t mode = r.u8();
      ck(M3G_Fog_setMode(h, mode));
      // The mode decides the layout: one density float for exponential fog, two distances for any
      // other mode.
      if (mode == FOG_EXPONENTIAL) {
        ck(M3G_Fog_setDensity(h, r.f32()));
      } else {
        float n = r.f32(), f = r.f32();
        ck(M3G_Fog_setLinear(h, n, f));
      }
      applyBase(h, b);
      break;
    }
    case 8: {  // PolygonMode
      Base b = readBase(r);
      h = make(M3G_PolygonMode_create);
      ck(M3G_PolygonMode_setCulling(h, r.u8()));
      ck(M3G_PolygonMode_setShading(h, r.u8()));
      ck(M3G_PolygonMode_setWinding(h, r.u8()));
      ck(M3G_PolygonMode_setTwoSidedLightingEnable(h, r.boolean()));
      ck(M3G_PolygonMode_setLocalCameraLightingEnable(h, r.boolean()));
      ck(M3G_PolygonMode_setPerspectiveCorrectionEnable(h, r.boolean()));
      applyBase(h, b);
      break;
    }
    case 9:     // Group
    case 22: {  // World
      Base b = readBase(r);
      h = type == 9 ? make(M3G_Group_create) : make(M3G_World_create);
      readNode(r, h);
      uint32_t n = r.count(4);
      for (uint32_t i = 0; i < n; i++) {
        M3GHandle c = refHandle<Node>(r);
        // A null child is refused, unlike most null references in this reader, which are passed on
        // or skipped.
        if (!c) bad();
        ck(M3G_Group_addChild(h, c));
      }
      if (type == 22) {
        M3GHandle cam = refHandle<Camera>(r);
        // A world without a camera reference is left as created, while a null background is passed
        // on.
        if (cam) ck(M3G_World_setActiveCamera(h, cam));
        ck(M3G_World_setBackground(h, refHandle<Background>(r)));
      }
      applyBase(h, b);
      break;
    }
    case 10: {  // Image2D
      Base b = readBase(r);
      int32_t format = r.u8();
      bool isMutable = r.boolean();
      uint32_t w = r.u32(), hh = r.u32();
      // Keeping both sides below 32768 makes the casts to int32_t exact and bounds the pixel count
      // at 32767 * 32767 = 1,073,676,289.
      if (w == 0 || hh == 0 || w >= 32768 || hh >= 32768) bad();
      if (isMutable) {
        ck(M3G_Image2D_createMutable(format, static_cast<int32_t>(w), static_cast<int32_t>(hh), &h));
      } else {
        uint32_t palLen = r.count(1);
        const uint8_t* pal = r.bytes(palLen);
        uint32_t pixLen = r.count(1);
        const uint8_t* pix = r.bytes(pixLen);
        uint64_t pixels = static_cast<uint64_t>(w) * hh;
        // The palette length selects the format: with a palette each pixel is a one-byte index, so
        // a 4 by 4 image needs exactly 16 bytes. Without one, the length must be the pixel count
        // times the format's bytes per pixel.
        if (palLen > 0) {
          if (pixLen != pixels) bad();
          ck(M3G_Image2D_createPalettized(format, static_cast<int32_t>(w), static_cast<int32_t>(hh),
                                          static_cast<int32_t>(pixLen), pix,
                                          static_cast<int32_t>(palLen), pal, &h));
        } else {
          if (pixLen != pixels * static_cast<uint64_t>(bytesPerPixel(format))) bad();
          ck(M3G_Image2D_create(format, static_cast<int32_t>(w), static_cast<int32_t>(hh),
                                static_cast<int32_t>(pixLen), pix, &h));
        }
      }
      applyBase(h, b);
      break;
    }
    case 11: {  // TriangleStripArray
      Base b = readBase(r);
      uint8_t enc = r.u8();
      Vec<int32_t> indices;
      int32_t startIndex = 0;
      // The top bit of the encoding byte selects explicit indices, the low seven bits their width:
      // 0 for 32-bit, 1 for 8-bit, 2 for 16-bit. So 1 is an implicit start index in one byte, and
      // 130 is an explicit list of 16-bit indices.
      bool implicit = enc < 128;
      uint8_t width = enc & 0x7F;
      if (width > 2) bad();
      if (implicit) {
        startIndex = width == 0 ? r.i32() : width == 1 ? r.u8() : r.u16();
      } else {
        uint32_t size = width == 0 ? 4 : width == 1 ? 1 : 2;
        uint32_t n = r.count(size);
        for (uint32_t i = 0; i < n; i++) {
          indices.push_back(width == 0 ? r.i32() : width == 1 ? r.u8() : r.u16());
        }
      }
      uint32_t strips = r.count(4);
      Vec<int32_t> lengths;
      for (uint32_t i = 0; i < strips; i++) lengths.push_back(r.i32());
      if (implicit) {
        ck(M3G_TriangleStripArray_createImplicit(startIndex, static_cast<int32_t>(strips),
                                                 lengths.data(), &h));
      } else {
        ck(M3G_TriangleStripArray_createExplicit(static_cast<int32_t>(indices.size()),
                                                 indices.data(), static_cast<int32_t>(strips),
                                                 lengths.data(), &h));
      }
      applyBase(h, b);
      break;
    }
    case 12: {  // Light
      Base b = readBase(r);
      h = make(M3G_Light_create);
      readNode(r, h);
      float c = r.f32(), l = r.f32(), q = r.f32();
      ck(M3G_Light_setAttenuation(h, c, l, q));
      ck(M3G_Light_setColor(h, r.rgb()));
      ck(M3G_Light_setMode(h, r.u8()));
      ck(M3G_Light_setIntensity(h, r.f32()));
      ck(M3G_Light_setSpotAngle(h, r.f32()));
      ck(M3G_Light_setSpotExponent(h, r.f32()));
      applyBase(h, b);
      break;
    }
    case 13: {  // Material
      Base b = readBase(r);
      h = make(M3G_Material_create);
      ck(M3G_Material_setColor(h, MAT_AMBIENT, r.rgb()));
      // Diffuse is the one colour stored with alpha, four bytes against three for the rest.
      // Reading it with rgb() would shift every field after it.
      ck(M3G_Material_setColor(h, MAT_DIFFUSE, r.rgba()));
      ck(M3G_Material_setColor(h, MAT_EMISSIVE, r.rgb()));
      ck(M3G_Material_setColor(h, MAT_SPECULAR, r.rgb()));
      ck(M3G_Material_setShininess(h, r.f32()));
      ck(M3G_Material_setVertexColorTrackingEnable(h, r.boolean()));
      applyBase(h, b);
      break;
    }
    case 14:    // Mesh
    case 15:    // MorphingMesh
    case 16: {  // SkinnedMesh
      Base b = readBase(r);
      // The node part comes first but the mesh is made from what follows it: read it into a
      // scratch Group and copy its state over afterwards.
      Held scratch;
      scratch.h = make(M3G_Group_create);
      readNode(r, scratch.h);
      M3GHandle vb = refHandle<VertexBuffer>(r);
      // Each submesh takes 8 bytes, an index buffer reference and an appearance reference, stored
      // as interleaved pairs and split here into two equally long lists.
      uint32_t n = r.count(8);
      Vec<M3GHandle> ibs, aps;
      for (uint32_t i = 0; i < n; i++) {
        ibs.push_back(refHandle<IndexBuffer>(r));
        aps.push_back(refHandle<Appearance>(r));
      }
      int32_t sn = static_cast<int32_t>(n);
      if (type == 14) {
        ck(M3G_Mesh_createMulti(vb, sn, ibs.data(), sn, aps.data(), &h));
      } else if (type == 15) {
        uint32_t t = r.count(8);
        Vec<M3GHandle> targets;
        Vec<float> weights;
        for (uint32_t i = 0; i < t; i++) {
          targets.push_back(refHandle<VertexBuffer>(r));
          weights.push_back(r.f32());
        }
        ck(M3G_MorphingMesh_createMulti(vb, static_cast<int32_t>(t), targets.data(), sn, ibs.data(),
                                        sn, aps.data(), &h));
        // Weights follow their targets pairwise in the file but can be set only once the mesh
        // exists with those targets.
        ck(M3G_MorphingMesh_setWeights(h, static_cast<int32_t>(t), weights.data()));
      } else {
        M3GHandle skel = refHandle<Group>(r);
        ck(M3G_SkinnedMesh_createMulti(vb, sn, ibs.data(), sn, aps.data(), skel, &h));
        // Each entry is 16 bytes: bone, first vertex, vertex count, weight. The call takes the
        // weight before the range, so the argument order differs from the file order.
        uint32_t t = r.count(16);
        for (uint32_t i = 0; i < t; i++) {
          M3GHandle bone = refHandle<Node>(r);
          uint32_t first = r.u32(), count = r.u32();
          int32_t weight = r.i32();
          if (first > 65535 || count > 65535) bad();
          ck(M3G_SkinnedMesh_addTransform(h, bone, weight, static_cast<int32_t>(first),
                                          static_cast<int32_t>(count)));
        }
      }
      as<Node>(scratch.h)->copyNodeFieldsInto(as<Node>(h));
      applyBase(h, b);
      break;
    }
    case 17: {  // Texture2D
      Base b = readBase(r);
      Held scratch;
      // A Group serves as scratch because it is a Transformable that can be made before the image
      // is known. Only the transform fields are copied from it.
      scratch.h = make(M3G_Group_create);
      readTransformable(r, scratch.h);
      M3GHandle img = refHandle<Image2D>(r);
      ck(M3G_Texture2D_create(img, &h));
      as<Transformable>(scratch.h)->copyTransformFieldsInto(as<Transformable>(h));
      ck(M3G_Texture2D_setBlendColor(h, r.rgb()));
      ck(M3G_Texture2D_setBlending(h, r.u8()));
      int32_t ws = r.u8(), wt = r.u8();
      ck(M3G_Texture2D_setWrapping(h, ws, wt));
      int32_t lf = r.u8(), imf = r.u8();
      ck(M3G_Texture2D_setFiltering(h, lf, imf));
      applyBase(h, b);
      break;
    }
    case 18: {  // Sprite3D
      Base b = readBase(r);
      Held scratch;
      scratch.h = make(M3G_Group_create);
      readNode(r, scratch.h);
      M3GHandle img = refHandle<Image2D>(r);
      M3GHandle ap = refHandle<Appearance>(r);
      bool scaled = r.boolean();
      ck(M3G_Sprite3D_create(scaled, img, ap, &h));
      int32_t cx = r.i32(), cy = r.i32(), cw = r.i32(), chh = r.i32();
      ck(M3G_Sprite3D_setCrop(h, cx, cy, cw, chh));
      // The alignment a sprite's node part names is kept like every other node's.
      as<Node>(scratch.h)->copyNodeFieldsInto(as<Node>(h));
      applyBase(h, b);
      break;
    }
    case 19: {  // KeyframeSequence
      Base b = readBase(r);
      int32_t interp = r.u8(), repeat = r.u8();
      uint8_t enc = r.u8();
      int32_t duration = r.i32();
      int32_t first = r.i32(), last = r.i32();
      uint32_t comps = r.u32(), keys = r.u32();
      if (enc > 2 || comps == 0 || keys == 0) bad();
      uint32_t valueSize = enc == 0 ? 4 : enc == 1 ? 1 : 2;
      // Every keyframe needs its time and values: check them all against the bytes left.
      uint64_t perKey = 4 + static_cast<uint64_t>(comps) * valueSize;
      // Quantised encodings carry a bias and a scale float per component, 8 bytes each, ahead of
      // the keyframes. With 3 components that is 24 bytes; raw floats have no such block.
      uint64_t header = enc == 0 ? 0 : 8ull * comps;
      r.need(header + perKey * keys);
      ck(M3G_KeyframeSequence_create(static_cast<int32_t>(keys), static_cast<int32_t>(comps),
                                     interp, &h));
      Vec<float> bias(comps, 0.0f), scale(comps, 1.0f), v(comps, 0.0f);
      if (enc != 0) {
        // The file holds the full bias list and then the full scale list, not pairs, hence two
        // loops.
        for (auto& x : bias) x = r.f32();
        for (auto& x : scale) x = r.f32();
      }
      for (uint32_t k = 0; k < keys; k++) {
        int32_t time = r.i32();
        for (uint32_t c = 0; c < comps; c++) {
          if (enc == 0) {
            v[c] = r.f32();
          } else if (enc == 1) {
            // Maps the byte range onto bias to bias + scale. With bias 2 and scale 10, byte 51
            // gives 2 + 10 * 0.2 = 4.
            v[c] = bias[c] + scale[c] * (static_cast<float>(r.u8()) / 255.0f);
          } else {
            v[c] = bias[c] + scale[c] * (static_cast<float>(r.u16()) / 65535.0f);
          }
        }
        ck(M3G_KeyframeSequence_setKeyframe(h, static_cast<int32_t>(k), time,
                                            static_cast<int32_t>(comps), v.data()));
      }
      ck(M3G_KeyframeSequence_setRepeatMode(h, repeat));
      // A zero duration on a sequence that does not loop is not passed on, so the sequence keeps
      // the value it was created with. For a looping one the kit's own check decides.
      if (duration != 0 || repeat == KF_LOOP) ck(M3G_KeyframeSequence_setDuration(h, duration));
      ck(M3G_KeyframeSequence_setValidRange(h, first, last));
      applyBase(h, b);
      break;
    }
    case 20: {  // VertexArray
      Base b = readBase(r);
      int32_t size = r.u8(), comps = r.u8();
      uint8_t enc = r.u8();
      int32_t n = r.u16();
      if (enc > 1) bad();
      uint64_t total = static_cast<uint64_t>(n) * static_cast<uint64_t>(comps);
      // Tested before the value vector is allocated. The total is at most 65535 * 255 =
      // 16,711,425, so the later casts to int32_t are exact.
      r.need(total * static_cast<uint64_t>(size));
      ck(M3G_VertexArray_create(n, comps, size, &h));
      if (size == 1) {
        Vec<int8_t> vals(total);
        for (uint64_t i = 0; i < total; i++) {
          uint8_t x = r.u8();
          // Encoding 1 stores each component as a difference from the same component of the
          // previous vertex; the first vertex is stored as is. Sums wrap modulo 256: a previous
          // 100 plus a delta of 100 is 200, kept as -56.
          if (enc == 1 && i >= static_cast<uint64_t>(comps)) x = static_cast<uint8_t>(x + vals[i - comps]);
          vals[i] = static_cast<int8_t>(x);
        }
        ck(M3G_VertexArray_setBytes(h, 0, n, static_cast<int32_t>(total), vals.data()));
      } else {
        Vec<int16_t> vals(total);
        for (uint64_t i = 0; i < total; i++) {
          uint16_t x = r.u16();
          if (enc == 1 && i >= static_cast<uint64_t>(comps)) {
            // The same delta scheme with sums taken modulo 65,536.
            x = static_cast<uint16_t>(x + static_cast<uint16_t>(vals[i - comps]));
          }
          vals[i] = static_cast<int16_t>(x);
        }
        ck(M3G_VertexArray_setShorts(h, 0, n, static_cast<int32_t>(total), vals.data()));
      }
      applyBase(h, b);
      break;
    }
    case 21: {  // VertexBuffer
      Base b = readBase(r);
      h = make(M3G_VertexBuffer_create);
      ck(M3G_VertexBuffer_setDefaultColor(h, r.rgba()));
      M3GHandle pos = refHandle<VertexArray>(r);
      float bias[3];
      for (float& x : bias) x = r.f32();
      float scale = r.f32();
      ck(M3G_VertexBuffer_setPositions(h, pos, scale, 3, bias));
      ck(M3G_VertexBuffer_setNormals(h, refHandle<VertexArray>(r)));
      ck(M3G_VertexBuffer_setColors(h, refHandle<VertexArray>(r)));
      // An entry is 20 bytes: the array reference, three bias floats and one scale float. The file
      // puts the scale after the bias, the setter takes it before.
      uint32_t n = r.count(20);
      if (n > VertexBuffer::kTexUnits) bad();
      for (uint32_t i = 0; i < n; i++) {
        M3GHandle tc = refHandle<VertexArray>(r);
        float tb[3];
        for (float& x : tb) x = r.f32();
        float ts = r.f32();
        ck(M3G_VertexBuffer_setTexCoords(h, static_cast<int32_t>(i), tc, ts, 3, tb));
      }
      applyBase(h, b);
      break;
    }
    default:
      bad();
  }
  add(h);
  // add has already released the creation reference, so the handle is cleared to stop held from
  // releasing it a second time.
  h = 0;
}

}  // namespace m3g

using namespace m3g;

extern "C" {

int32_t M3G_Loader_create(M3GHandle* out) {
  return run([&] { handOut(new LoaderObj(), outp(out)); });
}

int32_t M3G_Loader_onDataStart(M3GHandle h, int32_t admitVariant, int32_t* out) {
  return run([&] { *outp(out) = as<LoaderObj>(h)->start(admitVariant != 0); });
}

int32_t M3G_Loader_onData(M3GHandle h, int32_t count, const uint8_t* data, int32_t offset,
                          int32_t length, int32_t* out) {
  return run([&] {
    LoaderObj* l = as<LoaderObj>(h);
    outp(out);
    // The sum is taken in 64 bits, since an offset near the int32_t maximum plus a length could
    // overflow and slip under count.
    require(offset >= 0 && length >= 0 && static_cast<int64_t>(offset) + length <= count,
            M3G_ERR_INDEX);
    require(length == 0 || data != nullptr, M3G_ERR_NULL);
    *out = l->feed(data + offset, length);
  });
}

int32_t M3G_Loader_onDataEnd(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<LoaderObj>(h)->end(); });
}

int32_t M3G_Loader_onError(M3GHandle h, int32_t code) {
  return run([&] { as<LoaderObj>(h)->abort(code); });
}

int32_t M3G_Loader_getRootCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = static_cast<int32_t>(as<LoaderObj>(h)->roots.size()); });
}

int32_t M3G_Loader_getbContainsExtensions(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<LoaderObj>(h)->variantUsed ? 1 : 0; });
}

int32_t M3G_Loader_getRoot(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    LoaderObj* l = as<LoaderObj>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < l->roots.size(), M3G_ERR_INDEX);
    handOut(l->roots[index].get(), out);
  });
}

// Callers repeat this call and M3G_Loader_resolveXREF until it gives -1, then go on feeding.
int32_t M3G_Loader_getXREFName(M3GHandle h, int32_t count, uint8_t* name, int32_t* out) {
  return run([&] { *outp(out) = as<LoaderObj>(h)->xrefName(count, name); });
}

int32_t M3G_Loader_resolveXREF(M3GHandle h, M3GHandle value) {
  return run([&] { as<LoaderObj>(h)->resolveXref(asOrNull<Object>(value)); });
}

}  // extern "C"
