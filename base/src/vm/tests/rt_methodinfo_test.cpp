// Method metadata: lookups by keys and by slot, the method containing a code address for
// image classes (also in a later piece of an image method's code), classes loaded on the
// device and methods spread over code ranges, and the "Class.method" text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "methodinfo.h"
#include "nativeentries.h"
#include "rt_harness.h"

using namespace rttest;
using zelk::Addr;
using zelk::MemberEntry;

namespace {

/// A class descriptor followed by its member table.
zelk::ClassDescriptor* makeClass(const char* name, Addr super, std::initializer_list<MemberEntry> methods) {
  size_t n = methods.size();
  auto* c = static_cast<zelk::ClassDescriptor*>(
      std::calloc(1, sizeof(zelk::ClassDescriptor) + n * sizeof(MemberEntry)));
  c->name = Zelk_NewStringUTF(name);
  c->superclass = super;
  c->memberCounts = static_cast<uint32_t>(n);
  MemberEntry* m = c->members();
  for (const MemberEntry& e : methods) *m++ = e;
  return c;
}

uint32_t keys(uint16_t name, uint16_t signature) { return (uint32_t(signature) << 16) | name; }
uint32_t extra(uint16_t size, uint16_t slot) { return (uint32_t(size) << 16) | slot; }

TEST(MethodInfo, LookupsByKeysSlotsAndCodeAddresses) {
  setUpRuntime();
  zelk::NameTable names;
  names.init(0, zelk::kMethodNameShape);
  auto key = [&names](const char* s) {
    return names.intern(reinterpret_cast<const uint8_t*>(s), std::strlen(s), true);
  };
  uint16_t run = key("run"), paint = key("paint"), helper = key("helper");
  zelk::ClassDescriptor* base = makeClass("demo.Base", 0, {
      {0, keys(run, 7), 0x10000, extra(0x40, 3)},
      {zelk::member::kStatic, keys(helper, 9), 0x10040, extra(0x20, zelk::member::kNoSlot)},
  });
  zelk::ClassDescriptor* sub = makeClass("demo.Sub", zelk::addrOf(base), {
      {0, keys(paint, 7), 0x10100, extra(0x10, 4)},
  });
  // An image class whose method lies in two code ranges.
  zelk::clearCodeRanges();
  int32_t first = zelk::registerCodeRange(0x20000, 0x20010);
  zelk::registerCodeRange(0x30000, 0x30008);
  zelk::registerCodeRange(0, 0);
  zelk::ClassDescriptor* ranged = makeClass("app.Game", 0, {
      {zelk::kRangedCode, keys(run, 7), static_cast<uint32_t>(first), extra(0, 3)},
  });
  // A class defined on the device keeps linked method records (com.zelk.vm.MethodInfo) in
  // the words behind the descriptor instead of a member table.
  static uint32_t deviceClass[0x60 / 4];
  static uint32_t records[3][0x3c / 4];
  auto* device = reinterpret_cast<zelk::ClassDescriptor*>(deviceClass);
  device->name = Zelk_NewStringUTF("app.Level");
  device->flags = zelk::classflag::kLoadedOnDevice;
  // A device method continued in another code block keeps the index of its pieces; its
  // entry lies in the first piece and the block between the pieces belongs to another method.
  int32_t pieces = zelk::registerCodeRange(0x50000, 0x50010);
  zelk::registerCodeRange(0x58000, 0x58020);
  zelk::registerCodeRange(0, 0);
  const uint32_t methods[3][5] = {{paint, 7, 0x40000, 0x24, 0},
                                  {run, 7, 0x3, 0x10, 0},  // waits for code
                                  {helper, 9, 0x50000, static_cast<uint32_t>(pieces), zelk::kRangedCode}};
  for (int i = 0; i < 3; ++i) {
    Addr r = zelk::addrOf(records[i]);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_NAME_KEY, methods[i][0]);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_SIGNATURE_KEY, methods[i][1]);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_CODE, methods[i][2]);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_CODE_SIZE, methods[i][3]);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_FLAGS, methods[i][4]);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_SLOT, 5);
    zelk::storeWord(r + zelk::layout::METHOD_INFO_NEXT, i < 2 ? zelk::addrOf(records[i + 1]) : 0);
  }
  zelk::storeWord(zelk::addrOf(device) + zelk::layout::CLASS_LOADED_METHODS, zelk::addrOf(records[0]));
  static uint32_t table[4 + 3];
  auto* array = reinterpret_cast<zelk::ArrayHeader*>(table);
  array->length = 3;
  table[4] = zelk::addrOf(base);
  table[5] = zelk::addrOf(sub);
  table[6] = zelk::addrOf(ranged);
  // The image's list of later code pieces: demo.Sub.paint (its first method) continues at
  // 0x60000, in another block of the image's code.
  static uint32_t laterPieces[1 + 4] = {1, 0x60000, 0x60010, 0, 0};
  laterPieces[3] = zelk::addrOf(sub);
  zelk::setMethodSources(zelk::addrOf(table), &names, zelk::addrOf(laterPieces));
  zelk::clearDeviceClasses();
  zelk::registerDeviceClass(zelk::addrOf(device));

  zelk::MethodInfo* m = zelk::findMethod(zelk::addrOf(base), helper, 9);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->code, 0x10040u);
  EXPECT_EQ(m->codeSize, 0x20);
  EXPECT_EQ(zelk::findMethod(zelk::addrOf(base), helper, 8), nullptr);
  m = zelk::findMethodBySlot(zelk::addrOf(sub), 3);
  ASSERT_NE(m, nullptr) << "slot 3 comes from the superclass";
  EXPECT_EQ(m->declaringClass, zelk::addrOf(base));
  EXPECT_EQ(zelk::findMethodBySlot(zelk::addrOf(sub), 5), nullptr);

  char text[64];
  const struct {
    Addr pc;
    const char* text;  // null: no method
  } table2[] = {
      {0x10000, "demo.Base.run"},     {0x1003f, "demo.Base.run"},
      {0x10040, "demo.Base.helper"},  {0x1010c, "demo.Sub.paint"},
      {0x10110, nullptr},             {0x20004, "app.Game.run"},
      {0x30007, "app.Game.run"},      {0x30008, nullptr},
      {0x0fffc, nullptr},             {0x40000, "app.Level.paint"},
      {0x40023, "app.Level.paint"},   {0x40024, nullptr},
      {0x2, nullptr},                 {0x50000, "app.Level.helper"},
      {0x5000f, "app.Level.helper"},  {0x50010, nullptr},
      {0x54000, nullptr},             {0x58000, "app.Level.helper"},
      {0x5801f, "app.Level.helper"},  {0x58020, nullptr},
      {0x60000, "demo.Sub.paint"},    {0x6000f, "demo.Sub.paint"},
      {0x60010, nullptr},             {0x5ffff, nullptr},
  };
  for (const auto& row : table2) {
    bool found = zelk::textForPc(row.pc, text, sizeof text);
    EXPECT_EQ(found, row.text != nullptr) << std::hex << row.pc;
    if (found && row.text) EXPECT_STREQ(text, row.text) << std::hex << row.pc;
  }
  EXPECT_FALSE(zelk::isVisible(zelk::methodForPc(0x10000)));
  EXPECT_FALSE(zelk::isVisible(zelk::methodForPc(0x20000)));
  EXPECT_TRUE(zelk::isVisible(zelk::methodForPc(0x40000)));
  EXPECT_TRUE(zelk::textForPc(0x10000, text, 6));
  EXPECT_STREQ(text, "demo.") << "cut to the buffer";
}

}  // namespace
