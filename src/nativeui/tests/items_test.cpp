// Items of the form window: layout, labels, pools and stale handles, scrolling; List rows,
// marquee and selection; text editors; the popup choice dialog (also cleared while open);
// date fields, gauges and custom items.
#include <atomic>
#include <thread>

#include "items.h"
#include "nui_testkit.h"
#include "wce/menu.h"
#include "wce/screen.h"

using nuitest::NuiTest;
using nuitest::Obj;

namespace {

// The helpers build the fake Java objects that createPeer reads. The tests then look at the native
// side in three ways: through the item found for a handle, through messages to its window, and
// through the pixels of the form's surface.
class ItemsTest : public NuiTest {
 protected:
  // Clears first, so that items of an earlier screen do not stay in the layout. The default id is
  // the 3 that the tests pass to FormDlg_itemsChanged.
  void showForm(int32_t id = 3) {
    FormDlg_clear();
    FormDlg_show(id, kNuiKindForm);
  }
  Obj* stringItem(const std::u16string& text, int32_t layout = 0) {
    Obj* o = world.make();
    o->refs[NuiField::kStringItemText] = world.str(text);
    o->ints[NuiField::kItemLayout] = layout;
    return o;
  }
  Obj* withLabel(Obj* o, const std::u16string& label) {
    o->refs[NuiField::kItemLabel] = world.str(label);
    return o;
  }
  // The text does not travel in the object: it is left in the staged static, where createPeer
  // finds it. Create the peer before calling this again, or the first field gets the second text.
  // The static keeps its value until something else is staged.
  Obj* textField(const std::u16string& text, int32_t constraints) {
    Obj* o = world.make();
    Obj* buffer = world.make();
    buffer->ints[NuiField::kTextBufferMaxSize] = 100;
    o->refs[NuiField::kTextFieldBuffer] = buffer;
    o->ints[NuiField::kTextFieldConstraints] = constraints;
    world.staticRefs[NuiStatic::kStagedText] = world.str(text);
    return o;
  }
  // With a max of -1 the gauge is indefinite, and value is then one of the states such as
  // kContinuousIdle rather than a position.
  Obj* gauge(bool interactive, int32_t max, int32_t value) {
    Obj* o = world.make();
    o->ints[NuiField::kGaugeInteractive] = interactive;
    o->ints[NuiField::kGaugeMax] = max;
    o->ints[NuiField::kGaugeValue] = value;
    return o;
  }
  ItemManager& items() { return *nuiForm().itemManager; }
  // The handle must be a live one: find() answers null for a stale handle, and neither this nor
  // hwndOf checks for it. The rectangle is a copy, so read it again after anything that changes
  // the layout.
  RECT rectOf(int32_t handle) { return items().find(handle)->rectInParent(); }
  HWND hwndOf(int32_t handle) { return items().find(handle)->hwnd; }
  // Takes client coordinates of w. Both messages are sent, not posted, so the tap has been handled
  // when this returns and its events can be read at once.
  void tap(HWND w, int x, int y) {
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
};

TEST_F(ItemsTest, ItemsStackTopDownWithMarginsAndAlignment) {
  showForm();
  int32_t a = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"left"));
  int32_t b = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"centre", 3));
  int32_t c = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"right", 2));
  RECT ra = rectOf(a), rb = rectOf(b), rc = rectOf(c);
  EXPECT_EQ(ra.left, 3);
  EXPECT_EQ(ra.top, 5);
  EXPECT_EQ(rb.top, ra.bottom + 5);
  // With an itemWidth of 230 and a window 30 wide, the centred item would start at 3 + 200 / 2 =
  // 103 and the right-aligned one at 3 + 230 - 30 = 203. The widths are read from the windows, so
  // the test does not depend on the font.
  EXPECT_EQ(rb.left, 3 + (items().itemWidth - (rb.right - rb.left)) / 2);
  EXPECT_EQ(rc.left, 3 + items().itemWidth - (rc.right - rc.left));
  // GetScrollInfo needs cbSize and fMask filled in before the call; the other members start at
  // zero.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL};
  GetScrollInfo(form(), SB_VERT, &si);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 0) << "items that fit need no scroll bar";
}

TEST_F(ItemsTest, LabelsGoAboveTheirItemAndASecondEqualLabelChangesNothing) {
  showForm();
  int32_t a = FormDlg_createPeer(kNuiKindStringItem, withLabel(stringItem(u"value"), u"Name"));
  // A label is an item of its own, with its own handle and window, which labelOf finds from the
  // handle of the item it belongs to. Below it is read as a NativeStringItem of kind
  // kNuiKindLabel.
  int32_t label = items().labelOf(a);
  ASSERT_NE(label, 0);
  EXPECT_LT(rectOf(label).bottom, rectOf(a).top);
  FormDlg_setLabel(a, world.str(u"Name"));
  EXPECT_EQ(items().labelOf(a), label);
  FormDlg_setLabel(a, world.str(u"Other"));
  EXPECT_EQ(items().labelOf(a), label) << "the label window stays and takes the new text";
  EXPECT_EQ(items().findAs<NativeStringItem>(label, kNuiKindLabel)->text, u"Other");
}

TEST_F(ItemsTest, TwentyRemovedStringItemsLeaveFifteenPooled) {
  showForm();
  std::vector<int32_t> handles;
  for (int i = 0; i < 20; ++i) handles.push_back(FormDlg_createPeer(kNuiKindStringItem, stringItem(u"s")));
  int before = wce::liveWindowCount();
  // The handle 0 adds nothing; the call takes 20 items out, starting at index 0. The pool keeps 15
  // of their windows and the other 5 are destroyed, hence before - 5 live windows.
  FormDlg_itemsChanged(3, 0, 0, 20);
  pump();
  EXPECT_EQ(items().poolSize(0), 15u);
  EXPECT_EQ(wce::liveWindowCount(), before - 5);
  EXPECT_TRUE(items().shown().empty());
  // A pooled window comes back under a new handle; the old one stays refused.
  int32_t again = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"again"));
  EXPECT_EQ(items().poolSize(0), 14u);
  // Reusing a window must not bring its old handle back to life. If it did, Java code still
  // holding a removed item could write into the new item that now has the window.
  for (int32_t h : handles) {
    EXPECT_NE(h, again);
    EXPECT_EQ(items().find(h), nullptr);
  }
  // The refused call answers 1, and the text of the new item stays as it was.
  EXPECT_EQ(FormDlg_stringItemSetText(handles[0], world.str(u"stale")), 1);
  EXPECT_EQ(items().findAs<NativeStringItem>(again, kNuiKindStringItem)->text, u"again");
}

TEST_F(ItemsTest, AnItemInsertedAtZeroMovesTheOthersDown) {
  showForm();
  int32_t a = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"a"));
  int32_t top = rectOf(a).top;
  // The lambda is called on the spot, so that the spacer's fields are set before createPeer reads
  // them.
  int32_t b = FormDlg_createPeer(kNuiKindSpacer, [&] {
    Obj* s = world.make();
    s->ints[NuiField::kSpacerMinWidth] = 10;
    s->ints[NuiField::kSpacerMinHeight] = 30;
    return s;
  }());
  // A count of 0 takes nothing out; b goes to index 0. Comparing the whole list also shows that b
  // stands in it just once.
  FormDlg_itemsChanged(3, b, 0, 0);
  EXPECT_EQ(items().shown(), (std::vector<int32_t>{b, a}));
  EXPECT_EQ(rectOf(b).top, top);
  // If a stood at 5 and b is 30 high, b now covers 5 to 35 and a starts at 40.
  EXPECT_EQ(rectOf(a).top, rectOf(b).bottom + 5);
}

