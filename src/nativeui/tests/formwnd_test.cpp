// The form window: its message table, show order and ids, Canvas keys, characters and
// pointer input with the select nudge, the blit clock and copies, full-screen mode, the
// title, and the end of the window.
#include <functional>

#include "formwnd.h"
#include "nativeui_events.h"
#include "nativeui_host.h"
#include "nui_testkit.h"
#include "wce/screen.h"

using nuitest::NuiTest;

namespace {

class FormWndTest : public NuiTest {
 protected:
  // Shows a Canvas of id 4 (no commands).
  void showCanvas() {
    // Clearing first drops the commands of an earlier screen. The events and nudges of the show
    // are drained at the end, so a test that starts here sees only what its own input posts.
    FormDlg_clear();
    FormDlg_show(4, kNuiKindCanvas);
    pump();
    events();
    nudges();
  }
  // SendMessageW returns after the window procedure has run, so the events can be read without
  // pumping. It also bypasses the message loop's filter.
  void send(UINT m, WPARAM w, LPARAM l) { SendMessageW(form(), m, w, l); }
};

TEST_F(FormWndTest, MessagesRunFromShowToSetLabel) {
  static const UINT kTable[] = {WM_FORM_SHOW, WM_FORM_LIST, WM_FORM_ALERT, WM_FORM_TEXTBOX, WM_FORM_ADD_COMMAND,
                                WM_FORM_REMOVE_COMMAND, WM_FORM_CLEAR, WM_FORM_CREATE_PEER, WM_FORM_ITEMS_CHANGED,
                                WM_FORM_FOCUS_ITEM, WM_FORM_ADD_ITEM_COMMAND, WM_FORM_REMOVE_ITEM_COMMAND,
                                WM_FORM_SET_DEFAULT_COMMAND, WM_FORM_SET_TICKER, WM_FORM_STRINGITEM,
                                WM_FORM_IMAGEITEM, WM_FORM_DATEFIELD, WM_FORM_TEXTFIELD, WM_FORM_GAUGE,
                                WM_FORM_CUSTOMITEM, WM_FORM_CHOICEGROUP, WM_FORM_ITEM_FOCUS_CHANGED,
                                WM_FORM_FULLSCREEN, WM_FORM_BLIT, WM_FORM_SPACER, WM_FORM_SET_LABEL};
  ASSERT_EQ(sizeof kTable / sizeof kTable[0], 26u);
  // The ids must be consecutive in exactly this order: WM_FORM_SHOW is 0x8067 and
  // WM_FORM_SET_LABEL, at index 25, is 0x8080. Inserting a message in the middle shifts all that
  // follow it.
  for (size_t i = 0; i < 26; ++i) EXPECT_EQ(kTable[i], 0x8067u + i) << i;
}

TEST_F(FormWndTest, CanvasKeysBecomeKeyEventsWithANudge) {
  showCanvas();
  struct Case {
    WPARAM vk;
    int code;
  } cases[] = {{VK_BACK, -8}, {VK_ESCAPE, -8}, {VK_RETURN, -5}, {VK_LEFT, -3}, {VK_UP, -1}, {VK_RIGHT, -4},
               {VK_DOWN, -2}, {VK_F1, -6}, {VK_F2, -7}, {VK_F3, -10}, {VK_F4, -11}, {VK_F8, 42}, {VK_F9, 35}};
  for (const Case& c : cases) {
    // The last number of the event tells the phases apart: 0 for a press, 1 for a repeat, which
    // Windows marks with bit 30 of lParam, and 2 for a release.
    send(WM_KEYDOWN, c.vk, 0);
    send(WM_KEYDOWN, c.vk, 1 << 30);
    send(WM_KEYUP, c.vk, static_cast<LPARAM>(0xC0000001u));  // as the screen reports a release
    std::vector<std::string> want = {"{[20],[4],[" + std::to_string(c.code) + "],[0]}",
                                     "{[20],[4],[" + std::to_string(c.code) + "],[1]}"};
    // With a repeat count of 1 in the low word, the release of F1 (-6) or F2 (-7) posts nothing,
    // so these two expect two events and two nudges where the other keys expect three.
    if (c.code != -6 && c.code != -7) want.push_back("{[20],[4],[" + std::to_string(c.code) + "],[2]}");
    EXPECT_EQ(events(), want) << c.vk;
    EXPECT_EQ(nudges(), static_cast<int>(want.size())) << c.vk;
  }
  // The soft keys' releases reach Java only as the hot-key path posts them (repeat count 0).
  send(WM_KEYUP, VK_F1, static_cast<LPARAM>(0xC0000000u));
  EXPECT_EQ(events(), std::vector<std::string>{"{[20],[4],[-6],[2]}"});
  send(WM_KEYDOWN, VK_ACTION, 0);
  send(WM_KEYUP, VK_ACTION, 0);
  EXPECT_TRUE(events().empty()) << "the action key makes no Canvas key event";
}

TEST_F(FormWndTest, ACharacterIsPressedAndReleasedWithTheSameCode) {
  showCanvas();
  send(WM_KEYDOWN, 'A', 0);  // no key code: remembered
  send(WM_CHAR, 'a', 0);
  // The key-up carries the virtual key 'A' (65), not the character. The release gets its code 97
  // from the pair remembered at key-down and WM_CHAR.
  send(WM_KEYUP, 'A', 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"{[20],[4],[97],[0]}", "{[20],[4],[97],[2]}"}));
  send(WM_KEYUP, 'B', 0);
  EXPECT_TRUE(events().empty()) << "a key-up with no recorded character posts nothing";
}

