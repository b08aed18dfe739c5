// Class image reader tests: header parameters, class table, property table, member scans,
// name-table encoding and lookups (image and dynamic parts), stack-map decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classimage.h"
#include "nametable.h"
#include "stackmap.h"
#include "synthimage.h"
#include "vmcore.h"

namespace zelk::test {
namespace {

// Lays out small images and tables in memory, then reads them back through the image reader, the
// member scans, the name tables, the stack-map decoder and the VM start-up. Tables and header
// words are written before the image is opened or the core started, since the readers take them
// from there. Name tables must be initialised before interning, and stack-map tables registered
// before a code address is looked up. Expected values are mostly worked out by hand from the
// packed words, so these tests also pin down the binary formats.
TEST(ImageHeader, ParametersAreCopiedAndStaticsCleared) {
  SynthImage img;
  img.makeStatics(16, 4);
  img.setHeader(layout::HDR_LOCK_COUNT, 2891);
  Addr table = img.finishClassTable();
  ClassImage ci;
  ci.open(img.imageStart());
  const ImageParameters& p = ci.parameters();
  EXPECT_EQ(ci.imageHeaderAddress(), img.imageStart() + 16);
  // The empty range is stored inverted, low at the maximum and high at 0, so the first chunk can
  // lower one and raise the other. The start-up test below sees both bounds moved around the first
  // chunk.
  EXPECT_EQ(p.heapLow, 0xffffffffu);
  EXPECT_EQ(p.heapHigh, 0u);
  EXPECT_EQ(p.stackInitial, 22000u);
  EXPECT_EQ(p.stackMax, 32768u);
  EXPECT_EQ(p.stackMargin, 12500u);
  EXPECT_EQ(p.tickMicros, 10000u);
  EXPECT_EQ(ci.imageLockCount(), 2891u);
  EXPECT_EQ(ci.imageBuildKey(), 0x5a5a1234u);
  EXPECT_EQ(ci.romClassTable(), table);
  for (Addr a = p.staticsStart; a < p.staticsEnd; a += 4) ASSERT_EQ(loadWord(a), 0u);
  // The sentinel free block: next 0, size 0x7fffffff.
  EXPECT_EQ(ci.sentinel(), ci.imageHeaderAddress() + 0x70);
  EXPECT_EQ(loadWord(ci.sentinel() + 8), 0u);
  EXPECT_EQ(loadWord(ci.sentinel() + 12), 0x7fffffffu);
  // Static offsets carry a bias of 0xfff that the reader takes off, so 0xfff + 8 is 8 bytes past
  // the start of the statics.
  EXPECT_EQ(ci.staticFieldAddress(0xfff + 8), p.staticsStart + 8);
}

TEST(ImageHeader, ClassTableByNumber) {
  SynthImage img;
  Addr table = img.finishClassTable();
  ClassImage ci;
  img.makeStatics(4, 0);
  ci.open(img.imageStart());
  EXPECT_EQ(ci.classByNumber(16), img.objectClass()) << "java.lang.Object is 16";
  int32_t n = ptr<ArrayHeader>(table)->length;
  for (int32_t i = 0; i < n; ++i) {
    // A class's number is its table index plus 16, and the descriptor repeats it. The two must
    // agree, because one side looks classes up by number and the other reads the number from the
    // class. Numbers below 16 and from 16 + n upwards give 0.
    Addr c = ci.classByNumber(16 + i);
    EXPECT_EQ(ptr<ClassDescriptor>(c)->classNumber, 16 + i);
  }
  EXPECT_EQ(ci.classByNumber(16 + n), 0u);
  EXPECT_EQ(ci.classByNumber(5), 0u);
  EXPECT_EQ(loadWord(ci.staticInitializerList()), 0u) << "the list ends in a 0 word";
}

TEST(ImageProperties, BuiltInTableLookups) {
  SynthImage img;
  Addr table = img.makePropertyTable({{"microedition.encoding", "UTF-8"},
                                      {"com.zelk.imagebufferlimit", "2M"},
                                      {"a", "1"}, {"b", "2"}, {"q", "3"}});
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"microedition.encoding", "UTF-8"}, {"com.zelk.imagebufferlimit", "2M"},
               {"a", "1"}, {"q", "3"}, {"missing", nullptr}, {"c", nullptr}};
  for (const Case& c : cases) {
    Addr v = getSystemPropertyTable(table, img.makeString(c.key));
    if (c.value == nullptr) {
      EXPECT_EQ(v, 0u) << c.key;
    } else {
      ASSERT_NE(v, 0u) << c.key;
      EXPECT_TRUE(stringEquals(v, img.makeString(c.value))) << c.key;
    }
  }
  // A missing table answers just like a missing key, so a caller needs only the one test for 0.
  EXPECT_EQ(getSystemPropertyTable(0, img.makeString("a")), 0u) << "no table";
}

