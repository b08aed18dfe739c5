// The library's class image, as the image builder wrote it, read with the runtime's class
// image reader: header parameters, every class found by name through the intern table and the
// class table, member scans, name and signature keys, Strings, the property table, the
// static-initialiser list and the stack-map root. The builder's layout table is pinned
// against the runtime's own here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classimage.h"
#include "classimage_layout.h"
#include "nametable.h"
#include "objects.h"
#include "objectmodel.h"
#include "stackmap.h"
#include "vmcore.h"

// Every row of the image builder's layout table equals the runtime's row of the same name.
#define ZELK_PIN_LAYOUT(name, value) \
  static_assert(zelk::layout::name == (value), "layout row " #name " differs from the image builder's");
// Each row expands to one static_assert, so a disagreement stops the build and names the row;
// nothing is left to check at run time.
ZELK_IMAGE_LAYOUT_TABLE(ZELK_PIN_LAYOUT)
#undef ZELK_PIN_LAYOUT

// The rows of layout_words.S.
extern "C" const int32_t zelk_test_asm_layout[];

namespace zelk {
namespace {

// One class of the generated class table.
struct ExpectedClass {
  // The number that classByNumber takes. Numbers below kFirstImageClass belong to entries such as
  // the primitives, which the lookup test skips.
  int32_t number;
  const char* name;
};

// The id column is dropped; only the number and the name are needed at run time.
#define ZELK_EXPECTED_CLASS(id, number, name) ExpectedClass{number, name},
const ExpectedClass kClasses[] = {ZELK_IMAGE_CLASS_TABLE(ZELK_EXPECTED_CLASS)};
#undef ZELK_EXPECTED_CLASS

#define ZELK_EXPECTED_PROPERTY(key, value) std::pair<const char*, const char*>{key, value},
const std::pair<const char*, const char*> kProperties[] = {ZELK_IMAGE_PROPERTY_TABLE(ZELK_EXPECTED_PROPERTY)};
#undef ZELK_EXPECTED_PROPERTY

// The image start and the address of a header word of the builder's own.
Addr imageStart() { return addrOf(zelk_class_image); }
// The offset counts from IMAGE_HEADER_START, not from the image's first byte. The result is the
// word's content, which for the rows used here is itself an address.
Addr headerWord(int32_t offset) { return loadWord(imageStart() + layout::IMAGE_HEADER_START + offset); }

// Turns each extra header row into a constant with a k in front of its name, such as
// kHDR_METHOD_NAMES.
#define ZELK_EXTRA_ROW(name, value) constexpr int32_t k##name = (value);
ZELK_IMAGE_HEADER_EXTRA_TABLE(ZELK_EXTRA_ROW)
#undef ZELK_EXTRA_ROW

// Element i of a reference array.
Addr element(Addr array, int32_t i) { return loadWord(array + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i)); }
int32_t lengthOf(Addr array) { return ptr<ArrayHeader>(array)->length; }
// Gives a reference into the image itself, not a copy, so c must be the address of a real
// descriptor and not 0.
ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }

// The text of a String (Latin-1 characters only; others become '?').
std::string text(Addr s) {
  StringChars c = stringChars(s);
  std::string out;
  for (int32_t i = 0; i < c.length; ++i) out += c.chars[i] < 256 ? static_cast<char>(c.chars[i]) : '?';
  return out;
}

// The image String with this text, looked up in its intern bucket; 0 when absent.
Addr findInterned(Addr table, const std::string& s) {
  // Java's String hash, wrapping at 32 bits: "ab" gives 97 * 31 + 98 = 3105. It runs over one byte
  // per character, so s must be Latin-1 like the result of text(). The low bits of the hash choose
  // the bucket, and its chain ends at a next of 0.
  uint32_t h = 0;
  for (unsigned char ch : s) h = h * 31 + ch;
  for (Addr p = element(table, static_cast<int32_t>(h & (kImageInternBuckets - 1))); p != 0;
       p = ptr<StringObject>(p)->next) {
    if (text(p) == s) return p;
  }
  return 0;
}

// The image class whose name is the identical interned String, scanning the class table.
Addr findClassByName(const ClassImage& image, const std::string& name) {
  // Interned Strings are unique by content, so once the name's String is found the class table can
  // be searched by address alone. A name that is not interned cannot belong to a class, which ends
  // the search early.
  Addr s = findInterned(image.romInternTable(), name);
  if (s == 0) return 0;
  Addr table = image.romClassTable();
  for (int32_t i = 0; i < lengthOf(table); ++i) {
    Addr c = element(table, i);
    // Primitive descriptors are passed over, so the name of a primitive does not find its
    // descriptor here.
    if (desc(c).name == s && (desc(c).flags & classflag::kPrimitive) == 0) return c;
  }
  return 0;
}

// The tests share one opened image and three name tables, one each for methods, fields and
// signatures. A key means something only in the table it was made for.
class ClassImageTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Each name table starts at an address held in
  // the image header and has to be opened with the shape that belongs to it.
  static void SetUpTestSuite() {
    image_.open(imageStart());
    methods_.init(headerWord(kHDR_METHOD_NAMES), kMethodNameShape);
    fields_.init(headerWord(kHDR_FIELD_NAMES), kFieldNameShape);
    signatures_.init(headerWord(kHDR_SIGNATURES), kSignatureShape);
  }
  // Static because SetUpTestSuite runs before any fixture object exists; the definitions below the
  // class give them storage.
  static ClassImage image_;
  static NameTable methods_, fields_, signatures_;
};
ClassImage ClassImageTest::image_;
NameTable ClassImageTest::methods_, ClassImageTest::fields_, ClassImageTest::signatures_;