TEST_F(ItemsTest, HandlesFromJavaAreCheckedAndExtremeCountsClamped) {
  showForm();
  int32_t a = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"a"));
  // Besides plain nonsense, two of these are near misses of the live handle: a + 1, and a with
  // only bit 12 flipped. A check of just some of the bits could take one of them for a.
  for (int32_t bad : {0, -1, 0x7FFFFFFF, a + 1, a ^ (1 << 12), static_cast<int32_t>(0x80000000u)}) {
    FormDlg_stringItemSetText(bad, world.str(u"x"));
    FormDlg_gaugeSetValue(bad, 5);
    FormDlg_customItemTraverseResult(bad, 0, 6);
    EXPECT_EQ(FormDlg_customItemContentWidth(bad), 0);
    FormDlg_setLabel(bad, world.str(u"x"));
  }
  // A negative index with a huge count must still come down to the items that exist: a is removed
  // and nothing before the list is touched.
  FormDlg_itemsChanged(3, 0, -5, 0x7FFFFFFF);
  EXPECT_TRUE(items().shown().empty());
  // Here index plus count does not fit in 32 bits, so the range has to be cut to the list without
  // forming that sum as an int32_t.
  FormDlg_itemsChanged(3, 0, 0x7FFFFFFF, 3);
  EXPECT_EQ(FormDlg_createPeer(99, stringItem(u"?")), 0) << "an unknown kind makes no item";
}

TEST_F(ItemsTest, TallFormsScrollWithinTheirRange) {
  showForm();
  int32_t last = 0;
  for (int i = 0; i < 30; ++i) last = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"line"));
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(form(), SB_VERT, &si));
  EXPECT_GT(si.nMax, static_cast<int>(si.nPage));
  // Far more pages than 30 lines need, so the position has to stop at its limit instead of running
  // on.
  for (int i = 0; i < 200; ++i) SendMessageW(form(), WM_VSCROLL, SB_PAGEDOWN, 0);
  GetScrollInfo(form(), SB_VERT, &si);
  // The last position shows the final page: with nMax 599 and a page of 300 it is 300, which shows
  // 300 to 599.
  EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1);
  RECT c = items().client();
  // The last item may end below the client area by no more than the 5 pixel gap used between
  // items.
  EXPECT_LE(rectOf(last).bottom, c.bottom + 5);
  SendMessageW(form(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  GetScrollInfo(form(), SB_VERT, &si);
  EXPECT_EQ(si.nPos, si.nMin);
}

// --- lists ---

Obj* listOf(nuitest::World& w, int32_t type, const std::vector<std::u16string>& texts) {
  Obj* list = w.choice(type, texts);
  return list;
}

TEST_F(ItemsTest, MultipleListTapTogglesAndPostsTheFlag) {
  FormDlg_clear();
  int32_t id = FormDlg_createList(listOf(world, kChoiceMultiple, {u"one", u"two"}));
  FormDlg_show(id, kNuiKindList);
  // The events and nudges from building and showing the list are dropped, so the counts below come
  // from the taps alone.
  events();
  nudges();
  HWND list = hwndOf(id);
  // Rows are 24 pixels high, so y = 29 falls in row 1, which covers 24 to 47.
  tap(list, 30, 24 + 5);  // row 1
  tap(list, 30, 24 + 5);
  // The [12] event names the row the first tap moved to; the second tap stays on that row, so it
  // posts only the flag. The flag goes to 1 and back to 0.
  EXPECT_EQ(events(), (std::vector<std::string>{"{[12],[" + std::to_string(id) + "],[1]}",
                                                "{[11],[" + std::to_string(id) + "],[1],[1]}",
                                                "{[11],[" + std::to_string(id) + "],[1],[0]}"}));
  // Three events but two nudges: there is one for each tap, not one for each event.
  EXPECT_EQ(nudges(), 2);
}

TEST_F(ItemsTest, ExclusiveListTapOnTheSelectedRowPostsAgain) {
  FormDlg_clear();
  // Row 0 starts selected through the staged flags. They are erased after the list is made, since
  // anything created later could read them as its own.
  world.staticRefs[NuiStatic::kStagedSelectedFlags] = world.bools({1, 0});
  int32_t id = FormDlg_createList(listOf(world, kChoiceExclusive, {u"one", u"two"}));
  world.staticRefs.erase(NuiStatic::kStagedSelectedFlags);
  FormDlg_show(id, kNuiKindList);
  events();
  HWND list = hwndOf(id);
  tap(list, 30, 5);
  // In an exclusive list a tap never turns a selected row off. It posts the same selection again
  // with flag 1.
  EXPECT_EQ(events(), (std::vector<std::string>{"{[11],[" + std::to_string(id) + "],[0],[1]}"}));
  EXPECT_TRUE(items().findAs<NativeList>(id, kNuiKindList)->entries[0].selected);
}

TEST_F(ItemsTest, ImplicitListTapPostsTheSelectionThenTheSelectCommand) {
  FormDlg_clear();
  Obj* list = listOf(world, kChoiceImplicit, {u"one", u"two"});
  Obj* select = world.command(u"Go", 1, 0, 113);
  // The same command object is set as the list's select command and added to the screen. Its id,
  // 113, is what comes back in the [1] event.
  list->refs[NuiField::kListSelectCommand] = select;
  FormDlg_addCommand(select, 1);
  int32_t id = FormDlg_createList(list);
  FormDlg_show(id, kNuiKindList);
  events();
  tap(hwndOf(id), 30, 5);
  std::string i = std::to_string(id);
  // The order matters: whoever handles the command after these events must already have been told
  // which row was chosen. Comparing whole vectors checks the order as well as the contents.
  EXPECT_EQ(events(), (std::vector<std::string>{"{[11],[" + i + "],[0],[1]}", "{[1],[" + i + "],[113]}"}));
}

TEST_F(ItemsTest, ListRowsDrawTheirIndentAndImage) {
  FormDlg_clear();
  // The first text begins with the character 7 and then one whose code is the indent in pixels,
  // here 20. Neither is drawn; the visible text is only "Item".
  Obj* list = listOf(world, kChoiceImplicit, {std::u16string(u"\u0007") + char16_t(20) + u"Item", u"Item"});
  Obj* images = list->refs[NuiField::kChoiceModel]->refs[NuiField::kChoiceImages];
  Obj* red = world.image(6, 6, 0xF800);
  // The count and the element array describe the same vector and have to agree. The null entry
  // leaves row 0 without an image.
  images->ints[NuiField::kVectorCount] = 2;
  images->refs[NuiField::kVectorElements]->elements = {nullptr, red};
  int32_t id = FormDlg_createList(list);
  FormDlg_show(id, kNuiKindList);
  SetFocus(nullptr);  // rows drawn unhighlighted
  pump();
  HWND w = hwndOf(id);
  RECT r{};
  GetWindowRect(w, &r);
  std::string row0 = nuitest::surfaceRows(form(), RECT{0, r.top - r.top, 60, 24});
  std::string row1 = nuitest::surfaceRows(form(), RECT{0, 24, 60, 48}, {{RGB(255, 0, 0), 'r'}});
  // Row 0: the text starts 3 pixels after the 20-pixel indent; nothing is drawn before it.
  size_t firstInk = 60;
  // Each line of the text is 60 characters and a line feed, so line y starts at y * 61. The
  // smallest column found over the 24 lines is where the ink begins.
  for (size_t y = 0; y < 24; ++y) {
    std::string line = row0.substr(y * 61, 60);
    size_t x = line.find_first_not_of('.');
    if (x != std::string::npos) firstInk = std::min(firstInk, x);
  }
  EXPECT_GE(firstInk, 23u);
  // The slack up to 30 allows for the blank columns a font leaves at the left of the first letter.
  EXPECT_LT(firstInk, 30u);
  // Row 1: the 6 by 6 image at the left edge, vertically centred (rows 9 to 14).
  EXPECT_EQ(row1.substr(9 * 61, 8), "rrrrrr..");
  // The image is centred at (24 - 6) / 2 = 9, so the lines just outside it, 8 and 15, must be
  // blank.
  EXPECT_EQ(row1.substr(8 * 61, 8), "........");
  EXPECT_EQ(row1.substr(15 * 61, 8), "........");
}

TEST_F(ItemsTest, MarqueeScrollsALongFocusedRowByTheClock) {
  FormDlg_clear();
  int32_t id = FormDlg_createList(listOf(world, kChoiceImplicit, {std::u16string(80, u'W')}));
  FormDlg_show(id, kNuiKindList);
  auto* list = items().findAs<NativeList>(id, kNuiKindList);
  ASSERT_EQ(GetFocus(), list->hwnd);
  EXPECT_EQ(list->marqueeRow, 0);
  // The clock is moved in short steps with a pump after each, so that every tick is handled before
  // the next one is due.
  for (int i = 0; i < 3; ++i) {
    advance(100);
    pump();
  }
  // Three steps of 100 ms move the text 2 pixels each, to the left, which makes the offset
  // negative.
  EXPECT_EQ(list->marqueeOffset, -6);
  SetFocus(form());
  EXPECT_EQ(list->marqueeRow, -1) << "the marquee stops without the focus";
}

TEST_F(ItemsTest, TheMarqueeFollowsTheHighlightAndTheRowItLeavesStartsOver) {
  FormDlg_clear();
  int32_t id = FormDlg_createList(listOf(world, kChoiceImplicit, {std::u16string(80, u'W'), std::u16string(80, u'W')}));
  FormDlg_show(id, kNuiKindList);
  auto* list = items().findAs<NativeList>(id, kNuiKindList);
  ASSERT_EQ(GetFocus(), list->hwnd);
  pump();
  POINT origin{0, 0};
  // surfaceRows takes coordinates of the form, so the list's own origin is first turned into form
  // coordinates.
  MapWindowPoints(list->hwnd, form(), &origin, 1);
  const LONG top = origin.y;
  // Row 1 as a row that has not the highlight looks: drawn from the start of its text.
  std::string resting = nuitest::surfaceRows(form(), RECT{0, top + 24, 120, top + 48});
  // At 2 pixels a step this would bring row 0 to about -60, far enough for a row that failed to
  // start over to look different.
  for (int i = 0; i < 30; ++i) {
    advance(100);
    pump();
  }
  ASSERT_EQ(list->marqueeRow, 0);
  ASSERT_LT(list->marqueeOffset, -20) << "row 0 has scrolled";
  SendMessageW(list->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  pump();
  EXPECT_EQ(list->marqueeRow, 1) << "the marquee moves with the highlight";
  EXPECT_EQ(list->marqueeOffset, 0) << "from the start of the new row";
  // The clock goes on after the highlight has left, so a marquee that still moved the old row
  // would show up in the comparison below.
  for (int i = 0; i < 5; ++i) {
    advance(100);
    pump();
  }
  // Both rows hold the same 80 letters, so the pixels taken from row 1 while it had no highlight
  // show what row 0 must look like now.
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, top, 120, top + 24}), resting)
      << "the row left behind shows its text from the start, and stays so";
}