// Adds a member table to a fresh descriptor record: methods, then fields.
Addr classWithMembers(SynthImage& img, Addr super, const std::vector<MemberEntry>& methods,
                      const std::vector<MemberEntry>& fields) {
  uint32_t n = static_cast<uint32_t>(methods.size() + fields.size());
  // The member entries, 16 bytes each, follow the descriptor directly, so both are reserved as one
  // block.
  Addr c = img.reserve(sizeof(ClassDescriptor) + 16 * n, 8);
  ClassDescriptor& d = *ptr<ClassDescriptor>(c);
  d.header.status = 3;
  d.superclass = super;
  // Fields are counted in the upper half and methods in the lower: three fields and one method
  // give 0x00030001. Nothing else marks where the fields begin, so the methods must be written
  // first and the counts must match the entries.
  d.memberCounts = (static_cast<uint32_t>(fields.size()) << 16) | static_cast<uint32_t>(methods.size());
  MemberEntry* m = d.members();
  for (const MemberEntry& e : methods) *m++ = e;
  for (const MemberEntry& e : fields) *m++ = e;
  return c;
}

// keys word of a field: type << 16 | name key.
uint32_t fieldKeys(int32_t type, uint16_t name) { return (static_cast<uint32_t>(type) << 16) | name; }

TEST(MemberScans, FieldsByNameTypeAndStaticFlag) {
  SynthImage img;
  std::vector<MemberEntry> methods = {{0x0001, 0xf00d0005, 0x4000, 0xffff}};
  // The first two entries hold an offset in their third word. The last one holds the value itself,
  // in the two words 42 and 1.
  std::vector<MemberEntry> fields = {
      {0x0002, fieldKeys(10, 7), 12, 0},                                  // int x at 12
      {0x0008, fieldKeys(16, 8), 0x9000, 0},                              // static Object at 0x9000
      {0x0008 | member::kConstantInEntry, fieldKeys(11, 9), 42, 1},       // constant long
  };
  Addr c = classWithMembers(img, img.objectClass(), methods, fields);
  EXPECT_EQ(findField(c, 7, 10, false).where, 12);
  EXPECT_EQ(findField(c, 7, 10, true).where, -1) << "static flag must match";
  EXPECT_EQ(findField(c, 7, 11, false).where, -1) << "type must match";
  EXPECT_EQ(findField(c, 5, 10, false).where, -1) << "methods are not fields";
  EXPECT_EQ(findField(c, 8, 16, true).where, 0x9000);
  // For ordinary fields the result is an offset, but for a constant it is the address of the value
  // inside the member entry and can be loaded from directly. In both cases -1 means that no field
  // matched.
  FieldLookup k = findField(c, 9, 11, true);
  ASSERT_NE(k.where, -1);
  EXPECT_EQ(loadWord(static_cast<Addr>(k.where)), 42u) << "a constant's address lies in its entry";
  EXPECT_EQ(loadWord(static_cast<Addr>(k.where) + 4), 1u);
  // This goes the other way, from a static offset to the type of the field there, with 0 when no
  // static field starts at that offset.
  EXPECT_EQ(staticFieldType(c, 0, 0x9000), 16);
  EXPECT_EQ(staticFieldType(c, 0, 0x9004), 0);
}