// The assembler's values are known only after linking, so they are compared at run time. The two
// lists are matched by position: a row added or moved in one needs the same change in the other.
// The loop's length comes from this array, so further rows on the assembly side would go unread.
TEST_F(ClassImageTest, AssemblyFormOfTheLayoutTable) {
  const int32_t expected[] = {layout::OBJ_DISPATCH, layout::OBJ_LOCK, layout::ARRAY_DATA,
                              layout::CLASS_NUMBER, layout::CLASS_MEMBERS, layout::DT_REF_FIELDS,
                              layout::DT_SLOTS, layout::MEMBER_SIZE, layout::STRING_NEXT,
                              layout::STRING_SIZE, layout::HDR_CLASS_TABLE, layout::HDR_STACK_MAP_ROOT,
                              layout::SMT_ENTRIES, layout::NCR_AREA_LR, layout::FRAME_CALLER_FP};
  for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
    EXPECT_EQ(zelk_test_asm_layout[i], expected[i]) << "row " << i;
  }
}

TEST_F(ClassImageTest, HeaderParameters) {
  const ImageParameters& p = image_.parameters();
  EXPECT_EQ(p.imageBase, imageStart());
  EXPECT_EQ(p.staticsStart, addrOf(zelk_image_statics));
  EXPECT_EQ(p.staticsEnd - p.staticsStart, image::kStaticsSize);
  EXPECT_EQ(p.refStaticsEnd - p.refStaticsStart, image::kReferenceStaticsSize);
  EXPECT_EQ(p.lockCount, image::kLockCount);
  // Slot 0 belongs to no class or String; the class descriptors come next and the Strings after
  // them. With 3 descriptors and 5 Strings the count is 9: classes use slots 1 to 3, Strings 4 to
  // 8.
  EXPECT_EQ(p.lockCount, 1 + image::kDescriptorCount + image::kStringCount);
  EXPECT_EQ(p.buildKey, image::kBuildKey);
  // These are written as plain numbers rather than taken from the generated constants, so a
  // changed default in the builder shows up here. The tick of 10000 microseconds is 10 ms.
  EXPECT_EQ(p.stackInitial, 22000u);
  EXPECT_EQ(p.stackMax, 32768u);
  EXPECT_EQ(p.stackMargin, 12500u);
  EXPECT_EQ(p.threadTableCapacity, 64u);
  EXPECT_EQ(p.tickMicros, 10000u);
  EXPECT_EQ(p.sentinelNext, 0u);
  EXPECT_EQ(loadWord(image_.sentinel() + 12), kSentinelSize);
  EXPECT_EQ(headerWord(kHDR_IMAGE_END), addrOf(zelk_class_image_end));
  EXPECT_EQ(addrOf(zelk_class_image_end) - imageStart(), image::kImageSize);
  // The first 16 bytes of the image, at offsets 0, 4, 8 and 12, must be zero.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loadWord(imageStart() + 4 * i), 0u) << "leading zero word " << i;
}

