// Tests of the common controls on the headless screen: each control driven by messages and
// by injected keys and taps, with the notifications its parent receives checked in order.
#include <gtest/gtest.h>

#include "gui_test_util.h"
#include "wce/commctrl.h"
#include "wce/screen.h"

using guitest::clearSeen;
using guitest::pump;
using guitest::seen;
using guitest::seenOf;

namespace {

// Shared stage for the tests: a 240 by 200 parent window whose received messages are recorded by
// guitest. Controls are made as its children, driven by messages or injected input, and the record
// is then read back through seen, seenOf or codes.
class Controls : public ::testing::Test {
 protected:
  // The reset comes first so that windows left by an earlier test cannot take input or focus. The
  // pump followed by clearSeen drops the messages of the parent's own creation, so a test starts
  // with an empty record.
  void SetUp() override {
    wce::resetWindowsForTest();
    InitCommonControls();
    parent = guitest::makeParent(240, 200);
    pump();
    clearSeen();
  }
  void TearDown() override {
    DestroyWindow(parent);
    pump();
  }
  // For a child window the menu argument carries the control id, which is what the parent later
  // finds in the low word of WM_COMMAND's wParam. The children need no cleanup of their own, as
  // destroying the parent destroys them.
  HWND make(LPCWSTR cls, DWORD style, int x, int y, int w, int h, int id, LPCWSTR text = u"") {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  // Notification codes of WM_COMMAND and WM_NOTIFY seen, in order.
  std::vector<UINT> codes() {
    // Filters the whole record since the last clearSeen and does not empty it, so codes from setup
    // steps such as SetFocus show up unless the test clears them first.
    std::vector<UINT> out;
    for (auto& s : seen()) {
      if (s.message == WM_COMMAND || s.message == WM_NOTIFY) out.push_back(s.code);
    }
    return out;
  }
  // Queues the whole string before pumping once. Control characters work too: tests pass backspace
  // as \b and Return as \r.
  void type(const std::u16string& text) {
    for (char16_t c : text) wce::injectChar(c);
    pump();
  }
  void key(int vk) {
    wce::injectKey(vk, true);
    wce::injectKey(vk, false);
    pump();
  }
  // Takes screen coordinates. The parent stands at the screen's origin, so a position inside the
  // parent can be used as it is, while one inside a child needs the child's offset added.
  void tap(int x, int y) {
    wce::injectPointer(wce::Pointer::kDown, x, y);
    wce::injectPointer(wce::Pointer::kUp, x, y);
    pump();
  }
  std::u16string text(HWND hwnd) {
    // WM_GETTEXTLENGTH leaves out the terminating null, hence the extra element. WM_GETTEXT
    // returns the characters copied without that null, and the resize below cuts the string to
    // them.
    std::u16string s(static_cast<size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, 0);
    int n = static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data())));
    s.resize(static_cast<size_t>(n));
    return s;
  }
  HWND parent = nullptr;
};

TEST_F(Controls, NumberEditWithLimitNotifiesInOrderAndBeeps) {
  HWND edit = make(WC_EDIT, ES_NUMBER | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 100, 20, 7);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  SetFocus(edit);
  pump();
  // The beep counter keeps running across tests, so only the difference from this reading means
  // anything.
  int beeps = wce::gui::beepCount();
  type(u"1a23 4");
  EXPECT_EQ(text(edit), u"123");
  // EN_SETFOCUS leads because the record is not cleared after SetFocus. The digits 1, 2 and 3 each
  // give EN_UPDATE then EN_CHANGE. The letter and the space are refused with a beep but no
  // notification, while the 4 is a valid digit that meets the full limit of 3 and so gives
  // EN_MAXTEXT.
  EXPECT_EQ(codes(), (std::vector<UINT>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  EXPECT_EQ(wce::gui::beepCount() - beeps, 3);  // 'a', ' ' and the fourth digit
  for (auto& s : seenOf(WM_COMMAND)) {
    EXPECT_EQ(LOWORD(s.wParam), 7);
    EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), edit);
  }
}

