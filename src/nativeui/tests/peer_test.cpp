// The peer natives: the show sequence and its ids, item creation with commands, the custom
// item's size events, the guarded peer methods and the fixed answers.
#include "items.h"
#include "nui_testkit.h"
#include "peer_natives.h"
#include "wce/winmgr.h"

using nuitest::NuiTest;
using nuitest::Obj;

namespace {

// Calls the peer natives in the order a Java caller would and checks the ids, events, commands and
// sizes that come out. The show helper leaves the old Displayable, enters the new one, runs its
// show native and only then attaches the peer holder. Items go through beginItem, a create call
// and finishItem, which returns their handle. Several tests drain events() after the preparation,
// so that the next read holds only what the step under test posted.
class PeerTest : public NuiTest {
 protected:
  // A Displayable with title, commands and a peer holder of id 0 (filled after the show).
  Obj* displayable(const std::vector<Obj*>& commands) {
    Obj* d = world.make();
    d->refs[NuiField::kDisplayableTitle] = world.str(u"T");
    d->refs[NuiField::kDisplayableCommands] = world.commandList(commands);
    return d;
  }
  void show(Obj* d, void (*native)(NuiRef)) {
    // Leaving also restarts the ids from NativeUi_newId, which the first test relies on.
    NativeUi_leaveDisplayable(nullptr);
    NativeUi_enterDisplayable(d);
    native(d);
    // The id is known only after the native has run. Until this holder is attached, natives such
    // as NativeUi_setCommands treat the Displayable as not shown.
    d->refs[NuiField::kDisplayablePeer] = world.peer(NativeUi_getShownId(d));
  }
};

TEST_F(PeerTest, IdsCountFrom113AfterLeavingAndFormsTakeTheShowCounter) {
  Obj* a = displayable({});
  show(a, NativeUi_showForm);
  // Zero is a real id here, not a sign of failure. It depends on the reset of the peer state in
  // SetUp.
  EXPECT_EQ(NativeUi_getShownId(a), 0) << "the first Form shown after start";
  EXPECT_EQ(NativeUi_newId(nullptr), 113);
  EXPECT_EQ(NativeUi_newId(nullptr), 114);
  Obj* b = displayable({});
  show(b, NativeUi_showCanvas);
  // The two newId calls above did not move the show counter: the Form took 0 and the Canvas takes
  // 1.
  EXPECT_EQ(NativeUi_getShownId(b), 1);
  // Back at 113 rather than 115, because showing b left a first.
  EXPECT_EQ(NativeUi_newId(nullptr), 113);
  Obj* list = world.choice(3, {u"x"});
  // This object comes from choice() and not displayable(), so it needs its own command list.
  list->refs[NuiField::kDisplayableCommands] = world.commandList({});
  show(list, NativeUi_showList);
  int32_t id = NativeUi_getShownId(list);
  EXPECT_NE(id, 0);
  EXPECT_EQ(nuiForm().list, id) << "a List's id is its item handle";
  EXPECT_EQ(nuiForm().shownKind, kNuiKindList);
  EXPECT_EQ(g_commandManager->displayableId, id);
}

TEST_F(PeerTest, ShowingACanvasSetsItsFullScreenAfterTheShow) {
  Obj* c = displayable({world.command(u"Exit", 7, 1, 113)});
  c->ints[NuiField::kCanvasFullScreen] = 1;
  show(displayable({}), NativeUi_showForm);  // takes id 0
  // Drops the Form's events so that the comparison below holds the Canvas's alone.
  events();
  show(c, NativeUi_showCanvas);
  // The 1 in both strings is the Canvas's id, and 240 by 320 is the whole headless screen.
  EXPECT_EQ(events(), (std::vector<std::string>{"{[24],[1],[240],[320]}", "{[18],[1]}"}))
      << "the size and paint events carry the new id";
  EXPECT_TRUE(nuiForm().fullScreen);
  EXPECT_EQ(NativeUi_canvasGetHeight(c), 320);
  // Only the Java field changes and nothing is shown again, yet the height follows, so the native
  // reads the field on each call. The result is 320 less two strips of 26, which is 268.
  c->ints[NuiField::kCanvasFullScreen] = 0;
  EXPECT_EQ(NativeUi_canvasGetHeight(c), 320 - 26 - 26);
  EXPECT_EQ(g_commandManager->layout().merged.size(), 1u);
}

TEST_F(PeerTest, SetCommandsOnADisplayableWithoutCommandsRemovesAll) {
  Obj* d = displayable({world.command(u"A", 1, 1, 113), world.command(u"B", 1, 2, 114)});
  show(d, NativeUi_showForm);
  EXPECT_EQ(g_commandManager->displayableCommands().size(), 2u);
  d->refs[NuiField::kDisplayableCommands] = world.commandList({});
  NativeUi_setCommands(d);
  EXPECT_TRUE(g_commandManager->displayableCommands().empty());
  Obj* unshown = displayable({world.command(u"C", 1, 1, 115)});
  // The list holds one command, so an empty result afterwards proves that the call was ignored.
  NativeUi_setCommands(unshown);
  EXPECT_TRUE(g_commandManager->displayableCommands().empty()) << "no peer holder, nothing sent";
}

TEST_F(PeerTest, ItemsGetTheirCommandsAndCustomItemsTheirSizeEvents) {
  Obj* form = displayable({});
  show(form, NativeUi_showForm);
  Obj* item = world.make();
  item->refs[NuiField::kStringItemText] = world.str(u"hi");
  item->refs[NuiField::kItemCommands] = world.commandList({world.command(u"Open", 8, 1, 113)});
  // Follows the command list to its array and takes the first element, so the default is the very
  // Command in the list. Native code keeps its peer id, 113.
  item->refs[NuiField::kItemDefaultCommand] = item->refs[NuiField::kItemCommands]->refs[NuiField::kCommandListElements]->elements[0];
  NativeUi_beginItem(item);
  NativeUi_createStringItem(item);
  int32_t handle = NativeUi_finishItem(item);
  NativeItem* native = nuiForm().itemManager->find(handle);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->commands.size(), 1u);
  EXPECT_EQ(native->defaultCommand, 113);
}