// The class walks below start at this number, and the field size calculation relies on the
// primitives having their newarray codes.
static_assert(image::classnum::java_lang_Object == typecode::kFirstImageClass, "java.lang.Object is class 16");
static_assert(image::classnum::primitive_int == typecode::kInt, "int has its newarray code");
static_assert(image::classnum::primitive_char == typecode::kChar, "char has its newarray code");

TEST_F(ClassImageTest, EveryClassIsFoundByName) {
  EXPECT_EQ(static_cast<uint32_t>(lengthOf(image_.romClassTable())), image::kClassCount);
  size_t found = 0;
  for (const ExpectedClass& e : kClasses) {
    // Entries below the first image class have no place in this count, which is compared with
    // kClassCount at the end.
    if (e.number < typecode::kFirstImageClass) continue;
    Addr c = findClassByName(image_, e.name);
    ASSERT_NE(c, 0u) << e.name;
    // Name, number and descriptor must all lead to the same class. The descriptor keeps its number
    // in the low 16 bits, hence the mask.
    EXPECT_EQ(c, image_.classByNumber(e.number)) << e.name;
    EXPECT_EQ(desc(c).classNumber & 0xffff, e.number) << e.name;
    ++found;
  }
  EXPECT_EQ(found, image::kClassCount);
  EXPECT_EQ(image_.classByNumber(typecode::kFirstImageClass), findClassByName(image_, "java.lang.Object"));
  EXPECT_EQ(findClassByName(image_, "no.such.Class"), 0u);
}

TEST_F(ClassImageTest, DescriptorsAndDispatchTablesAgree) {
  Addr classClass = findClassByName(image_, "java.lang.Class");
  ASSERT_NE(classClass, 0u);
  // The walk ends at the first number without a class, so class numbers must follow each other
  // without a gap for it to reach them all. The later walks work the same way.
  for (int32_t n = typecode::kFirstImageClass; image_.classByNumber(n) != 0; ++n) {
    Addr c = image_.classByNumber(n);
    ClassDescriptor& d = desc(c);
    // A class descriptor is itself an instance of java.lang.Class, so its header must point at
    // that class's dispatch table.
    EXPECT_EQ(d.header.dispatch, desc(classClass).dispatchTable) << n;
    EXPECT_TRUE(status::isLibraryImageObject(d.header.status)) << n;
    EXPECT_NE(d.header.status >> status::kHashShift, 0u) << "identity hash of class " << n;
    // The lock word holds the slot number shifted left by one, with the low bit set: slot 5 is
    // stored as 11.
    EXPECT_EQ(d.header.lock & 1, 1u) << n;
    EXPECT_GT(d.header.lock >> 1, 0u) << "class " << n << " owns a lock slot";
    // Comparing with the whole mask requires all of the state bits; a plain non-zero test would
    // accept one of them.
    EXPECT_EQ(d.flags & classflag::kDefinitionStates, classflag::kDefinitionStates) << n;
    EXPECT_EQ(d.flags & classflag::kLoadedOnDevice, 0u) << n;
    if (d.dispatchTable != 0) {
      EXPECT_EQ(dispatch::classOf(d.dispatchTable), c) << n;
      if ((d.flags & classflag::kArray) == 0) {
        EXPECT_EQ(dispatch::sizeWord(d.dispatchTable), d.instanceSize) << n;
      }
      // The dispatch table lists ancestors by depth for depths 1 to 4, and a class stands in its
      // own list: at depth 2, entry 2 is the class itself. Other depths have no such entry to
      // check.
      if (d.depth() >= 1 && d.depth() <= 4) {
        EXPECT_EQ(dispatch::ancestor(d.dispatchTable, d.depth()), c) << n;
      }
    }
    if (d.superclass != 0 && (d.flags & classflag::kArray) == 0) {
      EXPECT_EQ(desc(d.superclass).depth() + 1, d.depth()) << n;
    }
  }
}