TEST_F(Controls, LineBreaksCountOnceInPositionsAndLimit) {
  HWND edit = make(WC_EDIT, ES_MULTILINE | ES_WANTRETURN, 10, 10, 150, 80, 8);
  // The edit counts a line break as one position whichever way it was written, but gives it back
  // as two characters. So "ab\ncd" has 2 + 1 + 2 = 5 positions and reads back as 6 characters, and
  // two bare breaks are 2 positions and 4 characters.
  struct Case {
    const char16_t* set;
    int length;  // positions
    const char16_t* get;
  } cases[] = {{u"ab\r\ncd", 5, u"ab\r\ncd"}, {u"ab\ncd", 5, u"ab\r\ncd"}, {u"ab\rcd", 5, u"ab\r\ncd"},
               {u"\r\n\r\n", 2, u"\r\n\r\n"}, {u"", 0, u""}};
  for (const Case& k : cases) {
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(k.set));
    // Selecting from 0 to -1 takes in the whole text, so the end of the selection read back is the
    // text's length in positions.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // Starting at 99 shows that EM_GETSEL really writes both values, which matters for the empty
    // text where both must become 0.
    DWORD a = 99, b = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(static_cast<int>(b), k.length);
    EXPECT_EQ(text(edit), k.get);
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(std::u16string(k.get).size()));
  }
  // The limit counts the break once: "ab", break, "cd" is 5 and fills a limit of 6 with one more.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab\r\ncd"));
  SendMessageW(edit, EM_LIMITTEXT, 6, 0);
  // Position 5 is the end of the text. The x brings it to 6 and fills the limit, so the y is
  // refused.
  SendMessageW(edit, EM_SETSEL, 5, 5);
  SetFocus(edit);
  type(u"xy");
  EXPECT_EQ(text(edit), u"ab\r\ncdx");
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 3, 0), 1);
  // Return inserts one break character.
  SendMessageW(edit, EM_LIMITTEXT, 100, 0);
  // Position 2 lies after the b and before the existing break. The new break goes in there and
  // moves the caret by one position to 3, leaving an empty line between "ab" and "cdx".
  SendMessageW(edit, EM_SETSEL, 2, 2);
  type(u"\r");
  DWORD a = 0, b = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(text(edit), u"ab\r\n\r\ncdx");
}

TEST_F(Controls, EditingKeysSelectionReplaceReadOnlyAndPassword) {
  HWND edit = make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 120, 20, 9, u"hello");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 5, 5);
  // From position 5 the two steps left put the caret at 3, between the two l's. Backspace then
  // takes the character at 2 and leaves the caret there, so Delete takes the other l.
  key(VK_LEFT);
  key(VK_LEFT);
  type(u"\b");  // removes the first 'l'
  EXPECT_EQ(text(edit), u"helo");
  key(VK_DELETE);  // removes the second 'l'
  EXPECT_EQ(text(edit), u"heo");
  // Selects "eo" of "heo". The replacement takes its place and the caret ends behind it with
  // nothing selected, at 1 + 4 = 5.
  SendMessageW(edit, EM_SETSEL, 1, 3);
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"ELLO"));
  EXPECT_EQ(text(edit), u"hELLO");
  DWORD a = 0, b = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 5u);
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  // Cleared after the style change, so that an empty list of codes proves that the refused key
  // sent the parent no EN_UPDATE or EN_CHANGE.
  clearSeen();
  type(u"z");
  EXPECT_EQ(text(edit), u"hELLO");
  EXPECT_TRUE(codes().empty());
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  // Setting a password character also turns on ES_PASSWORD, although the edit was created without
  // that style, as the last check shows.
  SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
  EXPECT_EQ(text(edit), u"hELLO");  // the text itself, not the stars
  EXPECT_NE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_PASSWORD, 0);
}

TEST_F(Controls, AReadOnlyEditRefusesTypingButNotTheProgramsReplacement) {
  HWND edit = make(WC_EDIT, WS_BORDER | ES_MULTILINE, 10, 10, 120, 60, 9, u"");
  SetFocus(edit);
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  // Read-only binds the user's keys, not the program: EM_REPLACESEL still changes the text, while
  // the typed z after it has no effect.
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"Buy milk"));
  EXPECT_EQ(text(edit), u"Buy milk");
  type(u"z");
  EXPECT_EQ(text(edit), u"Buy milk") << "typing stays refused";
}

