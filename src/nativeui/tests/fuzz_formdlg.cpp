// Drives the nativeFormDlg API with random calls over random fake objects: stale and forged
// handles, extreme indexes, counts and sizes, clears at any point. Nothing may crash, leak
// or read outside what the fake Java objects hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../../base/src/bridge/tests/fake_java.h"
#include "formwnd.h"
#include "items.h"
#include "nativeui_host.h"
#include "nui_testkit.h"
#include "peer_natives.h"

namespace {

// Reading past the end is allowed: byte() then answers 0 without moving p. A step that begins on
// the last byte of the data therefore still runs to its end, with zeros for the values it lacks.
struct Input {
  const uint8_t* p;
  size_t n;
  bool empty() const { return n == 0; }
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  // Takes the bytes with the highest first: 01 02 03 04 gives 0x01020304, and 01 alone gives
  // 0x01000000. The shifts are done unsigned, so a high first byte cannot overflow a signed value.
  int32_t word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return static_cast<int32_t>(v);
  }
  // Small numbers mostly, extremes sometimes.
  int32_t number() {
    // The first byte picks the sort of number: remainders 4 to 7 read one more byte for 0 to 39,
    // and remainder 0 reads four more for a full word. Once the data is used up this always comes
    // out as 0.
    switch (byte() % 8) {
      case 0: return word();
      case 1: return -1;
      case 2: return 0x7FFFFFFF;
      case 3: return static_cast<int32_t>(0x80000000u);
      default: return byte() % 40;
    }
  }
};

