// The start-image test helper over SynthImage.
#include "startimage.h"

#include <algorithm>
#include <cassert>

#include "nametable.h"

namespace zelk::test {

namespace {
// Builds a class image whose class table lists only chosen classes, on top of the raw records
// SynthImage lays out. The add functions write records into the arena at once and note classes,
// member names and Strings in lists, in call order. finish() turns those lists into class numbers,
// the class table, the intern table and the name tables, and stores the tables' addresses in the
// header. It must run once, after the last add: names are matched to member entries by position,
// and a second run would skip Strings already marked interned.
ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }
}  // namespace

ImageBuilder::ImageBuilder(uint32_t arenaSize) : image_(arenaSize) {
  image_.makeStatics(64, 32);
  // This order fixes the numbers finish() gives out: Object 16, Class 17, String 18, char[] 19,
  // Object[] 20, String[] 21. Classes added by a test follow from 22.
  for (Addr c : {image_.objectClass(), image_.classClass(), image_.stringClass(), image_.charArrayClass(),
                 image_.objectArrayClass(), image_.stringArrayClass()}) {
    add(c);
  }
  // SynthImage names the classes made after java.lang.String only.
  desc(image_.objectClass()).name = image_.makeString("java.lang.Object");
  desc(image_.classClass()).name = image_.makeString("java.lang.Class");
  desc(image_.stringClass()).name = image_.makeString("java.lang.String");
  desc(image_.charArrayClass()).name = image_.makeString("[C");
  desc(image_.objectArrayClass()).name = image_.makeString("[Ljava.lang.Object;");
  desc(image_.stringArrayClass()).name = image_.makeString("[Ljava.lang.String;");
}

// Add each class once: with a duplicate, finish() would leave the number of the last position
// while numberOf() reports the first.
Addr ImageBuilder::add(Addr cls) {
  classes_.push_back(cls);
  return cls;
}

Addr ImageBuilder::addClass(const std::string& name, Addr superclass, const std::vector<MethodSpec>& methods,
                          Addr staticInitializer, uint32_t flags, const std::vector<FieldSpec>& fields,
                          uint32_t instanceSize, const std::vector<int16_t>& refOffsets) {
  // SynthImage makes the descriptor and its table; the member table is a copy behind it.
  ClassSpec spec;
  spec.name = name;
  spec.superclass = superclass;
  spec.flags = flags;
  if (instanceSize != 0) {
    spec.instanceSize = instanceSize;
    spec.refOffsets = refOffsets;
  }
  Addr made = image_.makeClass(spec);
  uint32_t n = static_cast<uint32_t>(methods.size());
  uint32_t nf = static_cast<uint32_t>(fields.size());
  // The member entries must directly follow the descriptor, and SynthImage reserves none, so the
  // class moves to a larger block. Only this copy goes into the builder's table.
  Addr c = image_.reserve(sizeof(ClassDescriptor) + sizeof(MemberEntry) * (n + nf), 8);
  *ptr<ClassDescriptor>(c) = desc(made);
  // The copy shares the first descriptor's DispatchTable, which still names that descriptor as its
  // class and in the display. Both words must name the copy, or type checks would see a different
  // class.
  storeWord(desc(c).dispatchTable + layout::DT_CLASS, c);
  int32_t depth = desc(c).depth();
  // A class of depth 0 has no display word, and one deeper than the display has none for itself.
  if (depth >= 1 && depth <= layout::DT_MAX_DISPLAY_DEPTH) {
    storeWord(desc(c).dispatchTable + layout::DT_SIZE_WORD - 4 * depth, c);
  }
  // Fields are counted in the high half and methods in the low one: 2 methods and 3 fields give
  // 0x00030002. Methods come first, so field i is entry n + i.
  desc(c).memberCounts = (nf << 16) | n;
  desc(c).staticInitializer = staticInitializer;
  for (uint32_t i = 0; i < n; ++i) {
    MemberEntry& m = desc(c).members()[i];
    // finish() takes these names back with a running counter, so they must be in the order of the
    // classes and their entries.
    methodNameList_.push_back(methods[i].name);
    m.flags = methods[i].flags;
    m.keys = 0xf00d0000u;  // filled in by finish()
    m.value = methods[i].code;
    // The code size takes the high half and must fit in 16 bits; 0x100 becomes 0x01000000 before
    // the slot value is added.
    m.extra = (methods[i].size << 16) | member::kNoSlot;
  }
  for (uint32_t i = 0; i < nf; ++i) {
    MemberEntry& f = desc(c).members()[n + i];
    fieldNameList_.push_back(fields[i].name);
    f.flags = fields[i].flags;
    f.keys = static_cast<uint32_t>(fields[i].type) << 16;  // name key filled in by finish()
    f.value = fields[i].value;
  }
  return add(c);
}

Addr ImageBuilder::addPrimitiveArray(const std::string& primitive, int32_t code, uint32_t shift,
                                   const std::string& arrayName) {
  // The primitive keeps the given code as its class number because it never enters the table. A
  // shift of 3 means elements of 8 bytes.
  Addr p = image_.makePrimitive(primitive, code, 1u << shift);
  Addr a = image_.makeArrayClass(p, shift, false);
  desc(a).name = image_.makeString(arrayName);
  return add(a);
}