TEST_F(Controls, MultiLineEditScrollsToTheCaret) {
  HWND edit = make(WC_EDIT, ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, 150, 50, 10);
  std::u16string lines;
  for (int i = 0; i < 10; ++i) lines += u"line\r\n";
  lines += u"end";
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lines.c_str()));
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 11);
  // Selecting everything puts the caret at the end of the text. A start of -1 then drops the
  // selection and leaves the caret there, ready for EM_SCROLLCARET.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_SETSEL, -1, 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  int first = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(first, 5);
  EXPECT_LE(first, 10);
  SetFocus(edit);
  for (int i = 0; i < 10; ++i) key(VK_UP);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // Long lines wrap at the width.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"word word word word word word word word word"));
  // The text holds no break and the edit has no ES_AUTOHSCROLL, so a count above 1 can come only
  // from wrapping.
  EXPECT_GT(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(Controls, ListViewKeysTapsDrawingAndScrolling) {
  // Created directly because make passes no extended style. The list view style given here as a
  // window extended style must be readable through LVM_GETEXTENDEDLISTVIEWSTYLE.
  HWND list = CreateWindowExW(LVS_EX_FULLROWSELECT, WC_LISTVIEW, u"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LVS_REPORT | LVS_SINGLESEL |
                                  LVS_OWNERDRAWFIXED | LVS_OWNERDATA | LVS_NOCOLUMNHEADER,
                              0, 100, 200, 60, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(11)), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), static_cast<LRESULT>(LVS_EX_FULLROWSELECT));
  SendMessageW(list, LVM_SETITEMCOUNT, 6, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 3);  // rows of 20 from WM_MEASUREITEM
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  // The scroll range runs over row indices, so six items give a maximum of 5. With a page of 3 the
  // highest top row is 5 - 3 + 1 = 3.
  EXPECT_EQ(si.nMax, 5);
  EXPECT_EQ(si.nPage, 3u);
  LVITEMW item{};
  item.stateMask = item.state = LVIS_FOCUSED | LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  SetFocus(list);
  pump();
  clearSeen();
  key(VK_DOWN);
  auto notes = seenOf(WM_NOTIFY);
  // The key is reported before it acts. The two changes after it are row 0 losing focus and
  // selection and row 1 gaining them, which the next checks confirm.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].code, LVN_KEYDOWN);
  EXPECT_EQ(notes[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(notes[2].code, LVN_ITEMCHANGED);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
  // The rows drawn after the change: each visible row once, the focused one with ODS_FOCUS.
  clearSeen();
  InvalidateRect(list, nullptr, TRUE);
  pump();
  std::vector<UINT> drawn;
  for (auto& s : seenOf(WM_DRAWITEM)) drawn.push_back(static_cast<UINT>(s.wParam));
  EXPECT_EQ(drawn.size(), 4u);  // three whole rows and the partly visible fourth
  // Down past the page scrolls.
  key(VK_DOWN);
  key(VK_DOWN);
  key(VK_DOWN);
  // Three more steps move the focus from row 1 to row 4. The view scrolls just far enough to show
  // that row at the bottom of a page of three, so the top row is 4 - 3 + 1 = 2.
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 2);
  // A tap on the first visible row (row 2): item changes on the press, NM_CLICK on release.
  clearSeen();
  // The list begins at y 100, so this is 5 pixels into its first visible row. The focus moves from
  // row 4 to row 2, which accounts for two item changes.
  tap(20, 100 + 5);
  std::vector<UINT> tapCodes;
  for (auto& s : seenOf(WM_NOTIFY)) tapCodes.push_back(s.code);
  EXPECT_EQ(tapCodes, (std::vector<UINT>{LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK}));
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
  // The hit point is in the list's client coordinates: 45 / 20 gives the third visible row, and
  // with row 2 at the top that is item 4.
  LVHITTESTINFO hit{{10, 45}, 0, 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 4);
  // Shrinking the list to two items, fewer than a page, must also pull the top row back from 2 to
  // 0; otherwise the view would start past the end.
  SendMessageW(list, LVM_SETITEMCOUNT, 2, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 0);  // no bar when everything fits
}

TEST_F(Controls, ProgressBarRangeStepAndPicture) {
  HWND bar = make(PROGRESS_CLASS, 0, 0, 0, 22, 6, 12);
  // The message returns the previous range packed in one value, which here shows the default of 0
  // to 100. PBM_SETPOS below likewise returns the old position.
  EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 10)), MAKELPARAM(0, 100));
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 5, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 5);
  SendMessageW(bar, PBM_SETSTEP, 4, 0);
  SendMessageW(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 9);
  // 9 + 4 = 13 lies past the end. The range 0 to 10 has eleven positions, so the step wraps round
  // to 13 - 11 = 2. PBM_SETPOS behaves differently: 50 is held at the end, 10.
  SendMessageW(bar, PBM_STEPIT, 0, 0);  // past the end: starts again
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 2);
  SendMessageW(bar, PBM_SETPOS, 50, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
  // The 32-bit form takes the two limits as separate arguments, so a maximum of 100000, too large
  // for a 16-bit half, survives. PBM_GETRANGE with FALSE returns that upper limit.
  SendMessageW(bar, PBM_SETRANGE32, 0, 100000);
  SendMessageW(bar, PBM_SETPOS, 50000, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100000);
  pump();
  // The one-pixel frame leaves 20 of the 22 columns for the bar, and half of the range fills 10 of
  // them. The pump before this lets the bar paint first.
  std::string pic = guitest::surfacePicture(parent, RECT{0, 0, 22, 6}, {{GetSysColor(COLOR_HIGHLIGHT), 'h'}, {GetSysColor(COLOR_BTNFACE), '-'}});
  EXPECT_EQ(pic,
            "######################\n"
            "#hhhhhhhhhh----------#\n"
            "#hhhhhhhhhh----------#\n"
            "#hhhhhhhhhh----------#\n"
            "#hhhhhhhhhh----------#\n"
            "######################\n");
}