TEST_F(FormWndTest, ThePendingCharacterListIsBounded) {
  showCanvas();
  // No key-up is ever sent, so nothing here takes characters off the list by a release; 1000
  // presses over 26 keys must still leave it within kPendingCharsMax.
  for (int i = 0; i < 1000; ++i) {
    send(WM_KEYDOWN, 'A' + (i % 26), 0);
    send(WM_CHAR, 'a' + (i % 26), 0);
  }
  EXPECT_LE(nuiForm().pendingChars.size(), kPendingCharsMax);
}

TEST_F(FormWndTest, PointerMovesCloserThan41MsPostOneDrag) {
  showCanvas();
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 21));
  // This move comes 20 ms after the posted one and is dropped, so 12,22 never appears.
  advance(20);
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 22));
  // Now 41 ms have passed since the last posted move but only 21 since the dropped one. The move
  // is posted, so a dropped move must not restart the interval.
  advance(21);
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(13, 23));
  // The release comes in the same millisecond as the drag before it and is posted all the same;
  // the interval applies to moves only.
  send(WM_LBUTTONUP, 0, MAKELPARAM(14, 24));
  EXPECT_EQ(events(), (std::vector<std::string>{"{[21],[4],[10],[20],[0]}", "{[21],[4],[11],[21],[1]}",
                                                "{[21],[4],[13],[23],[1]}", "{[21],[4],[14],[24],[2]}"}));
  EXPECT_EQ(nudges(), 4);
}

TEST_F(FormWndTest, FormsTakeNoCanvasInput) {
  FormDlg_show(2, kNuiKindForm);
  send(WM_KEYDOWN, VK_LEFT, 0);
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  send(WM_CHAR, 'x', 0);
  // Nothing was drained after the show, so this also requires that showing a Form posts no event
  // by itself.
  EXPECT_TRUE(events().empty());
}

TEST_F(FormWndTest, EventsWithoutATargetAreLost) {
  showCanvas();
  NativeUi_clearEventTarget(nullptr);
  send(WM_KEYDOWN, VK_LEFT, 0);
  // The target returns before the events are read, so a key kept for later delivery would show up
  // here.
  NativeUi_setEventTarget(nullptr, 7);
  EXPECT_TRUE(events().empty()) << "not delayed either";
}

TEST_F(FormWndTest, BlitsAreAtLeast40MsApart) {
  showCanvas();
  nuitest::Obj* image = world.image(10, 10, 0);
  EXPECT_EQ(FormDlg_blit(image, 0, 0, 10, 10), 1);
  advance(39);
  EXPECT_EQ(FormDlg_blit(image, 0, 0, 10, 10), 0);
  ASSERT_EQ(timers().size(), 1u);
  // Each timer pair holds the time it was set and the time it is due: set at 39 ms, due at 40,
  // which leaves 1.
  EXPECT_EQ(timers()[0].second - timers()[0].first, 1) << "the timer is set for 40 ms after the first blit";
  advance(1);
  // Exactly 40 ms is enough; the limit is inclusive.
  EXPECT_EQ(FormDlg_blit(image, 0, 0, 10, 10), 1);
  clockMs() -= 100;  // a clock that went back counts as too soon
  EXPECT_EQ(FormDlg_blit(image, 0, 0, 10, 10), 0);
}