// The first column of a row region that is neither the window nor the highlight colour
// (rows of surfaceRows text, width w); w when there is none.
size_t firstInk(const std::string& rows, size_t w) {
  // With w = 4 and the lines "..h." and ".htt", the first line has no ink and the second has it at
  // column 2, so the answer is 2. The step of w + 1 passes over the line feed.
  size_t first = w;
  for (size_t at = 0; at + w <= rows.size(); at += w + 1) {
    size_t x = rows.substr(at, w).find_first_not_of(".h");
    if (x != std::string::npos) first = std::min(first, x);
  }
  return first;
}

TEST_F(ItemsTest, AFocusedWideRowScrollsInsideItsTextAreaAndKeepsItsIndicatorClear) {
  // The colours as the 16-bit surface holds them.
  const COLORREF highlight = wce::gui::fromRgb565(wce::gui::toRgb565(GetSysColor(COLOR_HIGHLIGHT)));
  // A system colour loses its low bits in a 16-bit surface. Without the same round trip here the
  // colour might match no pixel, and the highlight would count as ink.
  const COLORREF highText = wce::gui::fromRgb565(wce::gui::toRgb565(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  const std::vector<std::pair<COLORREF, char>> colours = {{highlight, 'h'}, {highText, 't'}};
  for (int32_t type : {kChoiceExclusive, kChoiceMultiple}) {
    SCOPED_TRACE(type);
    FormDlg_clear();
    // The first row is wide enough to scroll. The short second row never has the focus here and
    // serves as the measure of where text starts.
    int32_t id = FormDlg_createList(listOf(world, type, {std::u16string(60, u'W'), u"W"}));
    FormDlg_show(id, kNuiKindList);
    auto* list = items().findAs<NativeList>(id, kNuiKindList);
    ASSERT_EQ(GetFocus(), list->hwnd);
    ASSERT_EQ(list->marqueeRow, 0) << "the wide focused row scrolls";
    pump();
    POINT origin{0, 0};
    MapWindowPoints(list->hwnd, form(), &origin, 1);
    const LONG top = origin.y;
    ASSERT_EQ(origin.x, 0);
    // The indicator is a square as high as the row (24); the text area starts 3 pixels later.
    std::string box = nuitest::surfaceRows(form(), RECT{0, top, 24, top + 24}, colours);
    std::string start = nuitest::surfaceRows(form(), RECT{24, top, 40, top + 24}, colours);
    EXPECT_NE(box.find_first_not_of("h\n"), std::string::npos) << "the indicator is drawn\n" << box;
    // Columns count from x = 24, so 3 is the start of the text area at x = 27. The range up to 8
    // leaves room for the letter's own blank edge.
    size_t ink = firstInk(start, 16);
    EXPECT_GE(ink, 3u) << "the text starts in its area\n" << start;
    EXPECT_LT(ink, 8u) << "the text is shown from its start\n" << start;
    // The unfocused row below starts its text at the same place.
    std::string other = nuitest::surfaceRows(form(), RECT{24, top + 24, 40, top + 48});
    EXPECT_EQ(firstInk(other, 16), ink);
    // Scroll well into the text: the indicator and the gap after it do not change.
    for (int i = 0; i < 30; ++i) {
      advance(100);
      pump();
    }
    // The text starts at 27, so at an offset of -40 its beginning lies at -13. Drawn without
    // clipping it would run right across the indicator and the gap, and the comparisons below
    // would fail.
    ASSERT_LE(list->marqueeOffset, -40);
    EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, top, 24, top + 24}, colours), box) << "the indicator stays clear";
    std::string gap = nuitest::surfaceRows(form(), RECT{24, top, 27, top + 24}, colours);
    EXPECT_EQ(gap.find_first_not_of("h\n"), std::string::npos) << "nothing is drawn before the text area\n" << gap;
    std::string scrolled = nuitest::surfaceRows(form(), RECT{27, top, 60, top + 24}, colours);
    EXPECT_NE(scrolled.find('t'), std::string::npos) << "the scrolled text still shows in its area";
  }
}