TEST_F(Controls, DateTimePickerFormatsValidatesAndNotifies) {
  HWND picker = make(DATETIMEPICK_CLASS, WS_TABSTOP | DTS_APPCANPARSE, 10, 10, 150, 22, 13);
  SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"d'-'M'-'yyyy"));
  // The fields run year, month, day of week, day. The weekday is passed as 0, and the control must
  // work it out from the date: it reads back as 4.
  SYSTEMTIME t{2024, 2, 0, 29, 13, 5, 9, 0};
  EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
  EXPECT_EQ(text(picker), u"29-2-2024");
  // 2023 is not a leap year, so 29 February is refused, and the picker must keep the date set
  // before it.
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
  SYSTEMTIME got{};
  EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_VALID);
  EXPECT_EQ(got.wDay, 29);
  EXPECT_EQ(got.wDayOfWeek, 4);  // a Thursday
  SetFocus(picker);
  clearSeen();
  // The first field, the day, is selected when the picker gets the focus. Moving to another field
  // sends nothing, so the single notification belongs to the change of month.
  key(VK_RIGHT);  // the month
  key(VK_UP);
  auto notes = seenOf(WM_NOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, DTN_DATETIMECHANGE);
  EXPECT_EQ(text(picker), u"29-3-2024");
  key(VK_LEFT);
  key(VK_DOWN);  // day 28
  EXPECT_EQ(text(picker), u"28-3-2024");
  // A tap on the year selects it.
  SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"yyyy'/'MM"));
  // With the new format the year stands at the left, so 8 pixels in and half way down the 22-pixel
  // height hits it. Up then raises 2024 to 2025 and leaves the month at 03.
  tap(10 + 8, 10 + 11);
  key(VK_UP);
  EXPECT_EQ(text(picker), u"2025/03");
  // The formatter is called directly, without a control. A single H or d is not padded while mm
  // and ss are, hh with tt turns hour 15 into 03 PM, characters that are not format letters pass
  // through, and a doubled quote inside quoted text gives one quote.
  struct Case {
    const char16_t* format;
    SYSTEMTIME time;
    const char16_t* want;
  } cases[] = {{u"H':'mm':'ss", {2000, 1, 0, 1, 7, 5, 9, 0}, u"7:05:09"},
               {u"d'-'M'-'yyyy' 'H':'mm':'ss", {1970, 1, 0, 1, 0, 0, 0, 0}, u"1-1-1970 0:00:00"},
               {u"?'-'?'-'?", {1970, 1, 0, 1, 0, 0, 0, 0}, u"?-?-?"},
               {u"dd MMM yy hh tt", {2009, 12, 0, 5, 15, 0, 0, 0}, u"05 Dec 09 03 PM"},
               {u"'it''s' d", {2009, 12, 0, 5, 15, 0, 0, 0}, u"it's 5"}};
  for (const Case& k : cases) EXPECT_EQ(wce::gui::formatDateTime(k.format, k.time), k.want);
}

TEST_F(Controls, StaticDrawsTextAndNotifiesClicks) {
  // SS_NOTIFY is what makes a static control report taps to its parent as STN_CLICKED.
  HWND label = make(WC_STATIC, SS_NOTIFY | SS_CENTER, 0, 0, 100, 30, 14, u"Hello");
  pump();
  std::string pic = guitest::surfacePicture(parent, RECT{0, 0, 100, 30});
  EXPECT_NE(pic.find('#'), std::string::npos);
  EXPECT_EQ(pic.substr(0, 20).find('#'), std::string::npos);  // centred: nothing at the left
  clearSeen();
  tap(50, 10);
  EXPECT_EQ(codes(), (std::vector<UINT>{STN_CLICKED}));
  (void)label;
}

TEST_F(Controls, TabOrderWrapsAndFocusMessagesCarryTheOtherWindow) {
  HWND a = make(guitest::parentClass(), WS_TABSTOP, 0, 0, 10, 10, 1);
  HWND b = make(guitest::parentClass(), 0, 0, 20, 10, 10, 2);  // not a tab stop
  HWND c = make(guitest::parentClass(), WS_TABSTOP, 0, 40, 10, 10, 3);
  HWND d = make(guitest::parentClass(), WS_TABSTOP, 0, 60, 10, 10, 4);
  EnableWindow(d, FALSE);
  EXPECT_EQ(GetNextDlgTabItem(parent, a, FALSE), c);
  EXPECT_EQ(GetNextDlgTabItem(parent, c, FALSE), a);  // wraps, skipping the disabled one
  // Going backwards from the first window wraps to the end, where d is disabled and is passed
  // over, so c is the answer again. A null start in the next check gives the first tab stop.
  EXPECT_EQ(GetNextDlgTabItem(parent, a, TRUE), c);
  EXPECT_EQ(GetNextDlgTabItem(parent, nullptr, FALSE), a);
  EXPECT_EQ(GetDlgItem(parent, 2), b);
  EXPECT_EQ(GetDlgCtrlID(c), 3);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  SetFocus(a);
  clearSeen();
  SetFocus(c);
  // These children use the parent's class, so their own messages land in the same record. SetFocus
  // sends both messages before it returns, so no pump is needed: the loser is told who gains the
  // focus, then the gainer is told who lost it.
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(seen()[0].hwnd, a);
  EXPECT_EQ(reinterpret_cast<HWND>(seen()[0].wParam), c);
  EXPECT_EQ(seen()[1].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(seen()[1].hwnd, c);
  EXPECT_EQ(reinterpret_cast<HWND>(seen()[1].wParam), a);
}

TEST_F(Controls, ScrollWindowMovesChildrenAndScrollBarTakesRoom) {
  HWND child = make(guitest::parentClass(), 0, 10, 50, 20, 20, 1);
  // SW_SCROLLCHILDREN moves the child windows along with the contents, taking the child from y 50
  // to 20. Its window rectangle and its client origin must agree on that.
  ScrollWindowEx(parent, 0, -30, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
  RECT r{};
  GetWindowRect(child, &r);
  EXPECT_EQ(r.top, 20);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.y, 20);
  SetWindowLongPtrW(parent, GWL_STYLE, GetWindowLongPtrW(parent, GWL_STYLE) | WS_VSCROLL);
  // The position of 500 is out of range on purpose. With a maximum of 400 and a page of 200 the
  // last position where a page still fits is 400 - 200 + 1 = 201.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 400, 200, 500, 0};
  EXPECT_EQ(SetScrollInfo(parent, SB_VERT, &si, TRUE), 201);  // kept where a page fits
  RECT client = wce::gui::clientArea(parent);
  EXPECT_EQ(client.right, 240 - wce::gui::systemMetric(SM_CXVSCROLL));
  SetScrollPos(parent, SB_VERT, 0, FALSE);  // the thumb at the top, rows 0 to 98
  clearSeen();
  tap(235, 190);  // on the bar below the thumb
  auto scrolls = seenOf(WM_VSCROLL);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_PAGEDOWN);
  // The page-down notification does not move the thumb by itself, so the test places it. The
  // record is not cleared in between, which is why the second tap makes two WM_VSCROLL messages.
  SetScrollPos(parent, SB_VERT, 201, FALSE);  // the thumb at the bottom, rows 101 to 199
  tap(235, 10);
  ASSERT_EQ(seenOf(WM_VSCROLL).size(), 2u);
  EXPECT_EQ(LOWORD(seenOf(WM_VSCROLL)[1].wParam), SB_PAGEUP);
}