TEST_F(ClassImageTest, MemberScansFindEveryField) {
  for (int32_t n = typecode::kFirstImageClass; image_.classByNumber(n) != 0; ++n) {
    Addr c = image_.classByNumber(n);
    ClassDescriptor& d = desc(c);
    // The member list holds the methods first and then the fields. With 3 methods, field 0 is
    // members()[3].
    MemberEntry* f = d.members() + d.methodCount();
    for (uint32_t i = 0; i < d.fieldCount(); ++i) {
      uint16_t key = static_cast<uint16_t>(f[i].keys & 0xffff);
      // The low half of keys is the name key and the high half the type, read as signed: keys of
      // 0xFFF00012 give name 0x12 and type -16.
      int32_t type = static_cast<int16_t>(f[i].keys >> 16);
      bool isStatic = (f[i].flags & member::kStatic) != 0;
      FieldLookup l = findField(c, key, type, isStatic);
      // The result is compared by address, so an equal-looking entry elsewhere in the list would
      // not pass.
      EXPECT_EQ(l.entry, &f[i]) << "class " << n << " field " << i;
      // The value of such a static field is the address of its slot, which must lie in the statics
      // area, end excluded. A constant kept in the entry has no slot, so its value is not an
      // address to check.
      if (isStatic && (f[i].flags & member::kConstantInEntry) == 0) {
        const ImageParameters& p = image_.parameters();
        EXPECT_GE(f[i].value, p.staticsStart);
        EXPECT_LT(f[i].value, p.staticsEnd);
        EXPECT_EQ(staticFieldType(c, p.staticsStart, f[i].value), type);
      }
    }
    if (d.dispatchTable != 0 && (d.flags & classflag::kArray) == 0) {
      uint16_t offsets[256];
      int32_t count = referenceFieldOffsets(c, offsets, 256);
      ASSERT_GE(count, 0);
      for (int32_t k = 0; k < count; ++k) {
        // The dispatch table must list the same offsets in the same order as the scan of the
        // fields. The list closes with -2 times its length: three references give entries 0 to 2
        // and then -6, and a class without references has 0 in entry 0.
        EXPECT_EQ(dispatch::refField(d.dispatchTable, static_cast<uint32_t>(k)), offsets[k]) << n;
      }
      EXPECT_EQ(dispatch::refField(d.dispatchTable, static_cast<uint32_t>(count)), -2 * count) << n;
    }
  }
}