// --- editors ---

TEST_F(ItemsTest, TextBoxCommitsLineFeedsAndKeepsPasswordsPlain) {
  FormDlg_clear();
  Obj* box = world.make();
  Obj* buffer = world.make();
  buffer->ints[NuiField::kTextBufferMaxSize] = 100000;  // clamped to the longest text
  box->refs[NuiField::kTextBoxBuffer] = buffer;
  // The text is staged with a bare line feed. The edit control shows it as a carriage return and a
  // line feed, and the commit hands it back as it came.
  world.staticRefs[NuiStatic::kStagedText] = world.str(u"a\nb");
  int32_t id = FormDlg_createTextBox(box);
  FormDlg_show(id, kNuiKindTextBox);
  auto* tb = items().findAs<NativeTextBox>(id, kNuiKindTextBox);
  EXPECT_EQ(tb->limit, kNuiMaxText);
  EXPECT_EQ(nuiEditText(tb->hwnd), u"a\r\nb");
  FormDlg_itemFocusChanged(id);
  EXPECT_EQ(events(), std::vector<std::string>{"{[8],[" + std::to_string(id) + "],\"a\nb\"}"});
  FormDlg_textBoxSetConstraints(id, kConstraintPassword);
  // Three stars for "a", the line feed and "b": the line break is masked as one character, though
  // the control held it as two before.
  EXPECT_EQ(nuiEditText(tb->hwnd), u"***");
  // Typing goes on at the end of the text: "a\nb" becomes "a\nbc", the two backspaces take it to
  // "a\n", and z makes it "a\nz". The stars in the control must follow each edit, while text()
  // keeps the plain characters.
  SendMessageW(tb->hwnd, WM_CHAR, 'c', 0);
  SendMessageW(tb->hwnd, WM_CHAR, VK_BACK, 0);
  SendMessageW(tb->hwnd, WM_CHAR, VK_BACK, 0);
  SendMessageW(tb->hwnd, WM_CHAR, 'z', 0);
  EXPECT_EQ(tb->text(), u"a\nz");
  EXPECT_EQ(nuiEditText(tb->hwnd), u"***");
  // Replaces from index 1 to as far as the length reaches. The length is cut to the two characters
  // that are there, so "a\nz" becomes "aQ".
  FormDlg_textBoxSetText(id, 1, 0x7FFFFFFF, world.str(u"Q"));
  EXPECT_EQ(tb->text(), u"aQ");
  FormDlg_textBoxSetConstraints(id, 0);
  EXPECT_EQ(nuiEditText(tb->hwnd), u"aQ");
  EXPECT_EQ(FormDlg_textBoxGetCaret(id), 0);
}

TEST_F(ItemsTest, NumericTextFieldRefusesADigitBeforeItsMinus) {
  showForm();
  int32_t id = FormDlg_createPeer(kNuiKindTextField, textField(u"-5", kConstraintNumeric));
  HWND edit = hwndOf(id);
  // With the caret before the minus the digit would give "3-5", which is no number, so the key is
  // refused. At the end, position 2, the same digit is accepted.
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, WM_CHAR, '3', 0);
  EXPECT_EQ(nuiEditText(edit), u"-5");
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, WM_CHAR, '3', 0);
  EXPECT_EQ(nuiEditText(edit), u"-53");
  events();
  // Return hands the text over in a [13] event. The events are drained just before it, so that
  // only this commit is seen.
  SendMessageW(edit, WM_CHAR, VK_RETURN, 0);
  EXPECT_EQ(events(), std::vector<std::string>{"{[13],[" + std::to_string(id) + "],\"-53\"}"});
}

TEST_F(ItemsTest, EditorsAnswerWhatWasTypedWithoutACommit) {
  showForm();
  int32_t field = FormDlg_createPeer(kNuiKindTextField, textField(u"ab", 0));
  HWND edit = hwndOf(field);
  // Puts the caret after "ab", so that the typed letters are appended.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  events();
  SendMessageW(edit, WM_CHAR, 'c', 0);
  SendMessageW(edit, WM_CHAR, 'd', 0);
  std::u16string got;
  ASSERT_TRUE(FormDlg_textFieldGetText(field, &got));
  EXPECT_EQ(got, u"abcd");
  EXPECT_TRUE(events().empty()) << "nothing was handed over, and the read itself posts nothing";
  SendMessageW(edit, WM_CHAR, VK_BACK, 0);
  ASSERT_TRUE(FormDlg_textFieldGetText(field, &got));
  EXPECT_EQ(got, u"abc");
  EXPECT_FALSE(FormDlg_textBoxGetText(field, &got)) << "a TextField's handle is no TextBox";
  // Adding 0x10000 keeps the low 16 bits, so a lookup that compared only those would still find
  // the field.
  EXPECT_FALSE(FormDlg_textFieldGetText(field + 0x10000, &got)) << "a stale handle";
  EXPECT_FALSE(FormDlg_textFieldGetText(0, &got));

  FormDlg_clear();
  EXPECT_FALSE(FormDlg_textFieldGetText(field, &got)) << "the field is gone with its Form";
  Obj* box = world.make();
  Obj* buffer = world.make();
  buffer->ints[NuiField::kTextBufferMaxSize] = 100;
  box->refs[NuiField::kTextBoxBuffer] = buffer;
  world.staticRefs[NuiStatic::kStagedText] = world.str(u"x");
  int32_t id = FormDlg_createTextBox(box);
  FormDlg_show(id, kNuiKindTextBox);
  auto* tb = items().findAs<NativeTextBox>(id, kNuiKindTextBox);
  // The password constraint is set before typing, so the control holds stars when y arrives, and
  // the plain text has to be kept apart from them.
  FormDlg_textBoxSetConstraints(id, kConstraintPassword);
  SendMessageW(tb->hwnd, EM_SETSEL, 1, 1);
  SendMessageW(tb->hwnd, WM_CHAR, 'y', 0);
  ASSERT_TRUE(FormDlg_textBoxGetText(id, &got));
  EXPECT_EQ(got, u"xy") << "a password TextBox answers its plain text, not the stars";
}