TEST(MemberScans, ReferenceFieldOffsetsTakeEveryReferenceType) {
  SynthImage img;
  Addr base = classWithMembers(img, img.objectClass(), {}, {
      {0x0002, fieldKeys(16, 1), 12, 0},    // Object
      {0x0002, fieldKeys(10, 2), 16, 0},    // int
  });
  // A negative type must survive the packing: -3 shifted into the upper half gives 0xfffd0000, and
  // with name key 3 the word is 0xfffd0003. The scan has to read that half as signed to see a
  // class loaded on the device.
  Addr sub = classWithMembers(img, base, {}, {
      {0x0002, fieldKeys(-3, 3), 20, 0},    // class loaded on the device
      {0x0002, fieldKeys(2, 4), 24, 0},     // reference typed 2
      {0x0002, fieldKeys(11, 5), 28, 0},    // long
      {0x0008, fieldKeys(16, 6), 0x9000, 0},  // static: not an instance field
      {0x0002, fieldKeys(700, 7), 36, 0},   // image class
  });
  uint16_t out[16];
  // The int at 16 and the long at 28 are skipped as primitives, and the entry at 0x9000 because it
  // is static. What remains is 12 from the superclass, then 20, 24 and 36.
  int32_t n = referenceFieldOffsets(sub, out, 16);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::vector<uint16_t>(out, out + n), (std::vector<uint16_t>{12, 20, 24, 36}))
      << "superclass fields first, every reference type";
  // Four offsets do not fit into two places. The scan reports -1 rather than a short list, which a
  // caller could mistake for the complete set of references.
  EXPECT_EQ(referenceFieldOffsets(sub, out, 2), -1) << "overflow is reported";
}