TEST_F(PeerTest, CustomItemCreationPostsSizeHideAndResize) {
  Obj* form = displayable({});
  show(form, NativeUi_showForm);
  events();
  // The preferred size travels through static fields, not through the item, so it is staged before
  // the create call.
  world.staticInts[NuiStatic::kStagedPrefWidth] = 60;
  world.staticInts[NuiStatic::kStagedPrefHeight] = 30;
  Obj* custom = world.make();
  NativeUi_beginItem(custom);
  NativeUi_createCustomItem(custom);
  int32_t c = NativeUi_finishItem(custom);
  // The handle is given at run time, so the expected strings are built from it.
  std::string h = std::to_string(c);
  EXPECT_EQ(events(), (std::vector<std::string>{"{[31],[" + h + "],[60],[30]}", "{[30],[" + h + "]}",
                                                "{[25],[" + h + "],[60],[30]}"}));
  // Counts the nudges that reached the main window since SetUp cleared the record; three events
  // led to just one.
  EXPECT_EQ(nudges(), 1);
  // The test stores the handle in the item itself, as finishItem only returns it. The invalidate
  // call finds the native item through this holder.
  custom->refs[NuiField::kItemPeer] = world.peer(c);
  NativeUi_customItemInvalidate(custom);
  std::vector<std::string> again = events();
  ASSERT_EQ(again.size(), 3u);
  // Compares just the event code, the first five characters; the other arguments of the paint
  // request are left unchecked.
  EXPECT_EQ(again[0].substr(0, 5), "{[32]") << "a paint request first";
  EXPECT_EQ(again[1], "{[31],[" + h + "],[60],[30]}");
  EXPECT_EQ(again[2], "{[25],[" + h + "],[60],[30]}");
}