// A copy held back by the 40 ms rule costs nothing but the UI timer: the window copies
// nothing of it, not even when the time is over; the flush the timer's event brings copies
// what the image holds then.
TEST_F(FormWndTest, AHeldBackBlitCopiesNothingAndTheTimersFlushBringsThePicture) {
  showCanvas();
  nuitest::Obj* black = world.image(6, 6, 0x0000);
  nuitest::Obj* red = world.image(6, 6, 0xF800);
  EXPECT_EQ(FormDlg_blit(black, 0, 0, 6, 6), 1);
  advance(10);
  EXPECT_EQ(FormDlg_blit(red, 0, 0, 3, 3), 0) << "held back";
  EXPECT_EQ(FormDlg_blit(red, 3, 3, 3, 3), 0) << "held back with the first";
  // Each of the two refusals sets the timer.
  ASSERT_EQ(timers().size(), 2u);
  EXPECT_EQ(timers()[1].second - timers()[1].first, 30) << "the UI timer is set for 40 ms after the last copy";
  const std::vector<std::pair<COLORREF, char>> colours{{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}};
  // The clock now stands 40 ms after the first copy. The pump gives the window every chance to
  // copy by itself, and the surface must still be black.
  advance(30);
  pump();
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 6, 6}, colours),
            "######\n######\n######\n######\n######\n######\n")
      << "a held-back copy copies nothing by itself";
  EXPECT_EQ(FormDlg_blit(red, 0, 0, 6, 6), 1) << "the flush the timer brings";
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 6, 6}, colours),
            "rrrrrr\nrrrrrr\nrrrrrr\nrrrrrr\nrrrrrr\nrrrrrr\n");

  // Nothing of a held-back copy reaches a screen shown after it.
  advance(40);
  EXPECT_EQ(FormDlg_blit(black, 0, 0, 6, 6), 1);
  advance(10);
  EXPECT_EQ(FormDlg_blit(red, 0, 0, 6, 6), 0);
  FormDlg_clear();
  advance(40);
  pump();
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 6, 6}, colours).find('b'), std::string::npos);
}

TEST_F(FormWndTest, ACopyOfWhatWasDrawnIsTheWholeImageUntilTheWindowShowsItsLastCopy) {
  const std::vector<std::pair<COLORREF, char>> colours{{RGB(255, 0, 0), 'r'}};
  const std::string black = "######\n######\n######\n", red = "rrrrrr\nrrrrrr\nrrrrrr\n";
  // Each case starts with window and image in step, does one thing, and then copies with nothing
  // drawn. Turning the image red in between makes the extent of that copy visible: red means all
  // of it was taken, black means none.
  struct Case {
    const char* what;
    std::function<void()> act;  // after a copy of the black image, before the image turns red
    bool whole;                 // the next copy of nothing drawn must bring the whole image
    LONG shift;                 // rows the image lands lower after act
  };
  nuitest::Obj* image = world.image(6, 3, 0x0000);
  // The closures capture image by reference. The last one replaces it, so the loop goes on with
  // the new object, which the window has not shown yet.
  const std::vector<Case> cases = {
      {"nothing", [] {}, false, 0},
      {"the window painted", [&] {
         InvalidateRect(form(), nullptr, TRUE);
         pump();
       }, true, 0},
      {"the Canvas shown again", [&] { showCanvas(); }, true, 0},
      {"a ticker", [&] { FormDlg_setTicker(world.str(u"news")); }, true, 19},
      {"full screen", [&] { FormDlg_setFullScreen(4, 1); }, true, 0},
      {"another image", [&] { image = world.image(6, 3, 0x0000); }, true, 0},
  };
  for (const Case& c : cases) {
    // Undoes what the previous case left: the ticker would shift the rows, and full-screen mode
    // would make the next switch to it no change.
    showCanvas();
    FormDlg_setTicker(nullptr);
    FormDlg_setFullScreen(4, 0);
    pump();
    image->pixels.assign(image->pixels.size(), 0x0000);
    // Without the reset the 40 ms rule could refuse the copy, since the test clock is not advanced
    // here.
    FormDlg_resetBlitClock();
    // Only one pixel is named as drawn, yet the whole image must arrive, because the window was
    // just shown again.
    FormDlg_blitDrawn(image, 1, 1, 1, 1);
    pump();
    EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 6, 3}, colours), black)
        << c.what << ": the first copy of what was drawn is the whole image";
    c.act();
    pump();
    image->pixels.assign(image->pixels.size(), 0xF800);
    FormDlg_resetBlitClock();
    FormDlg_blitDrawn(image, 0, 0, 0, 0);
    pump();
    const RECT at{0, c.shift, 6, c.shift + 3};
    EXPECT_EQ(nuitest::surfaceRows(form(), at, colours), c.whole ? red : black) << c.what;
    // In step again: what was drawn alone is copied.
    image->pixels.assign(image->pixels.size(), 0x0000);
    FormDlg_resetBlitClock();
    // One pixel at column 2 of row 1 is drawn. After a whole red copy it is the only black one,
    // giving "rr#rrr"; where the window was black already, nothing changes.
    FormDlg_blitDrawn(image, 2, 1, 1, 1);
    pump();
    EXPECT_EQ(nuitest::surfaceRows(form(), at, colours), c.whole ? "rrrrrr\nrr#rrr\nrrrrrr\n" : black)
        << c.what << ": in step again";
  }
}