// A fake fixture usable outside GoogleTest.
class Harness : public nuitest::NuiTest {
 public:
  // GoogleTest's Test leaves this pure virtual, so the class needs a body for it before
  // LLVMFuzzerTestOneInput can make one.
  void TestBody() override {}
  void up() { SetUp(); }
  void down() { TearDown(); }
  nuitest::World& objects() { return world; }
  void drain() { events(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness h;
  h.up();
  nuitest::World& w = h.objects();
  Input in{data, size};
  // Handles are added here and never taken out, so after a clear or a removal the list still
  // offers the old ones. 4097 is 1 with bit 12 set as well. The list is never empty, which the
  // modulo in handle() needs.
  std::vector<int32_t> handles = {0, -1, 1, 4097};
  auto handle = [&]() -> int32_t {
    if (in.byte() % 4 == 0) return in.number();
    return handles[in.byte() % handles.size()];
  };
  auto text = [&]() -> nuitest::Obj* {
    if (in.byte() % 5 == 0) return nullptr;
    return w.str(std::u16string(in.byte() % 50, static_cast<char16_t>('a' + in.byte() % 26)));
  };
  // The count written last is unrelated to the 0 to 7 texts the arrays were built with. It may be
  // negative or far larger, so native code cannot rely on it alone as a bound.
  auto choice = [&]() {
    std::vector<std::u16string> texts(in.byte() % 8, u"e");
    nuitest::Obj* c = w.choice(in.byte() % 6, texts);
    c->refs[NuiField::kChoiceModel]->refs[NuiField::kChoiceStrings]->ints[NuiField::kVectorCount] = in.number();
    return c;
  };
  int steps = 0;
  // Ends with the data or after 200 steps, which bounds the time one input can take.
  while (!in.empty() && steps++ < 200) {
    // The staged values are renewed before each call. The flags get a length of their own, 0 to 5,
    // so they may be fewer or more than the elements of a choice.
    w.staticRefs[NuiStatic::kStagedSelectedFlags] = w.bools(std::vector<int32_t>(in.byte() % 6, 1));
    w.staticRefs[NuiStatic::kStagedText] = text();
    w.staticInts[NuiStatic::kStagedPrefWidth] = in.number();
    w.staticInts[NuiStatic::kStagedPrefHeight] = in.number();
    switch (in.byte() % 25) {
      case 0: FormDlg_clear(); break;
      case 1: FormDlg_show(in.number(), in.byte() % 8); break;
      case 2: {
        // The object gets fields of several item kinds, and the kind passed to createPeer is drawn
        // separately, so the two need not agree.
        nuitest::Obj* o = in.byte() % 2 ? choice() : w.make();
        o->ints[NuiField::kItemLayout] = in.number();
        o->ints[NuiField::kGaugeMax] = in.number();
        o->ints[NuiField::kGaugeValue] = in.number();
        o->ints[NuiField::kSpacerMinWidth] = in.number();
        o->ints[NuiField::kSpacerMinHeight] = in.number();
        o->ints[NuiField::kDateFieldInputMode] = in.number();
        o->refs[NuiField::kItemLabel] = text();
        o->refs[NuiField::kStringItemText] = text();
        o->refs[NuiField::kImageItemImage] = in.byte() % 2 ? w.image(in.byte() % 20 + 1, in.byte() % 20 + 1, 0x1234) : nullptr;
        int32_t hnd = FormDlg_createPeer(in.byte() % 16, o);
        // 0 means that no item was made; it is in the list from the start.
        if (hnd) handles.push_back(hnd);
        break;
      }
      case 3: FormDlg_itemsChanged(0, handle(), in.number(), in.number()); break;
      case 4: FormDlg_setLabel(handle(), text()); break;
      case 5: FormDlg_stringItemSetText(handle(), text()); break;
      case 6: FormDlg_gaugeSetMaxValue(handle(), in.number(), in.number()); break;
      case 7: FormDlg_gaugeSetValue(handle(), in.number()); break;
      case 8: FormDlg_choiceSetElement(handle(), text(), nullptr, in.number(), in.number()); break;
      case 9: FormDlg_choiceSetSelected(handle(), in.number(), in.number()); break;
      case 10: FormDlg_listSetElement(text(), nullptr, in.number(), in.number()); break;
      case 11: FormDlg_listSetSelected(in.number(), in.number()); break;
      case 12: FormDlg_textFieldSetText(handle(), in.number(), in.number(), text()); break;
      case 13: FormDlg_textBoxSetText(handle(), in.number(), in.number(), text()); break;
      case 14: FormDlg_textBoxSetConstraints(handle(), in.number()); break;
      case 15: FormDlg_dateFieldSetDate(handle(), in.number(), in.number()); break;
      case 16: FormDlg_customItemPaintRegion(handle(), w.graphics(w.image(in.byte() % 30 + 1, 5, 1)), in.number(),
                                             in.number(), in.number(), in.number()); break;
      case 17: FormDlg_customItemTraverseResult(handle(), in.number(), in.number()); break;
      case 18: FormDlg_setTicker(text()); break;
      case 19: FormDlg_setFullScreen(in.number(), in.byte() % 2); break;
      case 20: FormDlg_resetBlitClock(); FormDlg_blit(w.image(in.byte() % 30 + 1, in.byte() % 30 + 1, 7), in.number(), in.number(), in.number(), in.number()); break;
      case 21: FormDlg_spacerSetMinimumSize(handle(), in.number(), in.number()); break;
      case 22: FormDlg_focusItem(handle()); FormDlg_itemFocusChanged(handle()); break;
      case 23: FormDlg_addCommand(w.command(u"c", in.byte() % 10, in.number(), in.number()), in.byte() % 2);
               FormDlg_addItemCommand(handle(), w.command(u"i", 8, 0, in.number()));
               break;
      case 24: {
        std::u16string typed;
        int64_t ms = 0;
        FormDlg_textFieldGetText(handle(), &typed);
        FormDlg_textBoxGetText(handle(), &typed);
        FormDlg_dateFieldGetDate(handle(), &ms);
        break;
      }
    }
    // Takes away what the step posted, so that events do not pile up over the steps.
    h.drain();
  }
  // Whatever the last step left open goes through the teardown, so that path is tried in many
  // states too.
  h.down();
  return 0;
}
