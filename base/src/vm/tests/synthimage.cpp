// Builds synthetic class images in low memory for the runtime core's tests.
#include "synthimage.h"

#include <cassert>
#include <cstring>
#include <map>

#include "lowmemory.h"
#include "nametable.h"
#include "stackmap.h"

namespace zelk::test {

namespace {
// Lays out class images by hand in one low-memory arena: descriptors, DispatchTables, arrays,
// Strings, name tables and stack-map tables. Each record comes from reserve(), which moves one top
// pointer upward and hands out zeroed memory, so fields not written here read as 0. The
// constructor writes the header and then makes the basic classes in a fixed order, because each
// step needs classes from earlier ones. Tests then add records, and finishClassTable() publishes
// the classes made so far. Nothing is freed singly; the destructor unmaps the whole arena.
ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }
}  // namespace

// Maps the arena, writes the header and the basic classes.
SynthImage::SynthImage(uint32_t arenaSize) : arenaSize_(arenaSize) {
  arena_ = lowMemoryMap(arenaSize);
  assert(arena_ != 0 && "synthetic image arena");
  top_ = arena_;
  start_ = reserve(layout::IMAGE_HEADER_START + 0x80, 32);
  setHeader(layout::HDR_IMAGE_BASE, start_);
  setHeader(layout::HDR_BUILD_KEY, 0x5a5a1234);
  setHeader(layout::HDR_STACK_INITIAL, 22000);
  setHeader(layout::HDR_STACK_MAX, 32768);
  setHeader(layout::HDR_STACK_MARGIN, 12500);
  setHeader(layout::HDR_THREAD_TABLE_CAPACITY, 64);
  setHeader(layout::HDR_TICK_MICROS, 10000);
  setHeader(layout::HDR_STACK_MAP_ROOT, kNoStackMapRoot);
  setHeader(0x78, 0);
  setHeader(0x7c, kSentinelSize);

  // Object and Class come first, while class_, classArray_ and string_ are still 0. Their
  // descriptors therefore start without a dispatch word, and neither gets a name.
  ClassSpec o;
  o.name = "java.lang.Object";
  object_ = makeClass(o);
  ClassSpec c;
  c.name = "java.lang.Class";
  c.superclass = object_;
  c.instanceSize = layout::CLASS_MEMBERS;
  c.refOffsets = {layout::CLASS_NAME, layout::CLASS_SUPER, layout::CLASS_INTERFACES};
  class_ = makeClass(c);
  Addr classV = desc(class_).dispatchTable;
  // Descriptors are themselves instances of Class, whose DispatchTable exists only now, so the two
  // made before it are completed by hand. Later ones get the word in makeDescriptor().
  desc(object_).header.dispatch = classV;
  desc(class_).header.dispatch = classV;
  classArray_ = makeArrayClass(class_, 2, true);
  charPrim_ = makePrimitive("char", typecode::kChar, 2);
  charArray_ = makeArrayClass(charPrim_, 1, false);
  ClassSpec s;
  s.name = "java.lang.String";
  s.superclass = object_;
  s.flags |= classflag::kFinal;
  s.instanceSize = layout::STRING_SIZE;
  s.refOffsets = {layout::STRING_VALUE, layout::STRING_NEXT};
  // The String class has no name either, since string_ is assigned only after makeClass() returns.
  string_ = makeClass(s);
  objectArray_ = makeArrayClass(object_, 2, true);
  stringArray_ = makeArrayClass(string_, 2, true);
}

// Unmaps the arena.
SynthImage::~SynthImage() { lowMemoryUnmap(arena_, arenaSize_); }

// Bump allocation in the arena.
Addr SynthImage::reserve(uint32_t n, uint32_t align) {
  // With align 4, a top of 0x1002 gives a block at 0x1004. If the top is already aligned, the
  // block directly follows the last one, which the initialiser list of ImageBuilder depends on.
  Addr a = roundUp(top_, align);
  assert(a + n <= arena_ + arenaSize_ && "synthetic image arena full");
  top_ = a + n;
  std::memset(ptr<void>(a), 0, n);
  return a;
}

// The descriptor record with its image header.
Addr SynthImage::makeDescriptor(const ClassSpec& spec) {
  Addr c = reserve(sizeof(ClassDescriptor), 8);
  ClassDescriptor& d = desc(c);
  d.header.dispatch = class_ != 0 ? desc(class_).dispatchTable : 0;
  d.header.status = (nextHash_++ << status::kHashShift) | status::kImageObject;
  // The slot number sits above a set low bit: slot 3 is stored as 7. Each descriptor and String
  // takes its own slot.
  d.header.lock = (nextLockSlot_++ << 1) | 1;
  d.flags = spec.flags | classflag::kDefinitionStates;
  d.name = 0;
  d.superclass = spec.superclass;
  d.instanceSize = spec.instanceSize;
  return c;
}