TEST(NameTables, LengthEncoding) {
  // A length is written in groups of seven bits, highest group first, and bit 7 marks the last
  // byte. For 300 = 2 * 128 + 44 the bytes are 0x02 and 0x2c | 0x80 = 0xac. The cases sit on both
  // sides of the steps from one byte to two and from two to three.
  struct Case {
    uint32_t length;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1, {0x81}}, {5, {0x85}}, {127, {0xff}}, {128, {0x01, 0x80}}, {300, {0x02, 0xac}},
      {16383, {0x7f, 0xff}}, {16384, {0x01, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    // Five groups of seven bits are enough for any 32-bit length.
    uint8_t out[5];
    uint32_t n = encodeNameLength(c.length, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes) << c.length;
    uint32_t used = 0;
    EXPECT_EQ(decodeNameLength(out, &used), c.length) << c.length;
    EXPECT_EQ(used, n);
  }
  uint8_t end[1] = {0};
  // Starts at a nonzero value so that the check below proves the decoder wrote the 0.
  uint32_t used = 9;
  EXPECT_EQ(decodeNameLength(end, &used), 0u);
  EXPECT_EQ(used, 0u) << "a 0 byte ends a bucket";
}

// Bytes of a string.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint32_t lengthOf(const std::string& s) { return static_cast<uint32_t>(s.size()); }

TEST(NameTables, ImageKeysAndLookups) {
  SynthImage img;
  // The longest name whose length fits one byte, and the shortest that needs two.
  std::string long127(127, 'x'), long128(128, 'y');
  std::vector<std::string> names = {"<init>", "toString", "hashCode", "equals", long127, long128};
  Addr t = img.makeNameTable(3, 0xfff, names);
  NameTable nt;
  nt.init(t, kMethodNameShape);
  for (const std::string& n : names) {
    uint16_t key = nt.intern(bytesOf(n), lengthOf(n), false);
    ASSERT_NE(key, 0) << n;
    EXPECT_EQ(key & 0x8000, 0) << "image key";
    // An image key is the bucket number shifted left by three, with the place within the bucket
    // below it. Twelve bucket bits and three place bits fill bits 0 to 14, which leaves bit 15
    // free to mark dynamic keys.
    EXPECT_EQ(key >> 3, nameHash(bytesOf(n), lengthOf(n)) & 0xfff) << "bucket in the key";
    uint8_t buf[256];
    ASSERT_EQ(nt.getBytes(key, buf, sizeof buf), static_cast<int32_t>(n.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n.size()), n);
  }
  // The 127-byte name's entry has the length byte 0xff, the 128-byte one 0x01 0x80.
  uint32_t b127 = nameHash(bytesOf(long127), 127) & 0xfff;
  uint32_t b128 = nameHash(bytesOf(long128), 128) & 0xfff;
  // After one leading word the table holds one address for each bucket, so the run of bucket b is
  // found through the word at t + 4 + 4 * b. A run opens with the length of its first name.
  EXPECT_EQ(loadByte(loadWord(t + 4 + 4 * b127)), 0xff);
  Addr run128 = loadWord(t + 4 + 4 * b128);
  EXPECT_EQ(loadByte(run128), 0x01);
  EXPECT_EQ(loadByte(run128 + 1), 0x80);
  EXPECT_EQ(nt.intern(bytesOf(std::string("missing")), 7, false), 0) << "no add: 0";
  uint8_t buf[8];
  EXPECT_EQ(nt.getBytes(0x0007, buf, sizeof buf), -1) << "empty bucket";
}

TEST(NameTables, SameBucketNamesGetPositions) {
  // "Aa" and "BB" share a hash (Java's classic collision), so they share a bucket.
  SynthImage img;
  // With Java's string hash, "Aa" is 65 * 31 + 97 = 2112 and "BB" is 66 * 31 + 66 = 2112.
  ASSERT_EQ(nameHash(bytesOf("Aa"), 2), nameHash(bytesOf("BB"), 2));
  // Signature keys divide the same 15 bits differently: eleven for the bucket and four for the
  // place within it.
  Addr t = img.makeNameTable(4, 0x7ff, {"Aa", "BB"});
  NameTable nt;
  nt.init(t, kSignatureShape);
  uint16_t k1 = nt.intern(bytesOf("Aa"), 2, false), k2 = nt.intern(bytesOf("BB"), 2, false);
  // Places count from 1, so even in bucket 0 no name gets the key 0, which is the answer for a
  // name that was not found.
  EXPECT_EQ(k1 & 15, 1);
  EXPECT_EQ(k2 & 15, 2);
  EXPECT_EQ(k1 >> 4, k2 >> 4);
}

TEST(NameTables, DynamicBlocksSkip0x70To0x7f) {
  // A dynamic key is bit 15 plus the block in bits 8 to 14. Block 0x70 would give 0x8000 | 0x7000
  // = 0xf000, so staying below 0x70 is what keeps the top nibble of a key from being 0xf.
  for (uint32_t h : {0x05u, 0x6fu, 0x70u, 0x75u, 0xffu, 0x7f7fu, 0xfffffff5u, 0x12345678u}) {
    EXPECT_LT(dynamicBlockFor(h), 0x70u) << std::hex << h;
  }
  // The low seven bits of the hash pick the block, and while they are 0x70 or more the whole hash
  // is shifted right by one and tried again. 0x75 needs one shift. 0xf5 gives 0x7a, still too
  // high, and needs a second.
  EXPECT_EQ(dynamicBlockFor(0x75), 0x3au) << "(0x75 >> 1) & 0x7f";
  EXPECT_EQ(dynamicBlockFor(0xf5), 0x7au >> 1) << "0xf5 -> 0x7a -> 0x3d";
  EXPECT_EQ(dynamicBlockFor(0x6f), 0x6fu);
}

TEST(NameTables, DynamicNamesAreAddedAndFound) {
  SynthImage img;
  Addr t = img.makeNameTable(3, 0xfff, {"run"});
  NameTable nt;
  nt.init(t, kFieldNameShape);
  // Find names whose hash's low seven bits are 0x75 and a plain one.
  std::vector<std::string> names;
  // The search is bounded so that it ends even if too few names match. It has to find all three,
  // because the checks after clearDynamic() use index 3 and expect "plainName" there.
  for (int i = 0; names.size() < 3 && i < 100000; ++i) {
    std::string n = "f" + std::to_string(i);
    if ((nameHash(bytesOf(n), lengthOf(n)) & 0x7f) == 0x75) names.push_back(n);
  }
  names.push_back("plainName");
  names.push_back(std::string(200, 'z'));
  std::vector<uint16_t> keys;
  for (const std::string& n : names) {
    uint16_t k = nt.intern(bytesOf(n), lengthOf(n), true);
    ASSERT_NE(k, 0) << n;
    EXPECT_NE(k & 0x8000, 0) << "dynamic key";
    EXPECT_NE(k >> 12, 0xf) << "top nibble never 0xf";
    EXPECT_EQ((k >> 8) & 0x7f, dynamicBlockFor(nameHash(bytesOf(n), lengthOf(n))));
    keys.push_back(k);
  }
  // The shift brings in bit 7 of the hash as the block's top bit, so 0x3a holds for a hash with
  // that bit clear. With it set the result would be 0x7a, and another shift would follow.
  EXPECT_EQ((keys[0] >> 8) & 0x7f, 0x3a) << "hash 0x..75 goes to block 0x3a";
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(nt.intern(bytesOf(names[i]), lengthOf(names[i]), false), keys[i]) << "found again";
    uint8_t buf[256];
    ASSERT_EQ(nt.getBytes(keys[i], buf, sizeof buf), static_cast<int32_t>(names[i].size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), names[i].size()), names[i]);
  }
  // The image part is searched before anything is added, so the key has bit 15 clear although
  // adding was allowed.
  EXPECT_EQ(nt.intern(bytesOf("run"), 3, true) & 0x8000, 0) << "image names are not added again";
  // Clearing makes the dynamic keys handed out so far invalid: the name is no longer found and its
  // old key no longer yields any bytes.
  nt.clearDynamic();
  EXPECT_EQ(nt.intern(bytesOf(names[3]), lengthOf(names[3]), false), 0);
  uint8_t buf[8];
  EXPECT_EQ(nt.getBytes(keys[3], buf, sizeof buf), -1);
}

