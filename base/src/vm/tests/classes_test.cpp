// The class registry over a synthetic image: device class numbers, lookups by interned name
// with visibility and class-enable bits, failed and unprepared definitions, and array classes
// made from descriptor names.
#include <gtest/gtest.h>

#include <cstring>

#include "classes.h"
#include "startimage.h"

namespace zelk::test {
namespace {

// Builds a small image in memory, opens it, starts a heap beside it and attaches the registry to
// the image's class table, then checks what the registry answers. Each test constructs its own
// fixture, so numbers handed out, classes made and descriptors overwritten in one test do not
// reach the next. Failed and unprepared classes are staged by writing straight into the image's
// descriptor records and looking the class up again. Names are passed as new heap strings, so a
// hit depends on the registry matching the text to its interned name.
ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }

// A heap fixture over an ImageBuilder image with interning set up.
struct Registry {
  ImageBuilder img;
  ClassImage classImage;
  // The chunk source is declared before the heap, which is given its address, so it is destroyed
  // after the heap. The object space is built from the heap and must follow it for the same
  // reason.
  LowMemoryChunkSource source{1u << 20, 0};
  Heap heap;
  ObjectSpace objects{heap};
  ClassRegistry registry;
  Addr intArray = 0, intArray2 = 0, app = 0, hidden = 0;

  // Classes are added before finish(), and only the finished image is opened. The heap receives
  // the addresses of the image's own heap bounds so that it can update them in place. The registry
  // attaches last, because it takes the class table of the opened image and an object space whose
  // interning is set up.
  Registry() {
    Addr object = img.synth().objectClass();
    intArray = img.addPrimitiveArray("int", typecode::kInt, 2, "[I");
    app = img.addClass("a.b.App", object, {}, 0, classflag::kPublic | classflag::kListedApi);
    hidden = img.addClass("a.b.Hidden", object, {});
    // Serves as the ready-made element class when later tests load the three-dimensional string
    // array.
    img.addObjectArray(img.synth().stringClass(), "[[Ljava.lang.String;");
    img.finish();
    classImage.open(img.imageStart());
    ImageParameters& p = classImage.parameters();
    EXPECT_TRUE(heap.start(classImage.sentinel(), &p.heapLow, &p.heapHigh, &source));
    KnownClasses& k = objects.known();
    k.object = object;
    k.string = img.synth().stringClass();
    k.charArray = img.synth().charArrayClass();
    VmStatus st;
    EXPECT_TRUE(objects.initInterning(p.internTable, img.synth().stringArrayClass(), &st));
    registry.attach(p.classTable, &objects);
  }