// The DispatchTable: reference-field list and display below V, class and slots above.
Addr SynthImage::makeDispatchTable(Addr cls, const ClassSpec& spec, uint32_t sizeWord, int32_t depth) {
  uint32_t n = static_cast<uint32_t>(spec.refOffsets.size());
  // V points into the middle of the block, so the part below it is sized first: 20 fixed bytes
  // plus the halfword list with its end mark, rounded to keep V word-aligned. Two reference fields
  // need 20 + 8 = 28 bytes, three need 20 + 12 = 32.
  uint32_t below = 20 + roundUp(2 * (n + 1) + 2, 4);
  uint32_t above = 8 + 4 * spec.slots;
  Addr base = reserve(below + above, 4);
  Addr v = base + below;
  storeWord(v + layout::DT_SIZE_WORD, sizeWord);
  Addr c = cls;
  // Walks from the class up its superclasses, writing each at its own depth. For depth 2 the class
  // goes to place 2 and its superclass to place 1; the root at depth 0 gets no place. Classes too
  // deep for the display are passed over, but the walk goes on to those above.
  for (int32_t d = depth; d >= 1 && c != 0; --d) {
    if (d <= layout::DT_MAX_DISPLAY_DEPTH) storeWord(v + layout::DT_SIZE_WORD - 4 * d, c);
    c = desc(c).superclass;
  }
  for (uint32_t i = 0; i < n; ++i) storeHalf(v + layout::DT_REF_FIELDS - 2 * i, static_cast<uint16_t>(spec.refOffsets[i]));
  // The list runs downward from DT_REF_FIELDS and ends with minus twice its count: two fields are
  // followed by -4, and an empty list is just 0.
  storeHalf(v + layout::DT_REF_FIELDS - 2 * n, static_cast<uint16_t>(-2 * static_cast<int32_t>(n)));
  storeWord(v + layout::DT_CLASS, cls);
  // link is the address of the word to fill next, first the one in the table and then each block's
  // next word. This keeps the interfaces in the given order, and the last next word stays 0.
  Addr link = v + layout::DT_INTERFACES;
  for (Addr itf : spec.interfaces) {
    Addr b = reserve(12, 4);
    storeWord(b + layout::IB_INTERFACE, itf);
    storeWord(b + layout::IB_METHODS, 0x2001);
    storeWord(link, b);
    link = b + layout::IB_NEXT;
  }
  // The slots hold numbers, not code made here: slot 2 reads 0x1008.
  for (uint32_t i = 0; i < spec.slots; ++i) storeWord(v + layout::DT_SLOTS + 4 * i, 0x1000 + 4 * i);
  return v;
}

// A class: descriptor, depth, DispatchTable, interfaces array.
Addr SynthImage::makeClass(const ClassSpec& spec) {
  Addr c = makeDescriptor(spec);
  int32_t depth = spec.superclass != 0 ? desc(spec.superclass).depth() + 1 : 0;
  // Slots are in the high half and depth in the low one: 5 slots at depth 1 give 0x00050001.
  desc(c).slotsAndDepth = (spec.slots << 16) | static_cast<uint32_t>(depth & 0xffff);
  // An interface gets no DispatchTable, so its dispatchTable stays 0 and its superinterfaces
  // appear only in the interfaces array below.
  if ((spec.flags & classflag::kInterface) == 0) {
    desc(c).dispatchTable = makeDispatchTable(c, spec, spec.instanceSize, depth);
  }
  if (!spec.interfaces.empty() && classArray_ != 0) {
    desc(c).interfaces = makeImageArray(classArray_, spec.interfaces);
  }
  desc(c).name = string_ != 0 ? makeString(spec.name) : 0;
  classes_.push_back(c);
  // The class is already in the list, hence the - 1: the first one made gets kFirstImageClass.
  desc(c).classNumber = static_cast<int32_t>(typecode::kFirstImageClass + classes_.size() - 1);
  return c;
}

// An interface.
Addr SynthImage::makeInterface(const std::string& name, std::vector<Addr> supers) {
  ClassSpec s;
  s.name = name;
  s.flags = classflag::kPublic | classflag::kInterface | classflag::kAbstract;
  s.interfaces = std::move(supers);
  return makeClass(s);
}

// A primitive class.
Addr SynthImage::makePrimitive(const std::string& name, int32_t code, uint32_t size) {
  ClassSpec s;
  s.name = name;
  s.flags = classflag::kPublic | classflag::kFinal | classflag::kPrimitive;
  s.instanceSize = size;
  Addr c = makeDescriptor(s);
  // The class is not put into classes_, so it takes none of the consecutive image numbers.
  desc(c).classNumber = code;
  return c;
}

