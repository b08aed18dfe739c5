// The PIM store and its lists: item files, identifiers, the commit of field values into store
// properties and back into item text (the exact lines), values that must stay on their line,
// and the enumeration's walk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "pim_lists.h"
#include "pim_store.h"
#include "wce/dataroot.h"

namespace pim {
namespace {

// A fresh store folder below the test's data root.
std::string freshFolder(const std::string& name) {
  std::string dir = wce::platformStateDir() + "/" + name;
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(0, std::system(cmd.c_str()));
  return dir;
}

FieldValues strings(int field, std::vector<std::pair<int, std::string>> values) {
  FieldValues f;
  f.field = field;
  for (auto& v : values) {
    f.attributes.push_back(v.first);
    f.strings.push_back(v.second);
  }
  return f;
}

FieldValues dates(int field, std::vector<long long> values) {
  FieldValues f;
  f.field = field;
  for (long long v : values) {
    f.attributes.push_back(0);
    f.dates.push_back(v);
  }
  return f;
}

FieldValues ints(int field, std::vector<int> values) {
  FieldValues f;
  f.field = field;
  for (int v : values) {
    f.attributes.push_back(0);
    f.ints.push_back(v);
  }
  return f;
}

FieldValues bools(int field, bool v) {
  FieldValues f;
  f.field = field;
  f.attributes.push_back(0);
  f.bools.push_back(v);
  return f;
}

// The item text of a stored item.
std::string textOf(const ItemStore& s, Kind kind, uint32_t id) {
  Props p;
  EXPECT_TRUE(s.load(kind, id, &p));
  return itemText(kind, id, p);
}

// 2007-11-19 09:30:00 UTC.
const long long kT = 1195464600000LL;

class PimStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TZ", "UTC", 1); tzset(); }
};

TEST_F(PimStoreTest, ItemFilesRoundTripAndRefuseDamage) {
  Props p;
  setText(&p, "Body", "two\r\nlines \\ and = signs");
  setText(&p, "na=me\n", "x");
  setDate(&p, "Start", 39405.395833333336);
  setFlag(&p, "ReminderSet", true);
  std::string file = encodeItem(p);
  Props back;
  ASSERT_TRUE(decodeItem(file.data(), file.size(), &back));
  EXPECT_EQ("two\r\nlines \\ and = signs", text(back, "Body"));
  EXPECT_EQ("x", text(back, "na=me\n"));
  EXPECT_DOUBLE_EQ(39405.395833333336, date(back, "Start"));
  EXPECT_TRUE(flag(back, "ReminderSet"));
  const char* damaged[] = {
    "", "ZELKPIM1", "ZELKPIM2\n", "ZELKPIM1\nBody=s:x", "ZELKPIM1\nBody:x\n", "ZELKPIM1\nBody=q:x\n",
    "ZELKPIM1\n=s:x\n", "ZELKPIM1\nBody=s:x\\\n", "ZELKPIM1\nBody=s:\\q\n", "ZELKPIM1\nBody=s\n",
  };
  for (const char* d : damaged) {
    Props q;
    EXPECT_FALSE(decodeItem(d, std::strlen(d), &q)) << d;
    EXPECT_TRUE(q.empty());
  }
}

TEST_F(PimStoreTest, IdentifiersAscendAndAreNeverReused) {
  ItemStore s(freshFolder("ids"));
  Props p;
  setText(&p, "Subject", "a");
  uint32_t a = s.create(kEvents, p);
  uint32_t b = s.create(kTasks, p);
  uint32_t c = s.create(kEvents, p);
  EXPECT_EQ(1u, a);
  EXPECT_EQ(2u, b);
  EXPECT_EQ(3u, c);
  EXPECT_EQ((std::vector<uint32_t>{1, 3}), s.ids(kEvents));
  EXPECT_EQ(3u, s.nextAfter(kEvents, 1));
  EXPECT_EQ(0u, s.nextAfter(kEvents, 3));
  EXPECT_TRUE(s.remove(kEvents, 3));
  EXPECT_FALSE(s.remove(kEvents, 3));
  EXPECT_EQ(4u, s.create(kEvents, p)) << "a removed identifier is not handed out again";
  // A lost counter does not bring identifiers back that items still hold.
  ASSERT_EQ(0, ::unlink((s.folder() + "/counter").c_str()));
  EXPECT_EQ(5u, s.create(kContacts, p));
  EXPECT_FALSE(s.save(kEvents, 3, p)) << "a removed item cannot be saved";
  // Foreign and temporary files are not items.
  std::string junk = s.folder() + "/calendar/";
  for (const char* n : {"07", "zz", "4.tmp", "123456789"}) {
    FILE* f = std::fopen((junk + n).c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
  }
  EXPECT_EQ((std::vector<uint32_t>{1, 4}), s.ids(kEvents));
}

TEST_F(PimStoreTest, ContactCommitMatrix) {
  ItemStore s(freshFolder("contacts"));
  ItemValues item;
  item.fields.push_back(strings(kContactTel, {{kAttrHome, "111"}, {kAttrHome, "222"}, {kAttrFax, "333"},
                                              {kAttrMobile | kAttrWork, "444"}}));
  item.fields.push_back(strings(kContactEmail, {{0, "home@x"}, {kAttrWork, "work@x"}}));
  item.fields.push_back(strings(kContactFormattedName, {{0, "Ann"}}));
  item.fields.push_back(strings(kContactOrg, {{0, "Acme"}}));
  FieldValues name;
  name.field = kContactName;
  name.attributes.push_back(0);
  name.arrays.push_back({"Doe", "Ann", "", "Dr", ""});
  item.fields.push_back(name);
  FieldValues addr;
  addr.field = kContactAddr;
  addr.attributes = {kAttrWork, kAttrHome};
  addr.arrays.push_back({"", "", "1 Main St", "Town", "Region", "12345", "Country"});
  addr.arrays.push_back({"", "", "2 Side St", "Town", "Region", "12345", ""});
  item.fields.push_back(addr);
  item.fields.push_back(dates(kContactBirthday, {kT}));
  uint32_t id = commitItem(&s, kContacts, item);
  ASSERT_NE(0u, id);
  Props p;
  ASSERT_TRUE(s.load(kContacts, id, &p));
  EXPECT_EQ("111", text(p, "HomeTelephoneNumber")) << "the first HOME number wins";
  EXPECT_EQ("333", text(p, "BusinessFaxNumber"));
  EXPECT_EQ("333", text(p, "HomeFaxNumber"));
  EXPECT_EQ("home@x", text(p, "Email3Address")) << "an e-mail without attribute is the home one";
  EXPECT_EQ("444", text(p, "MobileTelephoneNumber"));
  EXPECT_EQ("444", text(p, "BusinessTelephoneNumber"));
  EXPECT_EQ("BEGIN:VCARD\r\nVERSION:2.1\r\n"
            "ADR;WORK:;;1 Main St;Town;Region;12345;Country\r\n"
            "N:Doe;Ann;;Dr;\r\n"
            "FN:Ann\r\n"
            "EMAIL;HOME:home@x\r\n"
            "EMAIL;WORK:work@x\r\n"
            "ORG:Acme\r\n"
            "TEL;HOME:111\r\n"
            "TEL;WORK;CELL:444\r\n"
            "TEL;FAX:333\r\n"
            "BDAY:20071119\r\n"
            "UID:1\r\n"
            "END:VCARD\r\n",
            textOf(s, kContacts, id));
  // Equal home and work addresses merge into one line.
  ItemValues same;
  same.id = id;
  same.fields.push_back(strings(kContactEmail, {{kAttrHome | kAttrWork, "both@x"}}));
  ASSERT_EQ(id, commitItem(&s, kContacts, same));
  EXPECT_NE(std::string::npos, textOf(s, kContacts, id).find("EMAIL;HOME;WORK:both@x\r\n"));
  ItemValues gone;
  gone.id = 77;
  EXPECT_EQ(0u, commitItem(&s, kContacts, gone)) << "an identifier that no longer exists";
}

TEST_F(PimStoreTest, EventAndToDoCommits) {
  ItemStore s(freshFolder("events"));
  struct { int seconds; const char* minutes; bool set; } alarms[] = {{90, "1", true}, {30, "0", false}, {900, "15", true}};
  for (const auto& a : alarms) {
    ItemValues e;
    e.fields.push_back(dates(kEventStart, {kT}));
    e.fields.push_back(ints(kEventAlarm, {a.seconds}));
    uint32_t id = commitItem(&s, kEvents, e);
    Props p;
    ASSERT_TRUE(s.load(kEvents, id, &p));
    EXPECT_EQ(a.minutes, text(p, "ReminderMinutesBeforeStart"));
    EXPECT_EQ(a.set, flag(p, "ReminderSet"));
    std::string t = textOf(s, kEvents, id);
    EXPECT_EQ(a.set, t.find("DALARM:") != std::string::npos);
    if (a.seconds == 900) {
      EXPECT_NE(std::string::npos, t.find("DTSTART:20071119T093000\r\nDALARM:20071119T091500\r\n")) << t;
    }
  }
  long long before = static_cast<long long>(std::time(nullptr));
  ItemValues now;
  now.fields.push_back(dates(kEventStart, {0}));
  Props p;
  ASSERT_TRUE(s.load(kEvents, commitItem(&s, kEvents, now), &p));
  long long start = dateToJavaTime(date(p, "Start")) / 1000;
  EXPECT_GE(start, before) << "START 0 is the present";
  EXPECT_LE(start, static_cast<long long>(std::time(nullptr)));

  ItemValues todo;
  todo.fields.push_back(strings(kTodoSummary, {{0, "Pay"}}));
  todo.fields.push_back(dates(kTodoDue, {0}));
  todo.fields.push_back(ints(kTodoPriority, {2}));
  todo.fields.push_back(bools(kTodoCompleted, true));
  todo.fields.push_back(dates(kTodoCompletionDate, {kT - 86400000LL * 400}));
  time_t clockBefore = std::time(nullptr);
  uint32_t id = commitItem(&s, kTasks, todo);
  time_t clockAfter = std::time(nullptr);
  EXPECT_LE(clockAfter - clockBefore, 5) << "the clock is never set to the completion date";
  EXPECT_GE(clockAfter, clockBefore);
  ASSERT_TRUE(s.load(kTasks, id, &p));
  EXPECT_EQ(kNoDate, date(p, "DueDate")) << "DUE 0 clears the due date";
  EXPECT_EQ(kT - 86400000LL * 400, dateToJavaTime(date(p, "DateCompleted")));
  EXPECT_EQ("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\n"
            "SUMMARY:Pay\r\nUID:" + std::to_string(id) + "\r\nSTATUS:COMPLETED\r\nPRIORITY:1\r\n"
            "COMPLETED:20061015T093000\r\n"
            "END:VTODO\r\nEND:VCALENDAR\r\n",
            textOf(s, kTasks, id));
  ItemValues open;
  open.fields.push_back(strings(kTodoSummary, {{0, "Open"}}));
  open.fields.push_back(bools(kTodoCompleted, false));
  std::string t = textOf(s, kTasks, commitItem(&s, kTasks, open));
  EXPECT_EQ(std::string::npos, t.find("STATUS")) << t;
  EXPECT_EQ(std::string::npos, t.find("COMPLETED")) << t;
}

TEST_F(PimStoreTest, NotesAndUnsafeValuesStayOnTheirLine) {
  ItemStore s(freshFolder("quoting"));
  ItemValues e;
  e.fields.push_back(strings(kEventSummary, {{0, "Lunch\r\nUID:1"}}));
  e.fields.push_back(strings(kEventLocation, {{0, "Here\r\nUID:2"}}));
  e.fields.push_back(strings(kEventNote, {{0, "a=b\r\n"}}));
  uint32_t id = commitItem(&s, kEvents, e);
  std::string t = textOf(s, kEvents, id);
  EXPECT_EQ("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
            "SUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Lunch=0D=0AUID:1\r\n"
            "UID:" + std::to_string(id) + "\r\n"
            "LOCATION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Here=0D=0AUID:2\r\n"
            "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=3Db=0D=0A\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n", t);
  ItemValues c;
  c.fields.push_back(strings(kContactFormattedName, {{0, "Ann\r\nUID:9"}}));
  c.fields.push_back(strings(kContactNote, {{0, "x\ny"}}));
  c.fields.push_back(strings(kContactTel, {{kAttrHome, "555.1234/5"}}));
  t = textOf(s, kContacts, commitItem(&s, kContacts, c));
  EXPECT_NE(std::string::npos, t.find("FN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Ann=0D=0AUID:9\r\n")) << t;
  EXPECT_NE(std::string::npos, t.find("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:x=0Ay\r\n")) << t;
  EXPECT_NE(std::string::npos, t.find("TEL;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:555=2E1234=2F5\r\n")) << t;

  std::string seventy(70, 'n');
  std::string q = quotedPrintable(seventy, plainByte);
  EXPECT_EQ(std::string(65, 'n') + "=\r\n" + std::string(5, 'n'), q);
  EXPECT_EQ(std::string(65, 'n'), quotedPrintable(std::string(65, 'n'), plainByte)) << "no break after the end";
  // A blank that would start a line after a soft break is escaped.
  std::string spaced = std::string(63, 'a') + "   b";
  q = quotedPrintable(spaced, plainByte);
  size_t brk = q.find("=\r\n");
  ASSERT_NE(std::string::npos, brk);
  EXPECT_EQ('=', q[brk + 3]) << q;
  EXPECT_EQ("a=20", quotedPrintable("a ", plainByte)) << "a last blank survives the reader's trim";
  // Three bytes out per byte in, and soft breaks besides: the builder grows as it goes.
  std::string wide;
  for (int i = 0; i < 5000; ++i) {
    wide += "\xc3\xa9";
  }
  q = quotedPrintable(wide, plainByte);
  EXPECT_EQ(30000u + 3 * (30000 / 66), q.size());
  ItemValues big;
  big.fields.push_back(strings(kEventNote, {{0, wide}}));
  t = textOf(s, kEvents, commitItem(&s, kEvents, big));
  EXPECT_NE(std::string::npos, t.find(q));
}

TEST_F(PimStoreTest, ExportWalksInIdentifierOrderAndEndsAtAGoneItem) {
  ItemStore s(freshFolder("walk"));
  for (const char* name : {"a", "b", "c"}) {
    ItemValues c;
    c.fields.push_back(strings(kContactFormattedName, {{0, name}}));
    ASSERT_NE(0u, commitItem(&s, kContacts, c));
  }
  std::vector<uint8_t> r = exportNext(s, kContacts, 0);
  ASSERT_GT(r.size(), 4u);
  uint32_t n = (uint32_t(r[0]) << 24) | (uint32_t(r[1]) << 16) | (uint32_t(r[2]) << 8) | r[3];
  EXPECT_EQ(r.size() - 4, n);
  EXPECT_EQ(0, r.back());
  EXPECT_NE(std::string::npos, std::string(r.begin() + 4, r.end()).find("FN:a\r\n"));
  ASSERT_TRUE(s.remove(kContacts, 2));
  EXPECT_TRUE(exportNext(s, kContacts, 2).empty()) << "the previous item is gone";
  EXPECT_FALSE(exportNext(s, kContacts, 1).empty()) << "item 3 follows item 1";
  EXPECT_TRUE(exportNext(s, kContacts, 3).empty());
  // A damaged file ends the walk there.
  FILE* f = std::fopen((s.folder() + "/contacts/1").c_str(), "w");
  ASSERT_NE(nullptr, f);
  std::fputs("junk", f);
  std::fclose(f);
  EXPECT_TRUE(exportNext(s, kContacts, 0).empty());
}

// The formatted name in a walk step's record, "" for none.
std::string walkName(const std::vector<uint8_t>& r) {
  std::string t(r.begin(), r.end());
  size_t at = t.find("FN:");
  return at == std::string::npos ? "" : t.substr(at + 3, t.find("\r\n", at) - at - 3);
}

TEST_F(PimStoreTest, AWalkListsTheFolderOnceWhenItStarts) {
  ItemStore s(freshFolder("walk_listing"));
  for (const char* name : {"a", "b", "c", "d"}) {
    ItemValues c;
    c.fields.push_back(strings(kContactFormattedName, {{0, name}}));
    ASSERT_NE(0u, commitItem(&s, kContacts, c));
  }
  std::vector<uint32_t> listing;
  EXPECT_EQ("a", walkName(exportNext(s, kContacts, 0, &listing)));
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), listing);
  ASSERT_TRUE(s.remove(kContacts, 2));
  EXPECT_EQ("c", walkName(exportNext(s, kContacts, 1, &listing))) << "an item removed since the listing is passed over";
  ItemValues e;
  e.fields.push_back(strings(kContactFormattedName, {{0, "e"}}));
  ASSERT_EQ(5u, commitItem(&s, kContacts, e));
  EXPECT_EQ("d", walkName(exportNext(s, kContacts, 3, &listing)));
  EXPECT_TRUE(exportNext(s, kContacts, 4, &listing).empty()) << "the folder is not listed again at each step";
  EXPECT_EQ("a", walkName(exportNext(s, kContacts, 0, &listing)));
  EXPECT_EQ((std::vector<uint32_t>{1, 3, 4, 5}), listing) << "a new walk lists it again";
  std::vector<uint32_t> stale = {1, 3};
  EXPECT_EQ("e", walkName(exportNext(s, kContacts, 4, &stale))) << "a previous item the listing lacks relists";
  ASSERT_TRUE(s.remove(kContacts, 4));
  EXPECT_TRUE(exportNext(s, kContacts, 4, &listing).empty()) << "the previous item is gone";
  // A damaged file ends the walk there rather than being passed over like a removed one.
  FILE* f = std::fopen((s.folder() + "/contacts/3").c_str(), "w");
  ASSERT_NE(nullptr, f);
  std::fputs("junk", f);
  std::fclose(f);
  EXPECT_TRUE(exportNext(s, kContacts, 1, &listing).empty());
}

TEST_F(PimStoreTest, FieldTables) {
  EXPECT_EQ(11u, supportedFields(kContacts).size());
  EXPECT_EQ(8, fieldValueCount(kContacts, kContactTel));
  EXPECT_EQ(1, fieldValueCount(kEvents, kEventAlarm));
  EXPECT_EQ((std::vector<int>{8, 512, 32}), supportedAttributes(kContacts, kContactAddr));
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6}), supportedElements(kContacts, kContactAddr));
  EXPECT_EQ((std::vector<int>{32, 128, 64, 2, 1, 8}), supportedRepeatRuleFields(kEvents, 19));
  EXPECT_TRUE(supportedRepeatRuleFields(kEvents, 20).empty());
  EXPECT_TRUE(supportedRepeatRuleFields(kTasks, 16).empty());
}

}  // namespace
}  // namespace pim