  // A heap String (not interned) with the text.
  Addr string(const char* text) {
    VmStatus st;
    int32_t n = static_cast<int32_t>(std::strlen(text));
    Addr chars = objects.allocateArray(n, objects.known().charArray, &st);
    Addr s = objects.allocateObject(objects.known().string, &st);
    // Widening through uint8_t keeps a byte above 0x7f from being sign-extended: 0xe9 becomes
    // 0x00e9, not 0xffe9.
    for (int32_t i = 0; i < n; ++i) ptr<uint16_t>(chars + layout::ARRAY_DATA)[i] = static_cast<uint8_t>(text[i]);
    StringObject& so = *ptr<StringObject>(s);
    so.value = chars;
    // The offset counts bytes from the array's address, not characters, so text at the start of
    // the array has the offset ARRAY_DATA rather than 0.
    so.offset = layout::ARRAY_DATA;
    so.length = n;
    return s;
  }
};

TEST(ClassRegistry, DeviceNumbersCountDownSkippingMinus32UntilExhausted) {
  Registry r;
  // One blank record is registered over and over, since only the numbers matter here.
  Addr record = r.img.synth().reserve(sizeof(ClassDescriptor), 8);
  for (int32_t i = 1; i <= 31; ++i) ASSERT_EQ(classNumberOf(r.registry.registerLoadedClass(record, 0).cls), -i);
  ClassLookup c32 = r.registry.registerLoadedClass(record, 0);
  EXPECT_EQ(classNumberOf(c32.cls), -33) << "the 32nd class defined skips -32";
  EXPECT_EQ(r.registry.classForNumber(-33), record);
  EXPECT_EQ(r.registry.classForNumber(-32), 0u);
  // The size field doubles as a state marker, hence the signed comparison.
  EXPECT_EQ(static_cast<int32_t>(desc(record).instanceSize), kDefiningSize);
  while (r.registry.nextDeviceNumber() > -32768) ASSERT_NE(r.registry.registerLoadedClass(record, 0).cls, 0u);
  // The loop ends with -32768 as the next number. That number is refused, so -32767 is the last
  // one handed out.
  EXPECT_EQ(r.registry.registerLoadedClass(record, 0).failure, ClassFailure::NumbersExhausted);
  EXPECT_EQ(r.registry.classForNumber(-32767), record);
  EXPECT_EQ(r.registry.classForNumber(16), r.img.synth().objectClass());
  EXPECT_EQ(r.registry.classForNumber(5), 0u) << "primitive numbers name no table entry";
  // Table numbers start at 16, so with N classes the last is 15 + N and 16 + N is the first past
  // the end.
  EXPECT_EQ(r.registry.classForNumber(16 + static_cast<int32_t>(r.img.classes().size())), 0u);
}

TEST(ClassRegistry, NamesAreFoundByInternedIdentityWithVisibilityAndEnableBits) {
  Registry r;
  EXPECT_EQ(r.registry.findClassByName(r.string("a.b.App"), false), r.app);
  EXPECT_EQ(r.registry.findClassByName(r.string("a.b.Hidden"), false), 0u) << "not a listed class";
  EXPECT_EQ(r.registry.findClassByName(r.string("a.b.Hidden"), true), r.hidden);
  EXPECT_EQ(r.registry.findClassByName(r.string("a.b.Nowhere"), true), 0u);
  EXPECT_EQ(r.registry.findClassByName(r.string("int"), true), 0u) << "primitives have no name lookup";
  EXPECT_EQ(r.registry.findImageClass("a.b.Hidden"), r.hidden);

  // The index sits in the upper half of the word and the class number in the lower half, which the
  // OR leaves as it was. With index 0 the same class was found above although no bitmap was set.
  desc(r.app).classNumber |= 37 << 16;  // class-enable index 37
  EXPECT_EQ(r.registry.findClassByName(r.string("a.b.App"), true), 0u) << "no bitmap: disabled";
  VmStatus st;
  Addr bits = r.objects.allocateArray(2, r.intArray, &st);
  // Two words starting at bit 32 cover the indexes 32 to 95. Index 37 is bit 37 - 32 = 5 of the
  // first word, and 96 is the first index past the end.
  r.registry.setClassEnableBitmap(bits, 32);
  EXPECT_FALSE(r.registry.isClassEnabled(37));
  storeWord(bits + layout::ARRAY_DATA, 1u << 5);
  EXPECT_TRUE(r.registry.isClassEnabled(37));
  EXPECT_FALSE(r.registry.isClassEnabled(31)) << "below the base bit";
  EXPECT_FALSE(r.registry.isClassEnabled(96)) << "beyond the bitmap";
  EXPECT_EQ(r.registry.findClassByName(r.string("a.b.App"), true), r.app);
}

TEST(ClassRegistry, FailedAndUnpreparedDefinitions) {
  Registry r;
  // A size of -5 marks a definition that failed. With no throwable stored, the second argument
  // decides which failure is reported.
  desc(r.hidden).instanceSize = static_cast<uint32_t>(-5);
  EXPECT_EQ(r.registry.findClass(r.string("a.b.Hidden"), true).failure, ClassFailure::NotFound);
  EXPECT_EQ(r.registry.findClass(r.string("a.b.Hidden"), false).failure, ClassFailure::NoClassDef);
  desc(r.app).instanceSize = static_cast<uint32_t>(-5);
  // A word stored here turns the failure into StoredThrowable and comes back unchanged as the
  // throwable.
  storeWord(r.app + kDefinitionFailureWord, 0x1234);
  ClassLookup v = r.registry.findVisibleClass(r.string("a.b.App"));
  EXPECT_EQ(v.failure, ClassFailure::StoredThrowable);
  EXPECT_EQ(v.throwable, 0x1234u);
  // The size is made valid again so that the missing kPrepared flag is the only reason left for
  // the lookup to fail.
  desc(r.app).instanceSize = 12;
  desc(r.app).flags &= ~classflag::kPrepared;
  EXPECT_EQ(r.registry.findClass(r.string("a.b.App"), false).failure, ClassFailure::NotFound);
}

TEST(ClassRegistry, ArrayClassesFromDescriptorNames) {
  Registry r;
  EXPECT_EQ(r.registry.loadClass(r.string("[I"), true).cls, r.intArray) << "the image's own";
  ClassLookup ii = r.registry.loadClass(r.string("[[I"), true);
  ASSERT_NE(ii.cls, 0u);
  const ClassDescriptor& d = desc(ii.cls);
  EXPECT_EQ(d.superclass, r.intArray) << "element class";
  EXPECT_EQ(d.flags, kDeviceArrayClassFlags | classflag::kPublic);
  EXPECT_EQ(d.instanceSize, 16u);
  EXPECT_EQ(d.depth(), 1);
  EXPECT_EQ(classNumberOf(ii.cls), -1);
  EXPECT_EQ(dispatch::sizeWord(d.dispatchTable), arraysize::kArrayBit | arraysize::kReferenceElements | 2u);
  EXPECT_EQ(dispatch::classOf(d.dispatchTable), ii.cls);
  EXPECT_TRUE(stringEquals(d.name, r.string("[[I")));
  EXPECT_EQ(r.registry.loadClass(r.string("[[I"), true).cls, ii.cls) << "registered under its name";
  EXPECT_TRUE(isAssignableFrom(r.img.synth().objectClass(), ii.cls));

  ClassLookup apps = r.registry.loadClass(r.string("[La.b.App;"), false);
  ASSERT_NE(apps.cls, 0u);
  EXPECT_EQ(desc(apps.cls).superclass, r.app);
  VmStatus st;
  Addr arr = r.objects.allocateArray(3, apps.cls, &st);
  ASSERT_NE(arr, 0u);
  EXPECT_TRUE(isInstanceOf(arr, apps.cls));

  // A well-formed name whose element class is missing gives NotFound. ClassFormat is for names
  // that do not parse: an unknown type letter, a class name without its semicolon, or characters
  // left over after the element type.
  EXPECT_EQ(r.registry.loadClass(r.string("[La.b.Nowhere;"), true).failure, ClassFailure::NotFound);
  EXPECT_EQ(r.registry.loadClass(r.string("[Q"), true).failure, ClassFailure::ClassFormat);
  EXPECT_EQ(r.registry.loadClass(r.string("[La.b.App"), true).failure, ClassFailure::ClassFormat);
  EXPECT_EQ(r.registry.loadClass(r.string("[II"), true).failure, ClassFailure::ClassFormat);
  EXPECT_EQ(r.registry.loadClass(r.string("a.b.Nowhere"), false).failure, ClassFailure::NotFound);
}

TEST(ClassRegistry, ArraysOfImageArraysAndTheirForgettingAtRestart) {
  Registry r;
  ClassLookup a = r.registry.loadClass(r.string("[J"), true);
  EXPECT_EQ(a.failure, ClassFailure::NotFound) << "no long class in this image";
  ClassLookup s = r.registry.loadClass(r.string("[[[Ljava.lang.String;"), true);
  ASSERT_NE(s.cls, 0u);
  EXPECT_EQ(desc(s.cls).superclass, r.registry.findImageClass("[[Ljava.lang.String;"));
  // A count of one shows that the failed [J registered nothing and that the two-dimensional
  // element class came from the image.
  EXPECT_EQ(r.registry.deviceClasses().size(), 1u);
  r.registry.clearDeviceClasses();
  EXPECT_EQ(r.registry.classForNumber(-1), 0u);
  // Numbering starts over after clearing, so a device number kept from before may later name a
  // different class.
  EXPECT_EQ(r.registry.nextDeviceNumber(), -1);
}

// Array classes made at run time live outside the heap like the image's classes, yet belong
// to the run: code images must name them rather than keep their address.
TEST(ClassRegistry, ArrayClassesOfTheRunAreDeviceClassesTheImagesAreNot) {
  Registry r;
  ClassLookup made = r.registry.loadClass(r.string("[[[Ljava.lang.String;"), true);
  ASSERT_NE(made.cls, 0u);
  Addr image = r.registry.findImageClass("[[Ljava.lang.String;");
  ASSERT_NE(image, 0u);
  EXPECT_TRUE(r.registry.isDeviceClass(made.cls));
  EXPECT_FALSE(r.registry.isDeviceClass(image));
  EXPECT_FALSE(r.registry.isDeviceClass(r.app)) << "an image class";
  EXPECT_FALSE(r.registry.isDeviceClass(0));
  r.registry.clearDeviceClasses();
  EXPECT_FALSE(r.registry.isDeviceClass(made.cls)) << "forgotten with its run";
}

}  // namespace
}  // namespace zelk::test