TEST_F(ItemsTest, TheDatePickerAnswersTheUsersChoiceWithoutACommit) {
  showForm();
  int32_t id = FormDlg_createPeer(kNuiKindDateField, [&] {
    Obj* d = world.make();
    d->ints[NuiField::kDateFieldInputMode] = kDateModeDate;
    return d;
  }());
  int64_t ms = 0;
  EXPECT_FALSE(FormDlg_dateFieldGetDate(id, &ms)) << "no value yet";
  const int64_t day = 86400000;
  // The value is passed as a high and a low half. Ten days are 864000000 ms, which fits in the low
  // half, so the high one is 0.
  FormDlg_dateFieldSetDate(id, 0, static_cast<int32_t>(10 * day));  // 11 January 1970
  ASSERT_TRUE(FormDlg_dateFieldGetDate(id, &ms));
  EXPECT_EQ(ms, 10 * day);
  SetFocus(hwndOf(id));
  events();
  SendMessageW(hwndOf(id), WM_CHAR, VK_RETURN, 0);  // starts editing
  SendMessageW(hwndOf(id), WM_KEYDOWN, VK_UP, 0);  // the first part of the date: the day
  ASSERT_TRUE(FormDlg_dateFieldGetDate(id, &ms));
  EXPECT_EQ(ms, 11 * day) << "the day the user stepped to";
  SendMessageW(hwndOf(id), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(hwndOf(id), WM_KEYDOWN, VK_DOWN, 0);  // the month: January wraps to December
  ASSERT_TRUE(FormDlg_dateFieldGetDate(id, &ms));
  // The month steps without carrying into the year. 1 December 1970 is day 334 counted from 0, and
  // 11 days more give the 12th.
  EXPECT_EQ(ms, (334 + 11) * day) << "12 December 1970";
  EXPECT_TRUE(events().empty()) << "nothing handed over while editing";
  SendMessageW(hwndOf(id), WM_CHAR, VK_RETURN, 0);  // ends editing and commits
  std::vector<std::string> seen = events();
  ASSERT_EQ(seen.size(), 1u);
  // 345 days are 29808000000 ms, which no longer fits in 32 bits. The event carries the high half
  // 6 and the low half as a signed number, -256771072.
  const int64_t december = 345 * day;
  EXPECT_EQ(seen[0], "{[14],[" + std::to_string(id) + "],[" + std::to_string(static_cast<int32_t>(december >> 32)) + "],[" +
                         std::to_string(static_cast<int32_t>(december)) + "]}");
  EXPECT_FALSE(FormDlg_dateFieldGetDate(id + 0x10000, &ms)) << "a stale handle";
}

TEST_F(ItemsTest, UpAndDownMoveThroughTheFormUnlessADateIsEdited) {
  showForm();
  auto date = [&] {
    Obj* d = world.make();
    d->ints[NuiField::kDateFieldInputMode] = kDateModeDate;
    return FormDlg_createPeer(kNuiKindDateField, d);
  };
  int32_t first = date();
  int32_t second = date();
  SetFocus(hwndOf(first));
  SendMessageW(hwndOf(first), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetFocus(), hwndOf(second)) << "down leaves a date field that is not edited";
  int64_t ms = 0;
  EXPECT_FALSE(FormDlg_dateFieldGetDate(second, &ms)) << "no value yet";
  SendMessageW(hwndOf(second), WM_CHAR, VK_RETURN, 0);
  // Starting to edit is enough to give the field a value; no part has to be changed first.
  ASSERT_TRUE(FormDlg_dateFieldGetDate(second, &ms)) << "editing a field without a value starts from now";
  SYSTEMTIME now{};
  GetSystemTime(&now);
  int64_t today = nuiSystemTimeToMillis(now);
  // The current time is read after the field took its own, so the difference is not negative.
  // Dropping the seconds accounts for up to a minute, and the rest of the limit is for a slow run.
  EXPECT_LT(today - ms, 2 * 60 * 1000) << "within the minute (seconds dropped)";
  EXPECT_GE(today - ms, 0);
  SendMessageW(hwndOf(second), WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetFocus(), hwndOf(second)) << "up steps the value while editing";
  // The second Return ends the editing, and from here the arrow keys belong to the Form again.
  SendMessageW(hwndOf(second), WM_CHAR, VK_RETURN, 0);
  SendMessageW(hwndOf(second), WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetFocus(), hwndOf(first)) << "after Return up moves through the Form again";
}

// --- choice groups ---

TEST_F(ItemsTest, ChoiceGroupsAreTwentyPixelsARow) {
  showForm();
  int32_t popup = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoicePopup, {u"a", u"b", u"c", u"d", u"e"}));
  int32_t exclusive = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoiceExclusive, {u"a", u"b", u"c", u"d", u"e"}));
  RECT c{};
  GetClientRect(hwndOf(popup), &c);
  // A closed popup shows one row whatever its number of elements, so it is 20 high. The exclusive
  // group shows all five, 5 * 20 = 100.
  EXPECT_EQ(c.bottom - c.top, 20);
  GetClientRect(hwndOf(exclusive), &c);
  EXPECT_EQ(c.bottom - c.top, 100);
}

TEST_F(ItemsTest, DownOnTheLastRowOfAGroupMovesToTheNextItem) {
  showForm();
  int32_t group = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoiceMultiple, {u"a", u"b"}));
  int32_t field = FormDlg_createPeer(kNuiKindTextField, textField(u"", 0));
  // The group has the focus without any SetFocus in the test: it was the first item made that can
  // take it.
  ASSERT_EQ(GetFocus(), hwndOf(group));
  SendMessageW(hwndOf(group), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetFocus(), hwndOf(group)) << "row 0 to row 1 stays in the group";
  SendMessageW(hwndOf(group), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetFocus(), hwndOf(field));
}

TEST_F(ItemsTest, PopupDialogChoosesAnElement) {
  showForm();
  int32_t group = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoicePopup, {u"a", u"b", u"c"}));
  events();
  // The Return sent below opens the dialog and does not come back until it is closed, so the keys
  // inside it have to come from a second thread.
  std::thread user([] {
    // The dialog is known from its first message, before its list exists: wait for the list.
    HWND list = nullptr;
    for (int i = 0; i < 20000 && !list; ++i) {
      HWND dialog = nuiForm().popupDialog;
      list = dialog ? GetWindow(dialog, GW_CHILD) : nullptr;
      if (!list) Sleep(1);
    }
    ASSERT_NE(list, nullptr) << "the popup's list never appeared";
    // Posted, so this thread does not wait for the dialog to handle them. Down moves from element
    // 0 to 1 and Return chooses it; messages posted to one window keep their order.
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  });
  SendMessageW(hwndOf(group), WM_CHAR, VK_RETURN, 0);
  user.join();
  EXPECT_EQ(nuiForm().popupDialog, nullptr);
  std::vector<std::string> got = events();
  int chosen = 0;
  // Adds 1 for each matching event, so the check below fails both when the choice was not reported
  // and when it was reported twice.
  for (const std::string& e : got) chosen += e == "{[17],[" + std::to_string(group) + "],[1],[1]}";
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(items().findAs<NativeChoiceGroup>(group, kNuiKindChoiceGroup)->selectedIndex, 1);
}