// An array class over an element class.
Addr SynthImage::makeArrayClass(Addr element, uint32_t shift, bool references) {
  ClassSpec s;
  s.flags = classflag::kPublic | classflag::kFinal | classflag::kArray | classflag::kArrayAccess;
  // In an array class this field holds the element class, so it is not a link of the superclass
  // chain.
  s.superclass = element;
  s.instanceSize = layout::ARRAY_HEADER_SIZE;
  Addr c = makeDescriptor(s);
  desc(c).slotsAndDepth = (3u << 16) | 1u;
  // The size word of an array describes its elements: the shift is the log2 of their size, 1 for
  // char and 2 for references.
  uint32_t w = arraysize::kArrayBit | (references ? arraysize::kReferenceElements : 0) | shift;
  ClassSpec t;
  // Depth 0 skips the display walk, which would follow the superclass field to the element class.
  // The array's own place at depth 1 is filled in next.
  Addr v = makeDispatchTable(c, t, w, 0);
  storeWord(v + layout::DT_ANCESTOR1, c);
  desc(c).dispatchTable = v;
  classes_.push_back(c);
  desc(c).classNumber = static_cast<int32_t>(typecode::kFirstImageClass + classes_.size() - 1);
  return c;
}

// An image array.
Addr SynthImage::makeImageArray(Addr arrayClass, const std::vector<Addr>& elements) {
  uint32_t n = static_cast<uint32_t>(elements.size());
  // The extra word behind the elements stays 0 unless ImageBuilder::finish() puts the first static
  // initialiser there.
  Addr a = reserve(layout::ARRAY_HEADER_SIZE + 4 * n + 4, 8);
  ArrayHeader& h = *ptr<ArrayHeader>(a);
  h.header.dispatch = desc(arrayClass).dispatchTable;
  h.header.status = (nextHash_++ << status::kHashShift) | status::kImageObject;
  h.header.lock = 1;
  h.length = static_cast<int32_t>(n);
  for (uint32_t i = 0; i < n; ++i) storeWord(a + layout::ARRAY_DATA + 4 * i, elements[i]);
  return a;
}

// An image String over the character pool.
Addr SynthImage::makeString(const std::string& text) {
  uint32_t n = static_cast<uint32_t>(text.size());
  Addr chars = reserve(2 * n + 2, 2);
  // Going through uint8_t keeps a byte such as 0xe9 as 0x00e9; a signed char would widen to
  // 0xffe9.
  for (uint32_t i = 0; i < n; ++i) ptr<uint16_t>(chars)[i] = static_cast<uint8_t>(text[i]);
  Addr s = reserve(layout::STRING_SIZE, 8);
  StringObject& so = *ptr<StringObject>(s);
  so.header.dispatch = desc(string_).dispatchTable;
  so.header.status = (nextHash_++ << status::kHashShift) | status::kImageObject;
  so.header.lock = (nextLockSlot_++ << 1) | 1;
  so.value = 0;
  // With no char array behind the String, value is 0 and offset holds the address of the
  // characters themselves.
  so.offset = chars;
  so.length = static_cast<int32_t>(n);
  so.inImage = 1;
  return s;
}

// The built-in property table: String[][] of 16 buckets of key/value pairs.
Addr SynthImage::makePropertyTable(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::vector<Addr>> buckets(kPropertyBuckets);
  for (const auto& kv : pairs) {
    Addr k = makeString(kv.first);
    Addr v = makeString(kv.second);
    // The mask picks a bucket correctly only while kPropertyBuckets is a power of two. Keys and
    // values alternate in a row, so a bucket with two pairs becomes an array of length 4.
    uint32_t b = static_cast<uint32_t>(stringHash(k)) & (kPropertyBuckets - 1);
    buckets[b].push_back(k);
    buckets[b].push_back(v);
  }
  // This adds a class to classes_, so call it before finishClassTable() if the table is to list
  // that class.
  Addr tableClass = makeArrayClass(stringArray_, 2, true);
  std::vector<Addr> rows(kPropertyBuckets, 0);
  for (uint32_t b = 0; b < kPropertyBuckets; ++b) {
    // An empty bucket stays a null row, not an array of length 0.
    if (!buckets[b].empty()) rows[b] = makeImageArray(stringArray_, buckets[b]);
  }
  return makeImageArray(tableClass, rows);
}

