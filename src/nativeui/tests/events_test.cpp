// Native UI events: each poster's wire format as the upcall reader gives it to Java, the
// event target, the queue's users and a text commit of the longest editor text.
#include <functional>

#include "nativeui_events.h"
#include "nui_testkit.h"

using nuitest::NuiTest;

namespace {

class EventsTest : public NuiTest {};

TEST_F(EventsTest, EachPosterWritesItsOpcodeAndItems) {
  // The calls are wrapped so that each one runs inside the loop, just before its event is read. On
  // the wire the opcode comes first, then integers in brackets and strings in quotes.
  struct Case {
    std::function<int32_t()> post;
    const char* wire;
  } cases[] = {
      {[] { return NativeUi_postCommand(3, 113); }, "{[1],[3],[113]}"},
      {[] { return NativeUi_postItemCommand(4097, 114); }, "{[2],[4097],[114]}"},
      {[] { return NativeUi_postItemFocus(3, 4097); }, "{[4],[3],[4097]}"},
      {[] { return NativeUi_postTextBoxChanged(4097, u"hi"); }, "{[8],[4097],\"hi\"}"},
      {[] { return NativeUi_postListSelect(4097, 2, 1); }, "{[11],[4097],[2],[1]}"},
      {[] { return NativeUi_postListFocus(4097, 2); }, "{[12],[4097],[2]}"},
      {[] { return NativeUi_postTextFieldChanged(4097, u""); }, "{[13],[4097],\"\"}"},
      {[] { return NativeUi_postDateChanged(4097, -1, -2); }, "{[14],[4097],[-1],[-2]}"},
      {[] { return NativeUi_postGaugeChanged(4097, 50); }, "{[15],[4097],[50]}"},
      {[] { return NativeUi_postChoiceSelect(4097, 1, 0); }, "{[17],[4097],[1],[0]}"},
      {[] { return NativeUi_postPaint(3); }, "{[18],[3]}"},
      {[] { return NativeUi_postKey(3, -5, 1); }, "{[20],[3],[-5],[1]}"},
      {[] { return NativeUi_postPointer(3, 10, 20, 2); }, "{[21],[3],[10],[20],[2]}"},
      {[] { return NativeUi_postSizeChanged(3, 240, 320); }, "{[24],[3],[240],[320]}"},
      {[] { return NativeUi_postCustomResize(4097, 100, 50); }, "{[25],[4097],[100],[50]}"},
      {[] { return NativeUi_postCustomKey(4097, 53, 0); }, "{[27],[4097],[53],[0]}"},
      {[] { return NativeUi_postCustomPointer(4097, 1, 2, 1); }, "{[28],[4097],[1],[2],[1]}"},
      {[] { return NativeUi_postCustomHide(4097); }, "{[30],[4097]}"},
      {[] { return NativeUi_postCustomSizeChanged(4097, 100, 50); }, "{[31],[4097],[100],[50]}"},
      {[] { return NativeUi_postCustomPaint(4097, 6, 240, 320, 0, 0, 100, 50); },
       "{[32],[4097],[6],[240],[320],[0],[0],[100],[50]}"},
      {[] { return NativeUi_postCustomTraverseOut(4097); }, "{[33],[4097]}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.post(), 1) << c.wire;
    // Comparing with a list of one also catches a poster that writes a second event.
    EXPECT_EQ(events(), std::vector<std::string>{c.wire});
  }
}

TEST_F(EventsTest, NothingIsPostedWithoutATarget) {
  NativeUi_clearEventTarget(nullptr);
  EXPECT_EQ(nuiEventTarget(), -1);
  EXPECT_EQ(NativeUi_postPaint(3), 0);
  // The target is set again before reading, so an empty list means the event was dropped and not
  // kept for the next target.
  NativeUi_setEventTarget(nullptr, 7);
  EXPECT_TRUE(events().empty());
}

TEST_F(EventsTest, TheQueueLivesWhileABridgeHoldsIt) {
  // Opening an open queue succeeds and adds a holder, so two closes are needed before the queue
  // goes away.
  ASSERT_EQ(NativeUi_openEventQueue(), 1);  // the test kit holds the first
  NativeUi_closeEventQueue();
  EXPECT_NE(nuiEventQueue(), nullptr) << "opened twice, closed once";
  NativeUi_closeEventQueue();
  EXPECT_EQ(nuiEventQueue(), nullptr);
  // Posting without a queue answers 0, the same as posting without a target.
  EXPECT_EQ(NativeUi_postPaint(3), 0);
  ASSERT_EQ(NativeUi_openEventQueue(), 1);  // for the kit's own close
}

TEST_F(EventsTest, TheLongestTextCommitFitsTwice) {
  // An ASCII letter gives one byte per character in the reader's text, which makes the size check
  // below exact: 16 bytes of frame plus kNuiMaxText.
  std::u16string text(kNuiMaxText, u'z');
  EXPECT_EQ(NativeUi_postTextFieldChanged(4097, text), 1);
  EXPECT_EQ(NativeUi_postTextBoxChanged(4098, text), 1);
  // Both commits are posted before the first read, so the queue has to hold two of the longest
  // texts at once.
  std::vector<std::string> got = events();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), std::string("{[13],[4097],\"\"}").size() + kNuiMaxText);
}

}  // namespace