TEST_F(Controls, DraggingTheThumbTracksAndDropsThePosition) {
  SetWindowLongW(parent, GWL_STYLE, GetWindowLongW(parent, GWL_STYLE) | WS_VSCROLL);
  // Positions 0 to 300 with a page of 100 on a bar 200 high: the thumb is 50 high and
  // travels 150 pixels for 300 positions, two positions a pixel.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 399, 100, 0, 0};
  SetScrollInfo(parent, SB_VERT, &si, FALSE);
  clearSeen();
  auto pointer = [&](wce::Pointer what, int y) {
    wce::injectPointer(what, 233, y);
    pump();
  };
  // Reads the tracked position beside the window's own, since a drag changes the first and leaves
  // the second to the window.
  auto track = [&]() {
    SCROLLINFO t{sizeof(t), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(parent, SB_VERT, &t);
    return std::make_pair(t.nTrackPos, t.nPos);
  };
  pointer(wce::Pointer::kDown, 20);  // 20 pixels into the thumb
  EXPECT_TRUE(seenOf(WM_VSCROLL).empty()) << "a press on the thumb pages nothing";
  // Each row: where the pointer moves, the position tracked (and reported when it changed).
  struct Move {
    // The press was 20 pixels into the thumb, so the position is (y - 20) * 2 held within 0 to
    // 300: 95 gives 150, 169 gives 298, 10 falls below the start and gives 0, and 500 is held at
    // 300. A move that leaves the position as it was reports nothing.
    int y, pos;
    bool reported;
  } moves[] = {{30, 20, true}, {30, 20, false}, {10, 0, true}, {0, 0, false}, {95, 150, true}, {500, 300, true}, {169, 298, true}};
  size_t reports = 0;
  for (const Move& m : moves) {
    pointer(wce::Pointer::kMove, m.y);
    auto scrolls = seenOf(WM_VSCROLL);
    if (m.reported) {
      ASSERT_EQ(scrolls.size(), ++reports) << "move to " << m.y;
      EXPECT_EQ(LOWORD(scrolls.back().wParam), SB_THUMBTRACK);
      EXPECT_EQ(static_cast<int16_t>(HIWORD(scrolls.back().wParam)), m.pos);
    } else {
      EXPECT_EQ(scrolls.size(), reports) << "move to " << m.y;
    }
    EXPECT_EQ(track(), std::make_pair(m.pos, 0)) << "the position itself stays with the window";
  }
  // The release works out its own position, (120 - 20) * 2 = 200, though no move went there first.
  // It adds exactly two messages, the final position and the end of scrolling, with no further
  // SB_THUMBTRACK.
  pointer(wce::Pointer::kUp, 120);
  auto scrolls = seenOf(WM_VSCROLL);
  ASSERT_EQ(scrolls.size(), reports + 2);
  EXPECT_EQ(LOWORD(scrolls[reports].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(scrolls[reports].wParam), 200);
  EXPECT_EQ(LOWORD(scrolls[reports + 1].wParam), SB_ENDSCROLL);
  // The window moves its position; the thumb is then dragged from where it stands.
  SetScrollPos(parent, SB_VERT, 200, FALSE);
  // With no drag under way the tracked position is simply the window's position.
  EXPECT_EQ(track(), std::make_pair(200, 200));
  clearSeen();
  pointer(wce::Pointer::kMove, 50);
  EXPECT_TRUE(seenOf(WM_VSCROLL).empty()) << "no drag after the drop";
  // The press is one pixel into the thumb, and moving one pixel down gives 200 + 2 = 202. The
  // thumb does not jump to the pointer. The three messages are the track, the drop and the end of
  // scrolling.
  pointer(wce::Pointer::kDown, 101);  // the thumb stands at rows 100 to 149
  pointer(wce::Pointer::kMove, 102);
  pointer(wce::Pointer::kUp, 102);
  scrolls = seenOf(WM_VSCROLL);
  ASSERT_EQ(scrolls.size(), 3u);
  EXPECT_EQ(HIWORD(scrolls[0].wParam), 202);
  EXPECT_EQ(HIWORD(scrolls[1].wParam), 202);
}

TEST_F(Controls, TheWindowCoreAnswersWhatTheTreeKeeps) {
  HWND child = make(guitest::parentClass(), 0, 0, 0, 20, 20, 7);
  // Window longs through the core's own calls.
  EXPECT_EQ(GetWindowLongW(child, GWL_ID), 7);
  EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & WS_CHILD, static_cast<LONG_PTR>(WS_CHILD));
  EXPECT_EQ(GetWindowLongW(child, GWL_WNDPROC), GetWindowLongPtrW(child, GWL_WNDPROC));
  EXPECT_NE(GetWindowLongW(child, GWL_WNDPROC), 0);
  // Setting a window long returns the previous value, here the extended style of 0 from creation.
  // The plain and Ptr calls share one store, so either can read what the other wrote.
  EXPECT_EQ(SetWindowLongW(child, GWL_EXSTYLE, WS_EX_CLIENTEDGE), 0);
  EXPECT_EQ(GetWindowLongPtrW(child, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
  // Index 4 is not one of the negative GWL_ values but a slot of the window's own extra storage,
  // which starts at 0.
  EXPECT_EQ(SetWindowLongW(child, 4, 99), 0);
  EXPECT_EQ(SetWindowLongPtrW(child, 4, 100), 99);
  EXPECT_EQ(GetWindowLongW(child, 4), 100);
  EXPECT_EQ(SetWindowLongW(child, GWL_ID, 8), 7);
  EXPECT_EQ(GetDlgCtrlID(child), 8);
  EXPECT_EQ(GetWindowLongW(child, -99), 0) << "an unknown index";
  // A null procedure is refused and the old one stays in place, because a window without a
  // procedure could not handle any message.
  EXPECT_EQ(SetWindowLongW(child, GWL_WNDPROC, 0), 0) << "no null procedure";
  EXPECT_NE(GetWindowLongW(child, GWL_WNDPROC), 0);
  EXPECT_EQ(GetWindowLongW(nullptr, GWL_ID), 0);
  // The client rectangle loses the vertical bar only while it is shown.
  struct Case {
    // The bar takes room only when the style is set and the range exceeds the page. With
    // WS_VSCROLL but a range of 0 against a page of 100 there is nothing to scroll, so the client
    // width stays at 240.
    bool style;
    int maxPos;
    LONG right;
  } cases[] = {{false, 400, 240}, {true, 0, 240}, {true, 400, 240 - GetSystemMetrics(SM_CXVSCROLL)}};
  for (const Case& c : cases) {
    LONG_PTR style = GetWindowLongW(parent, GWL_STYLE);
    // Changes just the one style bit, so the parent's other styles survive from case to case.
    SetWindowLongW(parent, GWL_STYLE, c.style ? style | WS_VSCROLL : style & ~static_cast<LONG_PTR>(WS_VSCROLL));
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, c.maxPos, 100, 0, 0};
    SetScrollInfo(parent, SB_VERT, &si, FALSE);
    RECT r{};
    ASSERT_TRUE(GetClientRect(parent, &r));
    EXPECT_EQ(r.right, c.right) << "style " << c.style << " range " << c.maxPos;
    EXPECT_EQ(r.right, wce::gui::clientArea(parent).right);
    EXPECT_EQ(r.bottom, 200);
  }
  // The metrics the layer draws with come from the core's table.
  EXPECT_EQ(wce::gui::systemMetric(SM_CYCAPTION), GetSystemMetrics(SM_CYCAPTION));
}

// Collects enumerated windows.
BOOL collectChild(HWND hwnd, LPARAM lParam) {
  // The caller passes its vector as lParam. Windows are appended, so the vector must be cleared
  // before a second enumeration; returning TRUE keeps the enumeration going.
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

// A procedure outside the GUI layer: the tree does not meet its windows at creation.
LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Controls, EnumerationSeesEveryChildInZOrder) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = u"Plain";
  RegisterClassW(&wc);
  HWND a = make(guitest::parentClass(), 0, 0, 0, 10, 10, 1);
  // Created between a and b, yet expected after both, because its procedure never tells the GUI
  // layer that it exists; the tree adds it at the end during the first enumeration.
  HWND plain = CreateWindowW(u"Plain", u"", WS_CHILD | WS_VISIBLE, 0, 20, 10, 10, parent, nullptr, nullptr, nullptr);
  HWND b = make(guitest::parentClass(), 0, 0, 40, 10, 10, 2);
  std::vector<HWND> got;
  EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got, (std::vector<HWND>{a, b, plain})) << "the plain window joins the tree when first met";
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), plain);
  // With the move and size flags set the zeros are ignored, and only the order changes: the window
  // goes in front of a and b.
  SetWindowPos(plain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  got.clear();
  EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got, (std::vector<HWND>{plain, a, b}));
}

