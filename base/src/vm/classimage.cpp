// The class image reader: parameter copy, class table, static initialisers, Strings of the
// image, the built-in property table and member scans over descriptors.
#include "classimage.h"

#include <cstring>

namespace zelk {

namespace {
// The descriptor at c.
ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }
// Length of an array object.
int32_t lengthOf(Addr a) { return ptr<ArrayHeader>(a)->length; }
// Element i of a reference array.
Addr element(Addr a, int32_t i) { return loadWord(a + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i)); }
// The field type of a member entry: the high half of word 1 as a signed class number.
int32_t fieldType(const MemberEntry& m) { return static_cast<int16_t>(m.keys >> 16); }
}  // namespace

// Copies the header into the parameters and clears the statics area.
void ClassImage::open(Addr imageStart) {
  header_ = imageStart + layout::IMAGE_HEADER_START;
  std::memcpy(&params_, ptr<void>(header_), sizeof(ImageParameters));
  params_.heapLow = 0xffffffffu;
  params_.heapHigh = 0;
  if (params_.staticsEnd > params_.staticsStart) {
    std::memset(ptr<void>(params_.staticsStart), 0, params_.staticsEnd - params_.staticsStart);
  }
}

// Element n - 16 of the class table.
Addr ClassImage::classByNumber(int32_t n) const {
  if (params_.classTable == 0 || n < typecode::kFirstImageClass) return 0;
  int32_t i = n - typecode::kFirstImageClass;
  if (i >= lengthOf(params_.classTable)) return 0;
  return element(params_.classTable, i);
}

// The word behind the class table's last element.
Addr ClassImage::staticInitializerList() const {
  if (params_.classTable == 0) return 0;
  return params_.classTable + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(lengthOf(params_.classTable));
}

// Characters of a String: in its char[] or the image pool.
StringChars stringChars(Addr s) {
  const StringObject& so = *ptr<StringObject>(s);
  Addr base = so.value == 0 ? so.offset : so.value + so.offset;
  return StringChars{ptr<uint16_t>(base), so.length};
}

// h * 31 + c.
int32_t stringHash(Addr s) {
  StringChars c = stringChars(s);
  uint32_t h = 0;
  for (int32_t i = 0; i < c.length; ++i) h = h * 31 + c.chars[i];
  return static_cast<int32_t>(h);
}

// Length, then characters.
bool stringEquals(Addr a, Addr b) {
  if (a == b) return true;
  if (a == 0 || b == 0) return false;
  StringChars x = stringChars(a), y = stringChars(b);
  return x.length == y.length && std::memcmp(x.chars, y.chars, 2u * x.length) == 0;
}

// Scans the key's bucket by pairs.
Addr getSystemPropertyTable(Addr table, Addr key) {
  if (table == 0 || key == 0) return 0;
  int32_t buckets = lengthOf(table);
  if (buckets <= 0) return 0;
  Addr bucket = element(table, stringHash(key) & (buckets - 1));
  if (bucket == 0) return 0;
  int32_t n = lengthOf(bucket);
  for (int32_t i = 0; i + 1 < n; i += 2) {
    if (stringEquals(element(bucket, i), key)) return element(bucket, i + 1);
  }
  return 0;
}

// Fields follow the methods in the member table.
FieldLookup findField(Addr descriptor, uint16_t nameKey, int32_t type, bool isStatic) {
  ClassDescriptor& d = desc(descriptor);
  MemberEntry* m = d.members() + d.methodCount();
  for (uint32_t i = 0; i < d.fieldCount(); ++i) {
    const MemberEntry& f = m[i];
    bool st = (f.flags & member::kStatic) != 0;
    if ((f.keys & 0xffff) != nameKey || fieldType(f) != type || st != isStatic) continue;
    if ((f.flags & member::kConstantInEntry) != 0) return FieldLookup{addrOf(&f.value), &f};
    return FieldLookup{f.value, &f};
  }
  return FieldLookup{-1, nullptr};
}

// The type of the static field at addr.
int32_t staticFieldType(Addr descriptor, Addr staticsStart, Addr addr) {
  (void)staticsStart;
  ClassDescriptor& d = desc(descriptor);
  MemberEntry* m = d.members() + d.methodCount();
  for (uint32_t i = 0; i < d.fieldCount(); ++i) {
    const MemberEntry& f = m[i];
    if ((f.flags & (member::kStatic | member::kConstantInEntry)) == member::kStatic &&
        f.value == addr) {
      return fieldType(f);
    }
  }
  return 0;
}

// Superclass fields first, so a Reference's referent leads the list.
int32_t referenceFieldOffsets(Addr descriptor, uint16_t* out, int32_t max) {
  Addr chain[64];
  int32_t depth = 0;
  for (Addr c = descriptor; c != 0 && desc(c).superclass != 0; c = desc(c).superclass) {
    if (depth == 64) return -1;
    chain[depth++] = c;
  }
  int32_t n = 0;
  for (int32_t k = depth - 1; k >= 0; --k) {
    ClassDescriptor& d = desc(chain[k]);
    MemberEntry* m = d.members() + d.methodCount();
    for (uint32_t i = 0; i < d.fieldCount(); ++i) {
      const MemberEntry& f = m[i];
      if ((f.flags & (member::kStatic | member::kConstantInEntry)) != 0) continue;
      if (!isReferenceType(fieldType(f))) continue;
      if (n == max) return -1;
      out[n++] = static_cast<uint16_t>(f.value);
    }
  }
  return n;
}

}  // namespace zelk