// A copy of places drawn apart copies those places alone while the window shows the image's
// last copy (the pixels between them are shown already); otherwise it is the whole image.
TEST_F(FormWndTest, ACopyOfPlacesDrawnApartCopiesThemAloneWhileInStep) {
  const std::vector<std::pair<COLORREF, char>> colours{{RGB(255, 0, 0), 'r'}};
  showCanvas();
  pump();
  nuitest::Obj* image = world.image(8, 6, 0x0000);
  FormDlg_resetBlitClock();
  FormDlg_blitDrawn(image, 0, 0, 0, 0);
  pump();
  // Red everywhere shows what each copy takes.
  image->pixels.assign(image->pixels.size(), 0xF800);
  // The corners are inclusive: {1,1,2,1} covers columns 1 to 2 of row 1, and {5,4,6,5} covers
  // columns 5 to 6 of rows 4 and 5. The box below encloses both, so copying it whole would redden
  // the pixels between them too.
  const NuiParts parts{2, {{1, 1, 2, 1}, {5, 4, 6, 5}}};
  const int32_t box[4] = {1, 1, 6, 5};
  FormDlg_resetBlitClock();
  EXPECT_EQ(FormDlg_blitDrawnParts(image, box, &parts), 1);
  pump();
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 8, 6}, colours),
            "########\n"
            "#rr#####\n"
            "########\n"
            "########\n"
            "#####rr#\n"
            "#####rr#\n");
  // The window's last copy came from a different image, so the parts say nothing about the rest of
  // the window and are set aside for a full copy.
  nuitest::Obj* other = world.image(8, 6, 0xF800);
  FormDlg_resetBlitClock();
  FormDlg_blitDrawnParts(other, box, &parts);
  pump();
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 8, 6}, colours),
            "rrrrrrrr\nrrrrrrrr\nrrrrrrrr\nrrrrrrrr\nrrrrrrrr\nrrrrrrrr\n")
      << "another image: all of it";
}