Addr ImageBuilder::addObjectArray(Addr element, const std::string& arrayName) {
  Addr a = image_.makeArrayClass(element, 2, true);
  desc(a).name = image_.makeString(arrayName);
  return add(a);
}

int32_t ImageBuilder::numberOf(Addr cls) const {
  for (size_t i = 0; i < classes_.size(); ++i) {
    if (classes_[i] == cls) return typecode::kFirstImageClass + static_cast<int32_t>(i);
  }
  // A class outside the table, such as a primitive or the descriptor addClass() copied from,
  // yields 0.
  return 0;
}

Addr ImageBuilder::internedString(const std::string& text) {
  Addr s = image_.makeString(text);
  interned_.push_back(s);
  return s;
}

void ImageBuilder::finish() {
  // Class table and the static-initialiser list behind it.
  uint32_t n = static_cast<uint32_t>(classes_.size());
  Addr table = image_.makeImageArray(image_.objectArrayClass(), classes_);
  std::vector<Addr> inits;
  for (uint32_t i = 0; i < n; ++i) {
    ClassDescriptor& d = desc(classes_[i]);
    // Replaces the number SynthImage gave, which counted its own longer list of classes.
    d.classNumber = static_cast<int32_t>(typecode::kFirstImageClass + i);
    if (d.staticInitializer != 0) inits.push_back(d.staticInitializer);
  }
  inits.push_back(0);
  // makeImageArray reserved one spare word behind the elements; the list continues there.
  Addr list = image_.reserve(4 * static_cast<uint32_t>(inits.size()), 4);
  assert(list == table + layout::ARRAY_DATA + 4 * n + 4 && "initialiser list behind the table");
  // With initialisers A and B the spare word takes A and the list takes B, 0. With none, the spare
  // word holds the closing 0.
  storeWord(table + layout::ARRAY_DATA + 4 * n, inits[0]);
  for (size_t i = 1; i < inits.size(); ++i) storeWord(list + 4 * (i - 1), inits[i]);
  image_.setHeader(layout::HDR_CLASS_TABLE, table);

  // Intern table: every class name and every String asked for.
  std::vector<Addr> strings = interned_;
  for (Addr c : classes_) {
    if (desc(c).name != 0) strings.push_back(desc(c).name);
  }
  std::vector<Addr> buckets(kImageInternBuckets, 0);
  for (Addr s : strings) {
    StringObject& so = *ptr<StringObject>(s);
    // A String can be in the list twice when its class was added twice. Linking it again would
    // overwrite its next and could close the chain into a loop.
    if (so.interned) continue;
    uint32_t b = static_cast<uint32_t>(stringHash(s)) & (kImageInternBuckets - 1);
    so.next = buckets[b];
    so.interned = 1;
    buckets[b] = s;
  }
  // The array copies the chain heads, so it is made only after the last String is linked.
  image_.setHeader(layout::HDR_INTERN_TABLE, image_.makeImageArray(image_.stringArrayClass(), buckets));

  // Name tables: the method names, keyed into the member entries.
  std::vector<std::string> unique = methodNameList_;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  methodNames_ = image_.makeNameTable(kMethodNameShape.shift, kMethodNameShape.bucketMask, unique);
  NameTable names;
  names.init(methodNames_, kMethodNameShape);
  uint32_t k = 0;
  for (Addr c : classes_) {
    ClassDescriptor& d = desc(c);
    for (uint32_t i = 0; i < d.methodCount(); ++i) {
      const std::string& name = methodNameList_[k++];
      uint16_t key = names.intern(reinterpret_cast<const uint8_t*>(name.data()),
                                  static_cast<uint32_t>(name.size()), false);
      d.members()[i].keys = 0xf00d0000u | key;
    }
  }
  std::vector<std::string> fieldNames = fieldNameList_;
  std::sort(fieldNames.begin(), fieldNames.end());
  fieldNames.erase(std::unique(fieldNames.begin(), fieldNames.end()), fieldNames.end());
  Addr fieldTable = image_.makeNameTable(kFieldNameShape.shift, kFieldNameShape.bucketMask, fieldNames);
  NameTable fnames;
  fnames.init(fieldTable, kFieldNameShape);
  uint32_t kf = 0;
  for (Addr c : classes_) {
    ClassDescriptor& d = desc(c);
    for (uint32_t i = 0; i < d.fieldCount(); ++i) {
      const std::string& name = fieldNameList_[kf++];
      uint16_t key = fnames.intern(reinterpret_cast<const uint8_t*>(name.data()),
                                   static_cast<uint32_t>(name.size()), false);
      // The type is already in the high half, so the key is merged in: type 20 and key 5 give
      // 0x00140005.
      d.members()[d.methodCount() + i].keys |= key;
    }
  }
  image_.setHeader(0x18, methodNames_);
  image_.setHeader(0x1c, fieldTable);
  image_.setHeader(0x28, image_.makeNameTable(kSignatureShape.shift, kSignatureShape.bucketMask, {}));
}

}  // namespace zelk::test