// An invalidated item is laid out again by the sizes staged for the invalidation (what its
// content gives now), not by those it was created with.
TEST_F(PeerTest, CustomItemInvalidateTakesTheSizesStagedForIt) {
  Obj* form = displayable({});
  show(form, NativeUi_showForm);
  events();
  world.staticInts[NuiStatic::kStagedPrefWidth] = 60;
  world.staticInts[NuiStatic::kStagedPrefHeight] = 30;
  Obj* custom = world.make();
  NativeUi_beginItem(custom);
  NativeUi_createCustomItem(custom);
  int32_t c = NativeUi_finishItem(custom);
  events();
  custom->refs[NuiField::kItemPeer] = world.peer(c);
  // Differs from the size at creation, so a native that held on to 60 by 30 would fail the checks
  // below.
  world.staticInts[NuiStatic::kStagedPrefWidth] = 70;
  world.staticInts[NuiStatic::kStagedPrefHeight] = 90;
  NativeUi_customItemInvalidate(custom);
  std::string h = std::to_string(c);
  std::vector<std::string> again = events();
  // An ASSERT, because the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[1], "{[31],[" + h + "],[70],[90]}") << "the size-changed event gives the new size";
  EXPECT_EQ(again[2], "{[25],[" + h + "],[70],[90]}") << "and so does the resize";
  EXPECT_EQ(NativeUi_customItemGetContentWidth(custom), 70);
  EXPECT_EQ(NativeUi_customItemGetContentHeight(custom), 90);
}

TEST_F(PeerTest, FixedAnswers) {
  // A size above the limit is cut to it, while the 10 on the next line is within range and comes
  // back unchanged.
  EXPECT_EQ(NativeUi_textFieldClampMaxSize(nullptr, 100000), 32577);
  EXPECT_EQ(NativeUi_textBoxClampMaxSize(nullptr, 10), 10);
  // SetUp does not reset this counter, so the test compares the difference and not the total.
  int beeps = wce::gui::beepCount();
  EXPECT_EQ(NativeUi_playAlertSound(9), 1);
  EXPECT_EQ(wce::gui::beepCount(), beeps + 1);
  EXPECT_EQ(NativeUi_getItemWidthLimit(), 160);
  EXPECT_EQ(NativeUi_formSupportsLayout(nullptr), 1) << "a Form's first item without alignment is left-aligned";
  EXPECT_EQ(NativeUi_itemGetPreferredHeight(nullptr, 0), 100);
  EXPECT_EQ(NativeUi_alertGetDefaultTimeout(nullptr), -2);
  EXPECT_EQ(NativeUi_getBorderStyle(nullptr, 1), 0);
  EXPECT_EQ(NativeUi_getBorderStyle(nullptr, 0), 1);
  EXPECT_EQ(NativeUi_getColor(nullptr, 6), 0);
  EXPECT_EQ(NativeUi_getColor(nullptr, 0), 0xFFFFFF);
  // The 1000 is cut to the screen width here and to the screen height on the next line.
  EXPECT_EQ(NativeUi_spacerClampWidth(nullptr, 1000, 5), 240);
  EXPECT_EQ(NativeUi_spacerClampHeight(nullptr, 5, 1000), 320);
  EXPECT_EQ(NativeUi_listGetFont(nullptr, 0), nullptr);
  EXPECT_EQ(NativeUi_textBoxGetCaretPosition(world.make()), 0) << "no peer holder";
  // hostKeyName knows only -1. The unknown key 12345 further down gives a null reference, not an
  // empty string.
  NuiRef name = NativeUi_getKeyName(nullptr, -1);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(static_cast<Obj*>(name)->text, u"UP");
  EXPECT_EQ(NativeUi_getKeyName(nullptr, 12345), nullptr);
}

TEST_F(PeerTest, FlushesNeedAPeerAndAGraphics) {
  Obj* c = displayable({});
  show(c, NativeUi_showCanvas);
  Obj* g = world.graphics(world.image(8, 8, 0));
  NativeUi_flushScreen(world.make(), g);  // no peer holder: nothing
  NativeUi_gameCanvasFlush(c, nullptr);
  // Neither call above may leave a deferred flush behind, so the single timer counted at the end
  // belongs to the two flushes that follow.
  EXPECT_TRUE(timers().empty());
  // SetUp reset the blit clock, so this flush does not count as close to one from an earlier test.
  // The virtual clock stands still until the next call, which therefore falls inside the interval.
  NativeUi_flushScreen(c, g);
  NativeUi_flushRegion(c, g, 0, 0, 4, 4);  // within 40 ms: deferred
  EXPECT_EQ(timers().size(), 1u);
}

}  // namespace