TEST_F(FormWndTest, BlitCopiesTheRectangleClippedAndBelowTheTicker) {
  showCanvas();
  nuitest::Obj* image = world.image(8, 8, 0x0000);  // black
  FormDlg_blit(image, 2, 2, 3, 100);                 // taller than the image: clipped
  pump();
  RECT top{};
  GetWindowRect(form(), &top);
  // Rows 2 to 7 are expected: the height of 100 ends at the image's 8 rows. The ninth row is read
  // to show that nothing lands below.
  std::string rows = nuitest::surfaceRows(form(), RECT{0, 0, 8, 9});
  EXPECT_EQ(rows,
            "........\n"
            "........\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "........\n");
  // With a ticker the image lands 19 rows lower; the ticker's rows are not overwritten.
  FormDlg_setTicker(world.str(u"news"));
  FormDlg_resetBlitClock();
  nuitest::Obj* red = world.image(4, 4, 0xF800);
  FormDlg_blit(red, 0, 0, 4, 4);
  std::string shifted = nuitest::surfaceRows(form(), RECT{0, 18, 4, 24}, {{RGB(255, 0, 0), 'r'}});
  // Every row takes 5 characters with its line break, so this skips row 18, which belongs to the
  // ticker, and compares rows 19 to 22.
  EXPECT_EQ(shifted.substr(5, 20), "rrrr\nrrrr\nrrrr\nrrrr\n");
  EXPECT_EQ(FormDlg_blit(red, -5, -5, 1 << 30, 1 << 30), 0) << "too soon";
  FormDlg_resetBlitClock();
  EXPECT_EQ(FormDlg_blit(red, -5, -5, 0x7FFFFFFF, 0x7FFFFFFF), 1) << "extreme rectangles are clipped";
}

TEST_F(FormWndTest, AFlushAfterASizeChangeFillsTheNewSize) {
  showCanvas();
  const std::vector<std::pair<COLORREF, char>> colours{{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}};
  RECT normal{};
  GetClientRect(form(), &normal);
  ASSERT_LT(normal.bottom, 320) << "the bars take room while not full screen";
  FormDlg_blit(world.image(240, 320, 0x0000), 0, 0, 240, 320);
  // Larger: the copy reaches the rows the smaller window did not have.
  FormDlg_setFullScreen(4, 1);
  RECT full{};
  GetClientRect(form(), &full);
  ASSERT_EQ(full.bottom, 320);
  FormDlg_resetBlitClock();
  EXPECT_EQ(FormDlg_blit(world.image(240, 320, 0xF800), 0, 0, 240, 320), 1);
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{236, 0, 240, 1}, colours), "rrrr\n");
  std::string lowRows;
  // The bars decide the normal height, so the expected text is built from it: it starts at the
  // last row the small window had and runs to row 319.
  for (LONG y = normal.bottom - 1; y < 320; ++y) lowRows += "rr\n";
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, normal.bottom - 1, 2, 320}, colours), lowRows);
  // A copy held back at the large size, and the timer's flush after the window shrank: cut to it.
  FormDlg_resetBlitClock();
  // Leaves the window red, so the blue found after the shrink can only come from the flush and not
  // from the two refused copies.
  EXPECT_EQ(FormDlg_blit(world.image(240, 320, 0xF800), 0, 0, 240, 320), 1);
  advance(10);
  EXPECT_EQ(FormDlg_blit(world.image(240, 320, 0x001F), 0, 300, 240, 20), 0) << "held back";
  EXPECT_EQ(FormDlg_blit(world.image(240, 320, 0x001F), 0, 0, 240, 20), 0) << "held back";
  FormDlg_setFullScreen(4, 0);
  advance(40);
  pump();
  EXPECT_EQ(FormDlg_blit(world.image(240, 320, 0x001F), 0, 0, 240, 320), 1) << "the timer's flush";
  RECT back{};
  GetClientRect(form(), &back);
  EXPECT_EQ(back.bottom, normal.bottom);
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{0, 0, 3, 1}, colours), "bbb\n");
  // The bottom right corner is checked as well, because a copy cut to a wrong width or height
  // would miss it first.
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{237, back.bottom - 1, 240, back.bottom}, colours), "bbb\n")
      << "the held-back copy covers what of it the smaller window shows";
  // Smaller: a new copy is cut to the window.
  FormDlg_resetBlitClock();
  EXPECT_EQ(FormDlg_blit(world.image(240, 320, 0xF800), 0, 0, 240, 320), 1);
  EXPECT_EQ(nuitest::surfaceRows(form(), RECT{238, back.bottom - 1, 240, back.bottom}, colours), "rr\n");
}

TEST_F(FormWndTest, FullScreenPostsSizeAndPaintOnlyOnAChange) {
  showCanvas();
  FormDlg_setFullScreen(4, 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"{[24],[4],[240],[320]}", "{[18],[4]}"}));
  RECT r{};
  GetWindowRect(form(), &r);
  EXPECT_EQ(r.bottom - r.top, 320);
  // Repeating the current state must stay silent: a size event and a paint for no change would
  // make the Canvas draw again for nothing.
  FormDlg_setFullScreen(4, 1);
  EXPECT_TRUE(events().empty()) << "the current state changes nothing";
  FormDlg_setFullScreen(4, 0);
  std::vector<std::string> off = events();
  ASSERT_EQ(off.size(), 2u);
  GetWindowRect(form(), &r);
  // The expected height is taken from the window, as it depends on the room the bars use.
  EXPECT_EQ(off[0], "{[24],[4],[240],[" + std::to_string(r.bottom - r.top) + "]}");
  // This is a real change, from normal to full screen, so the silence comes from the id and not
  // from an unchanged state.
  FormDlg_setFullScreen(0, 1);
  EXPECT_TRUE(events().empty()) << "id 0 posts nothing";
}