TEST_F(Controls, HotKeysReachTheirWindowInAPlainMessageLoop) {
  HWND edit = make(WC_EDIT, 0, 0, 0, 100, 20, 3);
  ASSERT_TRUE(RegisterHotKey(parent, 5, MOD_CONTROL, VK_F8));
  HWND other = guitest::makeParent(10, 10);
  // Refused although the modifiers differ, so a virtual key belongs to one registration at a time
  // whatever its modifiers are.
  EXPECT_FALSE(RegisterHotKey(other, 6, 0, VK_F8)) << "another window holds the key";
  SetForegroundWindow(parent);
  SetFocus(edit);
  pump();
  clearSeen();
  // The injected character must be swallowed together with the key: neither F8 nor the x may reach
  // the edit, while the A after it arrives both as a key and as a character.
  wce::injectKey(VK_F8, true, u'x');
  wce::injectKey(VK_F8, false);
  wce::injectKey('A', true, u'a');
  wce::injectKey('A', false);
  // Only GetMessage-style taking and dispatching: no filter of the GUI layer.
  MSG m;
  std::vector<UINT> keysAtEdit;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.hwnd == edit && (m.message == WM_KEYDOWN || m.message == WM_CHAR)) keysAtEdit.push_back(static_cast<UINT>(m.wParam));
    DispatchMessageW(&m);
  }
  auto hot = seenOf(WM_HOTKEY);
  ASSERT_EQ(hot.size(), 2u);
  EXPECT_EQ(hot[0].hwnd, parent);
  EXPECT_EQ(hot[0].wParam, 5u);
  EXPECT_EQ(hot[0].lParam, MAKELPARAM(MOD_CONTROL, VK_F8));
  // The press and the release each give a WM_HOTKEY, the release marked with MOD_KEYUP. The
  // modifiers are those of the registration, as no Control key was injected.
  EXPECT_EQ(hot[1].lParam, MAKELPARAM(MOD_CONTROL | MOD_KEYUP, VK_F8));
  EXPECT_EQ(keysAtEdit, (std::vector<UINT>{'A', u'a'})) << "the hot key makes no key messages";
  EXPECT_EQ(text(edit), u"a");
  // A key message posted by a program still goes through the loop filter.
  clearSeen();
  // A posted message does not pass through key injection, where the keys above were caught, so
  // here the loop run by pump has to turn it into a hot key. Only a press is posted, hence a
  // single WM_HOTKEY.
  PostMessageW(edit, WM_KEYDOWN, VK_F8, 1);
  pump();
  EXPECT_EQ(seenOf(WM_HOTKEY).size(), 1u);
  // Unregistered, or its window gone, the key is an ordinary key again.
  EXPECT_TRUE(UnregisterHotKey(parent, 5));
  EXPECT_FALSE(UnregisterHotKey(parent, 5));
  ASSERT_TRUE(RegisterHotKey(other, 6, 0, VK_F8));
  // Destroying the window must release its hot key without an UnregisterHotKey call. If the key
  // stayed held, parent could not register it again at the end.
  DestroyWindow(other);
  clearSeen();
  key(VK_F8);
  EXPECT_TRUE(seenOf(WM_HOTKEY).empty());
  EXPECT_TRUE(RegisterHotKey(parent, 5, 0, VK_F8)) << "the key is free once its window is gone";
}

}  // namespace