TEST_F(ClassImageTest, NameAndSignatureKeysDecode) {
  size_t names = 0;
  for (int32_t n = typecode::kFirstImageClass; image_.classByNumber(n) != 0; ++n) {
    ClassDescriptor& d = desc(image_.classByNumber(n));
    for (uint32_t i = 0; i < d.methodCount() + d.fieldCount(); ++i) {
      const MemberEntry& m = d.members()[i];
      // The index runs over methods and fields together, and the two kinds take their name keys
      // from different tables.
      NameTable& t = i < d.methodCount() ? methods_ : fields_;
      uint8_t bytes[512];
      uint16_t key = static_cast<uint16_t>(m.keys & 0xffff);
      int32_t len = t.getBytes(key, bytes, sizeof bytes);
      ASSERT_GE(len, 1) << "class " << n << " member " << i;
      // Looking the decoded bytes up again must give the key they came from, so a name stored
      // under two keys fails here.
      EXPECT_EQ(t.intern(bytes, static_cast<uint32_t>(len), false), key) << "class " << n << " member " << i;
      uint16_t sig = static_cast<uint16_t>(m.keys >> 16);
      // Only a method has a signature key in the high half; for a field it is the type. Values
      // with the top four bits set are not decoded through the table: 0xF012 is skipped, 0x0F12 is
      // read.
      if (i < d.methodCount() && (sig & 0xf000) != 0xf000) {
        EXPECT_GE(signatures_.getBytes(sig, bytes, sizeof bytes), 1) << "class " << n << " method " << i;
      }
      ++names;
    }
  }
  EXPECT_GT(names, 0u);
  const char* init = "<init>";
  // The length is 6 because the terminating zero is not part of the name.
  EXPECT_NE(methods_.intern(reinterpret_cast<const uint8_t*>(init), 6, false), 0);
}

TEST_F(ClassImageTest, StringsReadBackFromTheInternTable) {
  Addr table = image_.romInternTable();
  // The walk below indexes the table up to this constant, so a different length has to stop the
  // test first.
  ASSERT_EQ(static_cast<uint32_t>(lengthOf(table)), kImageInternBuckets);
  uint32_t count = 0;
  for (uint32_t b = 0; b < kImageInternBuckets; ++b) {
    for (Addr s = element(table, static_cast<int32_t>(b)); s != 0; s = ptr<StringObject>(s)->next) {
      StringObject& so = *ptr<StringObject>(s);
      // The runtime's hash must choose the bucket the builder chose; otherwise a lookup would
      // search the wrong chain and miss the String.
      EXPECT_EQ(static_cast<uint32_t>(stringHash(s)) & (kImageInternBuckets - 1), b);
      // An image String has no character array of its own to point at, unlike the heap String
      // built in the last test; its characters are reached through stringChars.
      EXPECT_EQ(so.value, 0u);
      EXPECT_EQ(so.interned, 1);
      EXPECT_EQ(so.inImage, 1);
      EXPECT_TRUE(status::isImageObject(so.header.status));
      EXPECT_GT(so.header.lock >> 1, image::kDescriptorCount) << "String lock slots follow the classes'";
      EXPECT_LT(so.header.lock >> 1, image::kLockCount);
      ++count;
    }
  }
  // A String lost from its chain, or reached twice, would change this total.
  EXPECT_EQ(count, image::kStringCount);
  Addr object = findInterned(table, "java.lang.Object");
  ASSERT_NE(object, 0u);
  EXPECT_TRUE(stringEquals(object, desc(image_.classByNumber(16)).name));
  EXPECT_EQ(text(desc(image_.classByNumber(16)).name), "java.lang.Object");
}

TEST_F(ClassImageTest, PropertyTableReadsBack) {
  Addr table = image_.parameters().propertyTable;
  ASSERT_NE(table, 0u);
  EXPECT_EQ(static_cast<uint32_t>(lengthOf(table)), kPropertyBuckets);
  ASSERT_EQ(sizeof kProperties / sizeof kProperties[0], image::kPropertyCount);
  for (const auto& kv : kProperties) {
    Addr key = findInterned(image_.romInternTable(), kv.first);
    ASSERT_NE(key, 0u) << kv.first;
    // The lookup takes the address of a key String, not its characters, so the key is first found
    // in the intern table.
    Addr value = getSystemPropertyTable(table, key);
    ASSERT_NE(value, 0u) << kv.first;
    EXPECT_EQ(text(value), kv.second) << kv.first;
  }
  // A valid interned String that is no property key covers the absent case.
  Addr notAKey = findInterned(image_.romInternTable(), "java.lang.Object");
  EXPECT_EQ(getSystemPropertyTable(table, notAKey), 0u);
}