TEST_F(FormWndTest, TitleNullShowsJava) {
  FormDlg_setTitle(world.str(u"Hello"));
  WCHAR text[32] = {};
  GetWindowTextW(form(), text, 32);
  EXPECT_EQ(std::u16string(text), u"Hello");
  // A title was set first, so "Java" can't be a leftover of the window's creation.
  FormDlg_setTitle(nullptr);
  GetWindowTextW(form(), text, 32);
  EXPECT_EQ(std::u16string(text), u"Java");
}

TEST_F(FormWndTest, EndingTheWindowTellsTheMainWindow) {
  FormDlg_hide();
  pump();
  EXPECT_EQ(g_formWnd, nullptr);
  bool destroyed = false;
  // The main window may see other messages too, so the loop only asks whether WM_DESTROY is among
  // them.
  for (const nuitest::Seen& s : mainSeen()) destroyed |= s.message == WM_DESTROY;
  EXPECT_TRUE(destroyed);
}

TEST_F(FormWndTest, TheUsersCloseAsksTheMainWindowAndKeepsTheWindow) {
  HWND before = form();
  // Posted rather than sent, so the close travels through the message loop as a user's close does.
  PostMessageW(form(), WM_CLOSE, 0, 0);  // the close button or the input script's close
  pump();
  EXPECT_EQ(form(), before);
  EXPECT_TRUE(IsWindow(before)) << "the window stays for destroyApp and the end screen";
  int closes = 0;
  // Counted, not just looked for, so that a close forwarded twice fails the test.
  for (const nuitest::Seen& s : mainSeen()) closes += s.message == WM_CLOSE;
  EXPECT_EQ(closes, 1) << "the main window decides about the end";
  EXPECT_EQ(FormDlg_show(3, kNuiKindForm), 1) << "the API still reaches the window";
  FormDlg_hide();
  pump();
  EXPECT_EQ(g_formWnd, nullptr) << "the UI's own end destroys it";
}

TEST_F(FormWndTest, CallsAfterTheWindowIsGoneAnswerQuietly) {
  FormDlg_hide();
  pump();
  ASSERT_EQ(g_formWnd, nullptr);
  // The zero answers below hold once the window has gone, and null arguments are answered in the
  // same way.
  ASSERT_TRUE(FormDlg_windowGone());
  EXPECT_EQ(FormDlg_show(3, kNuiKindForm), 0);
  EXPECT_EQ(FormDlg_clear(), 0);
  EXPECT_EQ(FormDlg_createPeer(kNuiKindStringItem, world.str(u"x")), 0);
  EXPECT_EQ(FormDlg_addCommand(nullptr, 1), 0);
  EXPECT_EQ(FormDlg_setFullScreen(3, 1), 0);
  FormDlg_setTitle(world.str(u"gone"));
  FormDlg_resetBlitClock();
  EXPECT_EQ(FormDlg_blit(nullptr, 0, 0, 10, 10), 0) << "no copy goes anywhere";
  // The answer is -1 and not 0 because 0 is a valid caret position.
  EXPECT_EQ(FormDlg_textFieldGetCaret(1), -1) << "no caret";
  ASSERT_NE(FormDlg_createWindow(nullptr), nullptr) << "a new window ends the quiet answers";
  pump();
  EXPECT_FALSE(FormDlg_windowGone());
  EXPECT_EQ(FormDlg_show(3, kNuiKindForm), 1);
}

TEST_F(FormWndTest, InstallHandOverRewritesWsp) {
  // Static because the lambda becomes a plain function pointer and so can't capture a local.
  static std::string got;
  // Starts from the current port and replaces a single function, so the other host calls stay as
  // they were.
  NuiHostPort host = nuiHost();
  host.postInstallRequest = [](const char* url) { got = url; };
  NativeUi_setHostPort(&host);
  const char url[] = "wsp://host/a.jad";
  // The length given is 16, without the closing zero, so the receiver has to end the text by
  // cbData. WM_COPYDATA must be sent and not posted, since the data is valid only during the call.
  COPYDATASTRUCT data{0x8002, static_cast<DWORD>(sizeof url - 1), const_cast<char*>(url)};
  send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(got, "http://host/a.jad");
}

}  // namespace