TEST(StackMaps, EntryFormsDecode) {
  SynthImage img;
  const Addr code = 0x20000;
  // The low 20 bits of an entry are the code offset in units of four bytes. Bit 20 set means that
  // the map lies in the maps area, at the word index from bit 21 up. Otherwise bit 21 set means a
  // delta: five bits from bit 21, always odd, to be flipped at the position held from bit 26 up.
  // With both bits clear, bits 22 to 31 are the map itself.
  std::vector<uint32_t> entries = {
      1 | (0x2a5u << 22),                      // inline map 0x2a5
      2 | (0xdu << 21) | (0u << 26),           // delta: bits 0, 2, 3 flipped
      3 | (0x1u << 21) | (27u << 26),          // delta at 27: one bit
      4 | (0x1fu << 21) | (28u << 26),         // delta at 28..32: crosses into word 1
      5 | (1u << 20) | (0u << 21),             // maps area word 0, three words
      6 | (1u << 20) | (3u << 21),             // maps area word 3, one word
  };
  // In the maps area bit 31 of a word says that another word follows, which leaves 31 map bits in
  // each. The first map is three words long and ends at 0x00000004, the first word without that
  // bit. Decoding strips it, giving 1, 2, 4.
  std::vector<uint32_t> maps = {0x80000001u, 0x80000002u, 0x00000004u, 0x12345u};
  Addr rec = img.makeStackMapTable(code, 0x100, entries, maps, 3);
  struct Case {
    uint32_t index;
    std::vector<uint32_t> words;
  } cases[] = {
      {0, {0x2a5}},
      {1, {0x2a5 ^ 0xd}},
      {2, {0x2a5 ^ 0xd ^ (1u << 27)}},
      // 28, 29, 30 in word 0; 31 and 32 are bits 0 and 1 of word 1.
      {3, {0x2a5 ^ 0xd ^ (1u << 27) ^ (7u << 28), 0x3}},
      {4, {1, 2, 4}},
      {5, {0x12345}},
  };
  for (const Case& c : cases) {
    uint32_t out[4] = {};
    // A delta changes the map of the entry before it, so entry 3 can only be decoded by starting
    // from the inline map of entry 0 and applying entries 1 and 2 on the way. Entry 1 gives 0x2a5
    // ^ 0xd = 0x2a8.
    int32_t n = decodeStackMapEntry(rec, c.index, out, 4);
    ASSERT_EQ(n, static_cast<int32_t>(c.words.size())) << c.index;
    EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.words) << c.index;
  }
  uint32_t out[4] = {};
  EXPECT_EQ(decodeStackMapEntry(rec, 6, out, 4), -1) << "no such entry";
}