TEST_F(ClassImageTest, StaticInitialiserListAndStackMapRoot) {
  // The list has no stored length; a zero word ends it.
  Addr list = image_.staticInitializerList();
  uint32_t n = 0;
  while (loadWord(list + 4 * n) != 0) ++n;
  EXPECT_EQ(n, image::kInitializerCount);
  Addr root = image_.parameters().stackMapRoot;
  // The marker for an image without stack maps has to be ruled out before the root is read as an
  // address. The root's first word is the number of tables, and the registry must arrive at the
  // same number.
  ASSERT_NE(root, kNoStackMapRoot);
  EXPECT_EQ(loadWord(root), image::kStackMapTables);
  StackMapRegistry registry;
  registry.registerRoot(root);
  EXPECT_EQ(registry.tableCount(), image::kStackMapTables);
}

// The finalization link word the runtime finds for each finalizable class is the word the
// compiler reserved for it: inside the instance, under no instance field of the class or of
// its ancestors, and outside the reference-field list; its instances find finalize in the
// block of the finalization interface. The fixture image holds finalizable classes of each
// shape (a peer, its subclass, a class finalizable only through an interface).
TEST_F(ClassImageTest, FinalizationLinkWordsAgreeWithTheCompilersLayout) {
  Addr itf = findClassByName(image_, "com.zelk.system.Finalizable");
  ASSERT_NE(itf, 0u);
  EXPECT_NE(desc(itf).flags & classflag::kFinalizable, 0u) << "the interface itself is marked";
  uint32_t checked = 0;
  for (int32_t n = typecode::kFirstImageClass; image_.classByNumber(n) != 0; ++n) {
    Addr c = image_.classByNumber(n);
    ClassDescriptor& d = desc(c);
    bool finalizable = (d.flags & classflag::kFinalizable) != 0;
    if (!finalizable || (d.flags & classflag::kInterface) != 0) {
      // A class that is not finalizable must report offset 0. Interfaces leave the loop here too,
      // since they have no instances to carry a link word.
      if (!finalizable) EXPECT_EQ(finalizationLinkOffset(c), 0u) << n;
      continue;
    }
    std::string name = text(d.name);
    uint32_t link = finalizationLinkOffset(c);
    EXPECT_GE(link, static_cast<uint32_t>(layout::OBJ_FIELDS)) << name;
    EXPECT_LE(link + 4, d.instanceSize) << name;
    EXPECT_EQ(link % 4, 0u) << name;
    // An instance also contains the fields of its superclasses, so each class up the chain is
    // checked against the same link word.
    for (Addr k = c; k != 0; k = desc(k).superclass) {
      ClassDescriptor& kd = desc(k);
      MemberEntry* f = kd.members() + kd.methodCount();
      for (uint32_t i = 0; i < kd.fieldCount(); ++i) {
        if ((f[i].flags & member::kStatic) != 0) continue;
        int32_t type = static_cast<int16_t>(f[i].keys >> 16);
        // For the primitive codes, boolean 4 to long 11, the low two bits are the power of two of
        // the size: char 5 gives 2 bytes, int 10 gives 4, long 11 gives 8. Other types are
        // references of 4 bytes.
        uint32_t size = type >= typecode::kBoolean && type <= typecode::kLong ? 1u << (type & 3) : 4u;
        // A field must end at or before the link word or start after it. With the link at 12, an
        // int at 8 passes (8 + 4 = 12), but a long at 8 fails, as it reaches 16.
        EXPECT_TRUE(f[i].value + size <= link || f[i].value >= link + 4)
            << name << ": field " << i << " of " << text(kd.name) << " at " << f[i].value << " covers the link word " << link;
      }
    }
    if (d.dispatchTable != 0) {
      // The closing entry of the list is zero or negative, which ends the loop. The link word must
      // stay out of this list, which names the instance's reference fields.
      for (uint32_t k = 0; dispatch::refField(d.dispatchTable, k) > 0; ++k) {
        EXPECT_NE(static_cast<uint32_t>(dispatch::refField(d.dispatchTable, k)), link) << name;
      }
      // A minimal object on the stack: its first word is the dispatch table, which is what leads
      // to the class's interface methods. No heap is needed for this lookup.
      uint32_t instance[3] = {d.dispatchTable, 0, 0};
      Addr code = interfaceMethod(addrOf(instance), itf, 0);
      EXPECT_NE(code, 0u) << name << ": finalize in the finalization interface's block";
      if (name.rfind("com.zelk.fixture.", 0) == 0) ++checked;  // the library has its own
    }
  }
  // The count is checked only when the fixture's classes are in the image; an image with the
  // library alone skips it.
  if (findClassByName(image_, "com.zelk.fixture.Peers$Peer") != 0) {
    EXPECT_EQ(checked, 3u) << "Peer, BufferPeer and Socket of the fixture";
  }
}