// While the popup is open its soft keys are its own: an empty bar shows over the screen's,
// the screen's soft key commands do not run, and the group's label is the dialog's title.
TEST_F(ItemsTest, ThePopupHasItsOwnEmptySoftKeysAndTheLabelAsTitle) {
  FormDlg_clear();
  // Gives the screen a soft key command with the id 113, so there is something that could wrongly
  // run while the popup is open.
  FormDlg_addCommand(world.command(u"Exit", 7, 1, 113), 1);
  FormDlg_show(3, kNuiKindForm);
  int32_t group = FormDlg_createPeer(kNuiKindChoiceGroup, withLabel(world.choice(kChoicePopup, {u"a", u"b"}), u"Pop-Up"));
  pump();
  events();
  std::atomic<bool> checked{false};
  std::u16string title;
  // -1 stands for no bar at all, which the check for 0 buttons must not take for an empty one.
  // This and title are plain variables: they are read only after join(), which puts the thread's
  // writes before the reads.
  int buttons = -1;
  std::thread user([&] {
    HWND list = nullptr;
    for (int i = 0; i < 20000 && !list; ++i) {
      HWND dialog = nuiForm().popupDialog;
      list = dialog ? GetWindow(dialog, GW_CHILD) : nullptr;
      if (!list) Sleep(1);
    }
    ASSERT_NE(list, nullptr) << "the popup's list never appeared";
    WCHAR text[64] = {};
    GetWindowTextW(nuiForm().popupDialog, text, 64);
    title = text;
    HWND bar = wce::gui::activeMenuBar();
    buttons = bar ? static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0)) : -1;
    // The left soft key, as a key and as a tap on the bar.
    wce::injectKey(VK_F1, true);
    wce::injectKey(VK_F1, false);
    wce::injectPointer(wce::Pointer::kDown, 60, wce::screenHeight() - 10);
    wce::injectPointer(wce::Pointer::kUp, 60, wce::screenHeight() - 10);
    // Gives the injected key and tap time to be handled while the popup is still open. If Return
    // came at once, they could arrive after it had closed and test the wrong bar.
    Sleep(300);
    checked = true;
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  });
  SendMessageW(hwndOf(group), WM_CHAR, VK_RETURN, 0);
  user.join();
  EXPECT_TRUE(checked);
  EXPECT_EQ(title, u"Pop-Up");
  EXPECT_EQ(buttons, 0) << "the popup's bar is empty";
  // rfind with position 0 looks only at the start of the string. The bracket after the 1 keeps
  // events such as [11] or [17] from matching.
  for (const std::string& e : events()) EXPECT_NE(e.rfind("{[1],", 0), 0u) << "no command of the screen ran: " << e;
  HWND bar = wce::gui::activeMenuBar();
  EXPECT_GT(bar ? SendMessageW(bar, TB_BUTTONCOUNT, 0, 0) : 0, 0) << "closed, the screen's bar is back";
}

// Only the focused item shows the highlight: a closed POPUP group without the focus shows its
// element as a plain row.
TEST_F(ItemsTest, OnlyTheFocusedPopupGroupIsHighlighted) {
  showForm();
  int32_t first = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoicePopup, {u"a", u"b"}));
  int32_t second = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoicePopup, {u"c", u"d"}));
  ASSERT_EQ(GetFocus(), hwndOf(first));
  pump();
  const COLORREF highlight = wce::gui::fromRgb565(wce::gui::toRgb565(GetSysColor(COLOR_HIGHLIGHT)));
  // Looks at a strip inside the item, 2 pixels from the left and 3 from the top and bottom, so
  // that its edges do not count. One highlight pixel is enough.
  auto lit = [&](int32_t g) {
    RECT r = rectOf(g);
    std::string px = nuitest::surfaceRows(form(), RECT{r.left + 2, r.top + 3, r.left + 60, r.bottom - 3}, {{highlight, 'h'}});
    return px.find('h') != std::string::npos;
  };
  EXPECT_TRUE(lit(first)) << "the focused group";
  EXPECT_FALSE(lit(second)) << "the other group";
  SetFocus(hwndOf(second));
  pump();
  EXPECT_FALSE(lit(first));
  EXPECT_TRUE(lit(second));
}

TEST_F(ItemsTest, AClearWhileThePopupIsOpenEndsItSafely) {
  showForm();
  int32_t group = FormDlg_createPeer(kNuiKindChoiceGroup, world.choice(kChoicePopup, {u"a", u"b"}));
  // Both windows are looked up before the thread starts. After the clear the group's handle finds
  // nothing, and hwndOf would use a null item.
  HWND w = hwndOf(group);
  std::atomic<bool> cleared{false};
  HWND formWindow = form();
  std::thread vm([&] {
    for (int i = 0; i < 2000 && !nuiForm().popupDialog; ++i) Sleep(1);
    // Sent from another thread, this is handled on the window's own thread, which is then inside
    // the popup's message loop. The group is thus removed while the handling of its own Return key
    // is still on the stack.
    SendMessageW(formWindow, WM_FORM_CLEAR, 0, 0);  // as the VM thread's next screen does
    cleared = true;
  });
  SendMessageW(w, WM_CHAR, VK_RETURN, 0);
  vm.join();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(items().find(group), nullptr);
  EXPECT_EQ(nuiForm().popupDialog, nullptr);
  pump();
  std::vector<std::string> got = events();
  // [17] is the event that PopupDialogChoosesAnElement gets for a choice. A dialog ended by the
  // clear must not report one.
  for (const std::string& e : got) EXPECT_EQ(e.find("{[17]"), std::string::npos) << "nothing chosen";
}

// --- date field, gauge ---