namespace {

// A control that answers reflected notifications, as item classes built on the controls do.
std::vector<UINT> gReflected;
// Records the reflected messages, which arrive as OCM_BASE plus the original number, and answers
// them with 5 so that the test can recognise the result. Everything else gets the default
// handling.
LRESULT reflectingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= OCM_BASE && message < OCM_BASE + 0x1000) {
    gReflected.push_back(message);
    // Writes into the sender's own structure, showing that the reflected lParam is the original
    // pointer and that the answer reaches whoever asked.
    if (message == OCM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 33;
    return 5;
  }
  return DefGuiProcW(hwnd, message, wParam, lParam);
}

TEST_F(Controls, NotificationsReflectToTheControlThatSentThem) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = reflectingProc;
  wc.lpszClassName = u"Reflecting";
  RegisterClassW(&wc);
  HWND control = make(u"Reflecting", 0, 0, 0, 10, 10, 21);
  // Drops anything reflected while the control was being created, so that the list holds just the
  // four messages sent below.
  gReflected.clear();
  LRESULT r = 0;
  // The control is found differently for each message: from hwndFrom here, from lParam for
  // WM_COMMAND and from hwndItem for WM_DRAWITEM. MEASUREITEMSTRUCT carries no window, so there
  // the id 21 has to lead to it.
  NMHDR h{control, 21, NM_CLICK};
  EXPECT_TRUE(ReflectNotification(parent, WM_NOTIFY, 21, reinterpret_cast<LPARAM>(&h), &r));
  EXPECT_EQ(r, 5);
  EXPECT_TRUE(ReflectNotification(parent, WM_COMMAND, MAKEWPARAM(21, EN_CHANGE), reinterpret_cast<LPARAM>(control), &r));
  DRAWITEMSTRUCT di{};
  di.hwndItem = control;
  EXPECT_TRUE(ReflectNotification(parent, WM_DRAWITEM, 21, reinterpret_cast<LPARAM>(&di), &r));
  MEASUREITEMSTRUCT mi{ODT_LISTVIEW, 21, 0, 0, 0, 0};
  EXPECT_TRUE(ReflectNotification(parent, WM_MEASUREITEM, 21, reinterpret_cast<LPARAM>(&mi), &r));
  EXPECT_EQ(mi.itemHeight, 33u);
  EXPECT_EQ(gReflected, (std::vector<UINT>{OCM_NOTIFY, OCM_COMMAND, OCM_DRAWITEM, OCM_MEASUREITEM}));
  // Menu commands (no control) and other messages are not reflected.
  EXPECT_FALSE(ReflectNotification(parent, WM_COMMAND, 102, 0, &r));
  EXPECT_FALSE(ReflectNotification(parent, WM_PAINT, 0, 0, &r));
}

}  // namespace