TEST(StackMaps, RegistryLookupAndContinuationFlags) {
  SynthImage img;
  // Two tables chained in one record run, and a third registered through a root.
  std::vector<uint32_t> e1 = {(0x10 / 4) | (0x3u << 22), (0x40 / 4) | (1u << 20)};
  std::vector<uint32_t> m1 = {0x80000010u, 0x00000020u};
  Addr r1 = img.makeStackMapTable(0x30000, 0x100, e1, m1, 2);
  Addr r2 = img.makeStackMapTable(0x30100, 0x80, {(0x80 / 4) | (0x5u << 22)}, {}, 1);
  // The link is a distance from the record that holds it, not an address, and it must be in place
  // before the chain is registered.
  ptr<StackMapTableRecord>(r1)->nextOffset = r2 - r1;
  Addr r3 = img.makeStackMapTable(0x10000, 0x40, {(0x8 / 4) | (0x1u << 22)}, {}, 1);
  Addr root = img.reserve(8);
  // A root is a count followed by that many table addresses.
  storeWord(root, 1);
  storeWord(root + 4, r3);
  StackMapRegistry reg;
  reg.registerChain(r1);
  reg.registerRoot(root);
  EXPECT_EQ(reg.tableCount(), 3u);
  bool found = false;
  // The second argument selects a word of the map. Address 0x30010 is 0x10 bytes into the first
  // table's code and hits its first entry exactly.
  EXPECT_EQ(reg.findStackMap(0x30010, 0, &found), 0x3u);
  EXPECT_TRUE(found);
  EXPECT_EQ(reg.findStackMap(0x30010, 1, &found), 0u) << "beyond the last word";
  EXPECT_EQ(reg.findStackMap(0x30040, 0, &found), 0x80000010u) << "bit 31: more words follow";
  EXPECT_EQ(reg.findStackMap(0x30040, 1, &found), 0x20u);
  EXPECT_EQ(reg.findStackMap(0x30040, 2, &found), 0u);
  EXPECT_EQ(reg.findStackMap(0x30010, 0, &found), 0x3u) << "the buffer is cleared between maps";
  // The second table covers 0x30100 to 0x30180, and its end still belongs to it: when a call is
  // the last instruction, the return address is the first address after the code.
  EXPECT_EQ(reg.findStackMap(0x30180, 0, &found), 0x5u) << "a return address at a table's end";
  EXPECT_EQ(reg.findStackMap(0x10008, 0, &found), 0x1u) << "table from the root";
  EXPECT_EQ(reg.findStackMap(0x30020, 0, &found), 0x3u) << "covered by the entry before it";
  EXPECT_TRUE(found);
  reg.findStackMap(0x30008, 0, &found);
  EXPECT_FALSE(found) << "before the first entry";
  reg.findStackMap(0x50000, 0, &found);
  EXPECT_FALSE(found) << "outside every table";
  // The range is one of table record addresses, not of code addresses, so four bytes from the
  // record's start are enough to remove the table.
  reg.unregisterRange(r3, r3 + 4);
  reg.findStackMap(0x10008, 0, &found);
  EXPECT_FALSE(found) << "unregistered";
  EXPECT_EQ(reg.nextCodeImageNumber(), 1u);
  EXPECT_EQ(reg.nextCodeImageNumber(), 2u);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

TEST(VmStart, ImageHeapStackMapsAndCollectors) {
  SynthImage img;
  img.makeStatics(16, 8);
  Addr t1 = img.makeStackMapTable(0x40000, 0x100, {(0x10 / 4) | (0x3u << 22)}, {}, 1);
  Addr t2 = img.makeStackMapTable(0x50000, 0x100, {(0x20 / 4) | (0x5u << 22)}, {}, 1);
  Addr root = img.reserve(12);
  storeWord(root, 2);
  storeWord(root + 4, t1);
  storeWord(root + 8, t2);
  // The root must be in the header before the core starts, since the tables are registered from
  // there during start-up.
  img.setHeader(layout::HDR_STACK_MAP_ROOT, root);
  Addr names = img.makeNameTable(3, 0xfff, {"run"});
  LowMemoryChunkSource source(256 * 1024, 0);
  VmCore core;
  VmStatus st;
  ASSERT_TRUE(core.start(img.imageStart(), &source, nullptr, &st));
  // Only the first of the three tables is supplied, so "run" is known as a method name and unknown
  // as a field name. Each kind of name has its own table.
  core.initNameTables(names, 0, 0);
  EXPECT_EQ(core.stackMaps.tableCount(), 2u);
  bool found = false;
  EXPECT_EQ(core.stackMaps.findStackMap(0x50020, 0, &found), 0x5u);
  EXPECT_EQ(core.heap.collector(), &core.marker);
  EXPECT_EQ(core.heap.compactor(), &core.compactor);
  EXPECT_NE(core.heap.chunkList(), 0u);
  EXPECT_TRUE(ptr<HeapChunk>(core.heap.chunkList())->pinMark) << "first pin chunk claimed";
  EXPECT_LE(core.image.parameters().heapLow, core.heap.chunkList());
  EXPECT_GT(core.image.parameters().heapHigh, core.heap.chunkList());
  EXPECT_NE(core.methodNames.intern(reinterpret_cast<const uint8_t*>("run"), 3, false), 0);
  EXPECT_EQ(core.fieldNames.intern(reinterpret_cast<const uint8_t*>("run"), 3, false), 0);
  core.heap.collectGarbageIfLow(100);  // an empty heap collects and compacts cleanly
  EXPECT_EQ(core.heap.bytesInUse(), 0u);
  core.stop();
  // Stopping must hand every chunk back to the source. The source is declared before the core and
  // therefore outlives it.
  EXPECT_EQ(source.outstanding(), 0u);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

TEST(StackMaps, TablesFromOutsideAreChecked) {
  SynthImage img;
  // A null reason means that the table is accepted. Entry 0x80 stands for byte 0x200, past code of
  // 0x100 bytes. The delta at bit 30 flips only that bit, which a one-word map has, yet it is
  // refused because its five-bit window reaches bit 34. The unended map has its continuation bit
  // set on the last word of the area. The map that is too long needs three words where two are
  // declared.
  struct Case {
    const char* name;
    std::vector<uint32_t> entries, maps;
    uint32_t longest, codeSize;
    const char* why;
  } cases[] = {
      {"sound", {1 | (3u << 22), 2 | (0xdu << 21), 3 | (1u << 20)}, {0x80000001u, 2}, 2, 0x100, nullptr},
      {"out of order", {2, 1}, {}, 1, 0x100, "stack map entries out of order"},
      {"beyond the code", {0x80}, {}, 1, 0x100, "stack map entry beyond the code"},
      {"first entry delta", {1 | (1u << 21)}, {}, 1, 0x100, "first stack map entry is a delta"},
      {"delta beyond the map", {1, 2 | (1u << 21) | (30u << 26)}, {}, 1, 0x100,
       "stack map delta beyond the longest map"},
      {"map beyond the area", {1 | (1u << 20) | (5u << 21)}, {1}, 1, 0x100, "stack map beyond the maps area"},
      {"unended map", {1 | (1u << 20)}, {0x80000000u}, 4, 0x100, "stack map beyond the maps area"},
      {"map too long", {1 | (1u << 20)}, {0x80000000u, 0x80000000u, 0}, 2, 0x100,
       "stack map longer than the longest map"},
      {"no longest map", {1}, {}, 0, 0x100, "bad longest map"},
  };
  for (const Case& c : cases) {
    Addr r = img.makeStackMapTable(0x1000, c.codeSize, c.entries, c.maps, c.longest);
    // A record is 20 bytes of fixed fields followed by one word for each entry and each map word.
    uint32_t bytes = 20 + 4 * static_cast<uint32_t>(c.entries.size() + c.maps.size());
    const char* why = checkStackMapTable(r, bytes);
    if (c.why == nullptr) {
      EXPECT_EQ(why, nullptr) << c.name << ": " << why;
    } else {
      ASSERT_NE(why, nullptr) << c.name;
      EXPECT_STREQ(why, c.why) << c.name;
    }
  }
  // Three entries make this record 32 bytes. A limit of 24 leaves room for just one of them, and
  // 12 does not even cover the fixed fields. With the full 32 bytes, a link of 400 points past the
  // end.
  Addr r = img.makeStackMapTable(0x1000, 0x100, {1, 2, 3}, {}, 1);
  EXPECT_STREQ(checkStackMapTable(r, 24), "stack map entries beyond the table");
  EXPECT_STREQ(checkStackMapChain(r, 12), "stack map table truncated");
  ptr<StackMapTableRecord>(r)->nextOffset = 400;
  EXPECT_STREQ(checkStackMapChain(r, 32), "bad next stack map table");
  // Registering sizes its decoding buffer by the longest map: a forged one is refused by the
  // registry itself, whether or not the table was checked, and nothing of it is inserted.
  StackMapRegistry reg;
  // The values include 0 and the first one above the limit. The larger ones would also upset
  // 32-bit size arithmetic: 0x40000000 words times four bytes wraps round to 0.
  for (uint32_t longest : {0u, kMaxLongestMap + 1, 0x40000000u, 0xfffffffdu}) {
    Addr forged = img.makeStackMapTable(0x1000, 0x100, {1}, {}, longest);
    EXPECT_STREQ(reg.registerChain(forged), "bad longest map") << longest;
    EXPECT_STREQ(registerStackMapTable(reg, forged, 0), "bad longest map") << longest;
    // 24 is this record's exact size, 20 bytes and one entry, so its length gives no cause for
    // refusal.
    EXPECT_STREQ(registerStackMapTable(reg, forged, 24), "bad longest map") << longest;
    EXPECT_EQ(reg.tableCount(), 0u) << longest;
  }
  // The limit itself is still allowed, and the registry accepts a table after the refusals above.
  Addr sound = img.makeStackMapTable(0x1000, 0x100, {1}, {}, kMaxLongestMap);
  EXPECT_EQ(registerStackMapTable(reg, sound, 24), nullptr);
  EXPECT_EQ(reg.tableCount(), 1u);
}

}  // namespace
}  // namespace zelk::test