TEST_F(ItemsTest, DateFieldShowsQuestionMarksUntilADateAndRoundTripsZero) {
  showForm();
  int32_t id = FormDlg_createPeer(kNuiKindDateField, [&] {
    Obj* d = world.make();
    d->ints[NuiField::kDateFieldInputMode] = kDateModeDateTime;
    return d;
  }());
  char16_t text[64] = {};
  SendMessageW(hwndOf(id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"?-?-?");
  events();
  FormDlg_itemFocusChanged(id);
  EXPECT_TRUE(events().empty()) << "no date, nothing to report";
  // Zero is a real date, the start of 1970, and must not be taken for "no value": from here on the
  // field shows it and reports it.
  FormDlg_dateFieldSetDate(id, 0, 0);
  SendMessageW(hwndOf(id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"1-1-1970 0:00:00");
  FormDlg_itemFocusChanged(id);
  EXPECT_EQ(events(), std::vector<std::string>{"{[14],[" + std::to_string(id) + "],[0],[0]}"});
  // Put together, the halves are the largest 64-bit value; the next call passes the halves of the
  // smallest. Both lie outside what a calendar date can hold.
  FormDlg_dateFieldSetDate(id, 0x7FFFFFFF, -1);  // far beyond the calendar: clamped, no crash
  FormDlg_dateFieldSetInputMode(id, kDateModeDate, static_cast<int32_t>(0x80000000u), 0);
}

TEST_F(ItemsTest, GaugeKeysAndTaps) {
  showForm();
  int32_t id = FormDlg_createPeer(kNuiKindGauge, gauge(true, 10, 0));
  HWND w = hwndOf(id);
  events();
  nudges();
  SendMessageW(w, WM_KEYDOWN, VK_LEFT, 1);
  EXPECT_TRUE(events().empty()) << "at 0 left does nothing";
  // The low word of lParam is the repeat count, so this one message stands for three steps. It
  // posts a single event with the final value.
  SendMessageW(w, WM_KEYDOWN, VK_RIGHT, 3);
  EXPECT_EQ(events(), std::vector<std::string>{"{[15],[" + std::to_string(id) + "],[3]}"});
  RECT c{};
  GetClientRect(w, &c);
  // A tap sets the value by its place along the width: the middle of a gauge with max 10 gives 5.
  tap(w, c.right / 2, 5);
  EXPECT_EQ(events(), std::vector<std::string>{"{[15],[" + std::to_string(id) + "],[5]}"});
  FormDlg_gaugeSetMaxValue(id, 0x7FFFFFFF, 0x7FFFFFFF);
  // The position is held to 0xFFFF, however large the values from Java are.
  EXPECT_EQ(SendMessageW(w, PBM_GETPOS, 0, 0), 0xFFFF);
  FormDlg_gaugeSetMaxValue(id, -1, kContinuousRunning);
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 32) << "an indefinite gauge is 32 by 32";
}

TEST_F(ItemsTest, AnIndefiniteGaugeShowsInEveryState) {
  showForm();
  int32_t id = FormDlg_createPeer(kNuiKindGauge, gauge(false, -1, kContinuousIdle));
  HWND w = hwndOf(id);
  SetFocus(nullptr);  // no focus frame: only the gauge's own drawing counts
  // Ink ('#') in the gauge's 32 by 32 pixels after the paint of a state change.
  auto inkInside = [&] {
    // The pump lets the pending paint reach the surface before it is read. Without it the pixels
    // of the state before could be counted.
    pump();
    POINT origin{0, 0};
    MapWindowPoints(w, form(), &origin, 1);
    std::string rows = nuitest::surfaceRows(form(), RECT{origin.x, origin.y, origin.x + 32, origin.y + 32});
    return rows.find('#') != std::string::npos;
  };
  EXPECT_TRUE(inkInside()) << "continuous idle";
  FormDlg_gaugeSetMaxValue(id, -1, kIncrementalIdle);
  EXPECT_TRUE(inkInside()) << "incremental idle";
  FormDlg_gaugeSetMaxValue(id, -1, kIncrementalUpdating);
  // Here each further call with the updating state moves the picture on by one step, so eight
  // calls check eight pictures. The running state below is moved on by the clock instead.
  for (int step = 0; step < 8; ++step) {
    EXPECT_TRUE(inkInside()) << "incremental updating, step " << step;
    FormDlg_gaugeSetMaxValue(id, -1, kIncrementalUpdating);
  }
  FormDlg_gaugeSetMaxValue(id, -1, kContinuousRunning);
  for (int step = 0; step < 8; ++step) {
    EXPECT_TRUE(inkInside()) << "continuous running, step " << step;
    advance(200);
  }
}

// A gauge's new value repaints the gauge alone: the items after it keep their pixels (here
// painted over in red, which only their own repaint would clear). A new size still moves them.
TEST_F(ItemsTest, AGaugeValueRepaintsTheGaugeAloneAndANewSizeMovesWhatFollows) {
  showForm();
  int32_t g = FormDlg_createPeer(kNuiKindGauge, gauge(false, 10, 1));
  int32_t s = FormDlg_createPeer(kNuiKindStringItem, stringItem(u"below"));
  pump();
  HWND below = hwndOf(s);
  RECT c{};
  GetClientRect(below, &c);
  // Draws straight into the window outside of any paint message, so the item knows nothing of it.
  // The red stays until the item itself is painted again, which makes that repaint visible.
  auto paintRed = [&] {
    HDC dc = GetDC(below);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &c, red);
    DeleteObject(red);
    ReleaseDC(below, dc);
  };
  // The origin is worked out at each call because the item moves during the test; its size stays
  // the one read at the start.
  auto belowRows = [&] {
    POINT origin{0, 0};
    MapWindowPoints(below, form(), &origin, 1);
    return nuitest::surfaceRows(form(), RECT{origin.x, origin.y, origin.x + c.right, origin.y + c.bottom},
                                {{RGB(255, 0, 0), 'r'}});
  };
  paintRed();
  const std::string red = belowRows();
  ASSERT_EQ(red.find_first_not_of("r\n"), std::string::npos) << red;
  FormDlg_gaugeSetMaxValue(g, 10, 7);
  FormDlg_gaugeSetMaxValue(g, -1, kIncrementalUpdating);  // 32 by 32 now: the string moves
  RECT moved = rectOf(s);
  EXPECT_EQ(moved.top, rectOf(g).bottom + 5);
  pump();
  EXPECT_NE(belowRows(), red) << "the moved item is painted where it now is";
  paintRed();
  // The gauge is already 32 by 32, so these calls change its picture but not its size, and nothing
  // below it has to be laid out or painted again.
  for (int i = 0; i < 3; ++i) FormDlg_gaugeSetMaxValue(g, -1, kIncrementalUpdating);
  FormDlg_gaugeSetMaxValue(g, -1, kIncrementalIdle);
  pump();
  EXPECT_EQ(belowRows(), red) << "new values of the same size left the item after the gauge alone";
  EXPECT_EQ(rectOf(s).top, moved.top);
}