// The runtime core comes up over the image and works with its classes: allocation of
// instances and arrays, interning against the image's intern table, a collection that keeps
// what the image refers to.
TEST(ClassImageRuntimeTest, CoreStartsOverTheImageAllocatesInternsAndCollects) {
  VmCore core;
  // The heap's memory comes from a source of 1 MiB.
  LowMemoryChunkSource source(1u << 20, 0);
  VmStatus st;
  ASSERT_TRUE(core.start(imageStart(), &source, nullptr, &st));
  core.initNameTables(headerWord(kHDR_METHOD_NAMES), headerWord(kHDR_FIELD_NAMES), headerWord(kHDR_SIGNATURES));
  const ClassImage& image = core.image;
  Addr object = findClassByName(image, "java.lang.Object");
  Addr string = findClassByName(image, "java.lang.String");
  Addr chars = findClassByName(image, "[C");
  ASSERT_NE(object, 0u);
  ASSERT_NE(string, 0u);
  ASSERT_NE(chars, 0u);
  // known() gives a reference, so these assignments reach the core itself. They are made before
  // interning is set up and before the first allocation.
  KnownClasses& k = core.objects.known();
  k.object = object;
  k.string = string;
  k.charArray = chars;
  ASSERT_TRUE(core.objects.initInterning(image.romInternTable(), findClassByName(image, "[Ljava.lang.String;"), &st));

  Addr o = core.objects.allocateObject(object, &st);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(classOfObject(o), object);
  const std::string name = "java.lang.Object";
  Addr a = core.objects.allocateArray(static_cast<int32_t>(name.size()), chars, &st);
  ASSERT_NE(a, 0u);
  // Array elements of type char take 2 bytes, so character 3 goes to ARRAY_DATA + 6. The cast
  // keeps a byte above 127 from being sign-extended.
  for (size_t i = 0; i < name.size(); ++i) storeHalf(a + layout::ARRAY_DATA + 2 * i, static_cast<uint8_t>(name[i]));
  Addr s = core.objects.allocateObject(string, &st);
  ASSERT_NE(s, 0u);
  StringObject& so = *ptr<StringObject>(s);
  so.value = a;
  // The offset is in bytes from the start of the array object, so the first character is at
  // ARRAY_DATA and not at 0.
  so.offset = layout::ARRAY_DATA;
  so.length = static_cast<int32_t>(name.size());
  // The new String has the same text as the class name in the image, and interning must return the
  // image's String by address instead of entering a second one.
  EXPECT_EQ(core.objects.internString(s, false, &st), desc(object).name) << "the image's own String";

  // The objects made above are held only in local variables here, and none of them is used after
  // the collection. What is read afterwards lies in the image.
  core.heap.collectGarbage();
  EXPECT_EQ(classOfObject(image.classByNumber(16)), findClassByName(image, "java.lang.Class"));
  EXPECT_EQ(text(desc(object).name), name);
  // The source is declared after the core and so is destroyed before it; stopping here happens
  // while the source still exists.
  core.stop();
}

}  // namespace
}  // namespace zelk