namespace {

TEST_F(Controls, EditDrawsTextSelectionAndCaret) {
  HWND edit = make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 0, 0, 60, 20, 30, u"ab");
  pump();
  // Unfocused: the border, then black text on white, no caret.
  std::string before = guitest::surfacePicture(parent, RECT{0, 0, 60, 20});
  EXPECT_EQ(before.substr(0, 60), std::string(60, '#'));
  EXPECT_NE(before.find('#', 61), std::string::npos);
  SetFocus(edit);
  // The highlight colour appears in the edit only behind selected text, so finding it shows that
  // the selection is drawn. After the empty selection at 2 it must be gone again.
  SendMessageW(edit, EM_SETSEL, 0, 1);  // "a" selected
  pump();
  auto h = GetSysColor(COLOR_HIGHLIGHT);
  std::string selected = guitest::surfacePicture(parent, RECT{0, 0, 60, 20}, {{h, 'h'}, {GetSysColor(COLOR_HIGHLIGHTTEXT), 'w'}});
  EXPECT_NE(selected.find('h'), std::string::npos);
  // With the caret at the end, a one-pixel column of ink follows the text.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  pump();
  std::string caret = guitest::surfacePicture(parent, RECT{0, 0, 60, 20}, {{h, 'h'}});
  EXPECT_EQ(caret.find('h'), std::string::npos);
  // Measures "ab" in the system font through a memory DC, because the caret's column depends on
  // the width of the text before it.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SIZE ab{};
  GetTextExtentPoint32W(dc, u"ab", 2, &ab);
  DeleteDC(dc);
  int x = 2 + ab.cx;
  int rows = 0;
  // A picture row is 60 characters and a line break, so pixel (x, y) stands at y * 61 + x. Twelve
  // rows are sampled, 3 to 14, and ten with ink are enough, which leaves some room for where the
  // caret starts and ends.
  for (int y = 3; y < 15; ++y) rows += caret[static_cast<size_t>(y * 61 + x)] == '#' ? 1 : 0;
  EXPECT_GE(rows, 10);
}

TEST_F(Controls, ListViewRowsAreDrawnWhereAndHowTheyStand) {
  LVITEMW item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  // The records are checked while they are alive: a parent that draws records them.
  static std::vector<DRAWITEMSTRUCT> drawn;
  // The vector is static because a lambda used as a window procedure cannot capture anything. It
  // therefore outlives the test body and is emptied before use.
  drawn.clear();
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Copies the structure while the message is being handled; the pointer in lParam need not stay
    // valid afterwards.
    if (message == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (message == WM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
    return DefGuiProcW(hwnd, message, wParam, lParam);
  };
  wc.lpszClassName = u"Drawing";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, u"Drawing", u"", WS_CHILD | WS_VISIBLE, 0, 100, 120, 80, parent, nullptr, nullptr, nullptr);
  HWND inner = CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_OWNERDATA, 0, 0, 100, 60,
                               host, reinterpret_cast<HMENU>(static_cast<intptr_t>(32)), nullptr, nullptr);
  SendMessageW(inner, LVM_SETITEMCOUNT, 2, 0);
  SendMessageW(inner, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
  SetFocus(inner);
  pump();
  ASSERT_GE(drawn.size(), 2u);
  // The list may have painted more than once by now, so the last two records are taken: the final
  // pass draws row 0 and then row 1.
  const DRAWITEMSTRUCT& last = drawn[drawn.size() - 1];
  const DRAWITEMSTRUCT& first = drawn[drawn.size() - 2];
  EXPECT_EQ(first.itemID, 0u);
  EXPECT_EQ(first.itemState, 0u);
  EXPECT_EQ(last.itemID, 1u);
  EXPECT_EQ(last.itemState, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(last.CtlType, static_cast<UINT>(ODT_LISTVIEW));
  EXPECT_EQ(last.CtlID, 32u);
  EXPECT_EQ(last.hwndItem, inner);
  // Row 1 at 20 pixels a row spans 20 to 40. The rectangle is in the list's own client
  // coordinates, so the host's offset of 100 does not appear, and the right edge is the list's
  // width.
  EXPECT_EQ(last.rcItem.top, 20);
  EXPECT_EQ(last.rcItem.bottom, 40);
  EXPECT_EQ(last.rcItem.right, 100);
}

}  // namespace