// The ticker paints each step by moving what it showed and drawing only the strip that came
// in: through whole scroll cycles it shows exactly the text drawn whole at its offset.
TEST_F(ItemsTest, TheTickerStepByStepShowsWhatTheWholeTextDrawnAtItsOffsetShows) {
  showForm();
  // Glyphs that reach past their advance or left of their pen, and a combining mark.
  const std::u16string text = u"fj W\u0301yfj /fj Ticker Tj";
  FormDlg_setTicker(world.str(text));
  pump();
  NativeTicker* ticker = items().findAs<NativeTicker>(nuiForm().ticker, kNuiKindTicker);
  ASSERT_NE(ticker, nullptr);
  RECT c{};
  GetClientRect(ticker->hwnd, &c);
  POINT origin{0, 0};
  MapWindowPoints(ticker->hwnd, form(), &origin, 1);
  void* bits = nullptr;
  // The reference bitmap has the 16-bit format of the form's surface, so pixels can be compared as
  // they are, with no rounding of colours.
  HBITMAP whole = wce::gui::createRgb565Section(c.right, c.bottom, &bits);
  ASSERT_NE(whole, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, whole);
  HFONT font = wce::gui::windowFont(form());
  // The length of a bitmap row in pixels. Rows are padded to 4 bytes: 239 pixels need 478 bytes,
  // padded to 480, which makes 240 pixels.
  const int stride = ((c.right * 16 + 31) / 32) * 4 / 2;
  int wraps = 0;
  for (int step = 0; step < 400 && wraps < 2; ++step) {
    int32_t before = ticker->offset;
    advance(100);
    pump();
    // The offset falls as the text moves left, so it can only grow when the text starts again from
    // the right. That is how a cycle is counted; the 400 steps stop the loop should that never
    // happen.
    if (ticker->offset > before) ++wraps;
    // The reference is cleared and drawn whole at every step, so no error can carry over in it as
    // it could in a ticker that moves its old pixels.
    FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    ExtTextOutW(dc, ticker->offset, 0, ETO_CLIPPED, &c, reinterpret_cast<LPCWSTR>(text.c_str()),
                static_cast<UINT>(text.size()), nullptr);
    SelectObject(dc, oldFont);
    wce::Surface shown = wce::windowSurface(form());
    const auto* want = static_cast<const uint16_t*>(bits);
    for (int y = 0; y < c.bottom; ++y) {
      for (int x = 0; x < c.right; ++x) {
        ASSERT_EQ(shown.pixels[(origin.y + y) * shown.stride + origin.x + x], want[y * stride + x])
            << "offset " << ticker->offset << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wraps, 2) << "two whole cycles";
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first. The
  // font belongs to the window and is not deleted here.
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(whole);
}

TEST_F(ItemsTest, OnlyOneAlertIndicatorAtATime) {
  FormDlg_clear();
  Obj* alert = world.make();
  alert->refs[NuiField::kAlertText] = world.str(u"Wait");
  FormDlg_createAlert(alert);
  FormDlg_show(0, kNuiKindAlert);
  // The alert's own parts are counted first, so the test does not depend on how many there are.
  size_t base = items().shown().size();
  FormDlg_alertSetIndicator(alert, gauge(false, 10, 1));
  // The second indicator takes the place of the first, so the count stays one above the base.
  // Passing null then takes it away.
  FormDlg_alertSetIndicator(alert, gauge(false, 10, 2));
  EXPECT_EQ(items().shown().size(), base + 1);
  FormDlg_alertSetIndicator(alert, nullptr);
  EXPECT_EQ(items().shown().size(), base);
  EXPECT_EQ(FormDlg_alertSetString(alert, world.str(u"Done")), 0);
}

TEST_F(ItemsTest, AlertPartsReadNoItemFieldsOfTheAlert) {
  // On the device an Alert has none of the item fields: their offsets land on its own fields.
  // Here the fake Alert answers them, so any read of them shows.
  FormDlg_clear();
  Obj* alert = world.make();
  alert->refs[NuiField::kAlertText] = world.str(u"Wait");
  alert->refs[NuiField::kItemLabel] = world.str(u"not a label");
  alert->refs[NuiField::kStringItemText] = world.str(u"not the text");
  FormDlg_createAlert(alert);
  FormDlg_show(0, kNuiKindAlert);
  // The loop below would pass without checking anything if the alert had no parts.
  ASSERT_FALSE(items().shown().empty());
  for (int32_t h : items().shown()) {
    NativeItem* item = items().find(h);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->label.empty()) << "an Alert part took a label from the Alert object";
  }
}

// --- custom item ---

class CustomItemTest : public ItemsTest {
 protected:
  // The order of creation is the order on the form, so the custom item has a neighbour on each
  // side to traverse from and to. Its size, 50 by 40, is staged before createPeer reads it. The
  // drained events and nudges leave each test only its own.
  void SetUp() override {
    ItemsTest::SetUp();
    showForm();
    above = FormDlg_createPeer(kNuiKindTextField, textField(u"", 0));
    world.staticInts[NuiStatic::kStagedPrefWidth] = 50;
    world.staticInts[NuiStatic::kStagedPrefHeight] = 40;
    custom = FormDlg_createPeer(kNuiKindCustomItem, world.make());
    below = FormDlg_createPeer(kNuiKindTextField, textField(u"", 0));
    events();
    nudges();
  }
  int32_t above = 0, custom = 0, below = 0;
};

TEST_F(CustomItemTest, TraversalFromAboveIsAbsorbedOnceThenMoves) {
  EXPECT_EQ(FormDlg_customItemContentWidth(custom), 50);
  EXPECT_EQ(FormDlg_customItemContentHeight(custom), 40);
  ASSERT_EQ(GetFocus(), hwndOf(above));
  SendMessageW(hwndOf(above), WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(GetFocus(), hwndOf(custom)) << "down traverses into the item";
  std::vector<std::string> got = events();
  ASSERT_GE(got.size(), 2u);
  std::string c = std::to_string(custom);
  bool painted = false;
  for (const std::string& e : got) painted |= e == "{[32],[" + c + "],[6],[240],[320],[0],[0],[50],[40]}";
  EXPECT_TRUE(painted) << "gaining the focus from the item above asks for a paint going down";
  // The Java side answers each traversal, and this answer belongs to the one that brought the
  // focus in. Acting on it would move the focus straight on, and the user could never stop at the
  // item.
  FormDlg_customItemTraverseResult(custom, 0, 6);
  EXPECT_EQ(GetFocus(), hwndOf(custom)) << "the first answer after gaining the focus is absorbed";
  FormDlg_customItemTraverseResult(custom, 0, 6);
  EXPECT_EQ(GetFocus(), hwndOf(below));
  EXPECT_EQ(events().front(), "{[33],[" + c + "]}");
}

// Traversed into from below the paint asks for up; given the focus without a traversal (its
// Form shown again after an edit, a tap) it is told no direction, so a table keeps its cell.
TEST_F(CustomItemTest, TheDirectionComesOnlyFromATraversal) {
  std::string c = std::to_string(custom);
  // Each call takes all the waiting events, so it can be asked only once after an action. The
  // direction is the third value of the [32] event: 1 is up, 2 left, 6 down and 0 none.
  auto paintedWith = [&](int direction) {
    std::string want = "{[32],[" + c + "],[" + std::to_string(direction) + "],[240],[320],[0],[0],[50],[40]}";
    bool found = false;
    for (const std::string& e : events()) found |= e == want;
    return found;
  };
  SetFocus(hwndOf(below));
  events();
  SendMessageW(hwndOf(below), WM_KEYDOWN, VK_UP, 0);
  ASSERT_EQ(GetFocus(), hwndOf(custom));
  EXPECT_TRUE(paintedWith(1)) << "up from the item below";
  // The focus first goes to the field above and the events are dropped, so that the paint checked
  // next comes only from SetFocus.
  SetFocus(hwndOf(above));
  events();
  SetFocus(hwndOf(custom));
  EXPECT_TRUE(paintedWith(0)) << "the focus given straight from the item above is no traversal";
}

TEST_F(CustomItemTest, KeysPostCodesAndSoftKeysPostNothing) {
  SetFocus(hwndOf(custom));
  events();
  HWND w = hwndOf(custom);
  std::string c = std::to_string(custom);
  SendMessageW(w, WM_KEYDOWN, '5', 0);
  SendMessageW(w, WM_KEYUP, '5', 0);
  SendMessageW(w, WM_KEYDOWN, VK_F1, 0);
  SendMessageW(w, WM_KEYUP, VK_F1, 0);
  // '5' has the code 53. The last value is 0 for the key going down and 2 for it coming up.
  EXPECT_EQ(events(), (std::vector<std::string>{"{[27],[" + c + "],[53],[0]}", "{[27],[" + c + "],[53],[2]}"}));
  SendMessageW(w, WM_KEYDOWN, VK_LEFT, 0);
  // An arrow key asks for a paint with a direction, here 2 for left, and posts no [27] key event.
  EXPECT_EQ(events(), std::vector<std::string>{"{[32],[" + c + "],[2],[240],[320],[0],[0],[50],[40]}"});
}

TEST_F(CustomItemTest, TheBufferIsANativeCopy) {
  Obj* image = world.image(50, 40, 0x001F);
  Obj* g = world.graphics(image);
  FormDlg_customItemSetBuffer(custom, g);
  // 0x001F is pure blue in the 16-bit format and 0xF800 pure red, so a buffer that still shared
  // the image's pixels would show red or read memory that has been given up.
  image->pixels.assign(image->pixels.size(), 0xF800);  // Java paints on; the copy is unchanged
  image->pixels.clear();
  image->pixels.shrink_to_fit();                      // and the Image may go away entirely
  // Makes the item paint again from its buffer now that the image's pixels are gone; otherwise the
  // check could read what was drawn earlier.
  InvalidateRect(hwndOf(custom), nullptr, FALSE);
  pump();
  RECT r = rectOf(custom);
  std::string px = nuitest::surfaceRows(form(), RECT{r.left + 10, r.top + 10, r.left + 12, r.top + 11}, {{RGB(0, 0, 255), 'b'}});
  EXPECT_EQ(px, "bb\n");
}

}  // namespace