// [shift][bucket pointers]; each bucket a run of entries ended by 0.
Addr SynthImage::makeNameTable(uint32_t shift, uint32_t bucketMask, const std::vector<std::string>& names) {
  std::map<uint32_t, std::vector<uint8_t>> runs;
  for (const std::string& n : names) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(n.data());
    uint32_t b = nameHash(bytes, static_cast<uint32_t>(n.size())) & bucketMask;
    uint8_t len[5];
    uint32_t k = encodeNameLength(static_cast<uint32_t>(n.size()), len);
    // Names of the same bucket are appended to one run, each as its encoded length followed by its
    // bytes.
    std::vector<uint8_t>& run = runs[b];
    run.insert(run.end(), len, len + k);
    run.insert(run.end(), bytes, bytes + n.size());
  }
  // The shift word comes first, so the pointer of bucket b is at t + 4 + 4 * b. Buckets without
  // names keep 0.
  Addr t = reserve(4 + 4 * (bucketMask + 1), 4);
  storeWord(t, shift);
  for (auto& [b, run] : runs) {
    run.push_back(0);
    Addr r = reserve(static_cast<uint32_t>(run.size()), 1);
    std::memcpy(ptr<void>(r), run.data(), run.size());
    storeWord(t + 4 + 4 * b, r);
  }
  return t;
}

// A StackMapTable record.
Addr SynthImage::makeStackMapTable(Addr codeStart, uint32_t codeSize, const std::vector<uint32_t>& entries,
                                   const std::vector<uint32_t>& maps, uint32_t longest) {
  uint32_t n = static_cast<uint32_t>(entries.size());
  // The map words directly follow the entries: with 2 entries the first map word is 8 bytes behind
  // SMT_ENTRIES. nextOffset stays 0, so the table ends its chain.
  Addr r = reserve(layout::SMT_ENTRIES + 4 * (n + static_cast<uint32_t>(maps.size())), 4);
  StackMapTableRecord& h = *ptr<StackMapTableRecord>(r);
  h.codeStart = codeStart;
  h.codeSize = codeSize;
  h.entryCount = n;
  h.longestMap = longest;
  for (uint32_t i = 0; i < n; ++i) storeWord(r + layout::SMT_ENTRIES + 4 * i, entries[i]);
  for (size_t i = 0; i < maps.size(); ++i) storeWord(r + layout::SMT_ENTRIES + 4 * (n + i), maps[i]);
  return r;
}

// The class table with the static-initialiser list (one 0 word) behind it.
Addr SynthImage::finishClassTable() {
  uint32_t n = static_cast<uint32_t>(classes_.size());
  // The reserved word behind the last class stays 0 and is the whole, empty initialiser list.
  // Classes made after this call are not in the table.
  Addr a = reserve(layout::ARRAY_HEADER_SIZE + 4 * n + 4, 8);
  ArrayHeader& h = *ptr<ArrayHeader>(a);
  h.header.dispatch = desc(classArray_).dispatchTable;
  h.header.status = (nextHash_++ << status::kHashShift) | status::kImageObject;
  h.header.lock = 1;
  h.length = static_cast<int32_t>(n);
  for (uint32_t i = 0; i < n; ++i) storeWord(a + layout::ARRAY_DATA + 4 * i, classes_[i]);
  setHeader(layout::HDR_CLASS_TABLE, a);
  return a;
}

// The statics area; its first refWords words are the reference statics.
void SynthImage::makeStatics(uint32_t words, uint32_t refWords) {
  Addr s = reserve(4 * words, 8);
  // Reference statics start with this pattern too, not with null, so a test must store to them
  // before they are read as references.
  for (uint32_t i = 0; i < words; ++i) storeWord(s + 4 * i, 0xdeadbeef);
  setHeader(layout::HDR_STATICS_START, s);
  setHeader(layout::HDR_STATICS_END, s + 4 * words);
  setHeader(layout::HDR_REF_STATICS_START, s);
  // The end is exclusive and refWords must not exceed words: 64 and 32 give 256 bytes of statics
  // with references in the first 128.
  setHeader(layout::HDR_REF_STATICS_END, s + 4 * refWords);
}

// Image, statics, heap of heapSize bytes (chunk source capped at limit).
HeapFixture::HeapFixture(uint32_t heapSize, uint32_t limit, uint32_t arena)
    : image(arena), source(heapSize, limit) {
  image.makeStatics(64, 32);
  // The image must be open before its parameters and sentinel are used to start the heap.
  classImage.open(image.imageStart());
  ImageParameters& p = classImage.parameters();
  // The heap gets the addresses of the two bound fields in the image parameters. A failed start
  // does not stop the constructor, so tests have to check started.
  started = heap.start(classImage.sentinel(), &p.heapLow, &p.heapHigh, &source);
  KnownClasses& k = objects.known();
  k.object = image.objectClass();
  k.string = image.stringClass();
  k.charArray = image.charArrayClass();
}

}  // namespace zelk::test
