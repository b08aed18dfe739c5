// The contact, event and to-do lists over the item store: the store's field tables, the
// commit of an item's field values into store properties, and the item text (vCard 2.1 or
// vCalendar 1.0) that an enumeration hands to Java. Values that would break their property
// line (line breaks, control characters, and characters a TEL line may not hold) are written
// quoted-printable over UTF-8 with CHARSET=UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pim_store.h"

namespace pim {

// Field, attribute and element numbers of the PIM API.
enum {
  kContactAddr = 100, kContactBirthday = 101, kContactEmail = 103, kContactFormattedName = 105,
  kContactName = 106, kContactNote = 108, kContactOrg = 109, kContactTel = 115, kContactTitle = 116,
  kContactUid = 117, kContactUrl = 118,
  kEventAlarm = 100, kEventClass = 101, kEventEnd = 102, kEventLocation = 103, kEventNote = 104,
  kEventStart = 106, kEventSummary = 107, kEventUid = 108,
  kTodoClass = 100, kTodoCompleted = 101, kTodoCompletionDate = 102, kTodoDue = 103, kTodoNote = 104,
  kTodoPriority = 105, kTodoSummary = 107, kTodoUid = 108,
  kAttrAsst = 1, kAttrAuto = 2, kAttrFax = 4, kAttrHome = 8, kAttrMobile = 16, kAttrOther = 32,
  kAttrPager = 64, kAttrPreferred = 128, kAttrWork = 512,
};

// The values of one field of an item, as the Java item holds them (only the vector of the
// field's data type is used).
struct FieldValues {
  int field = 0;
  std::vector<int> attributes;
  std::vector<std::string> strings;
  std::vector<std::vector<std::string>> arrays;
  std::vector<long long> dates;
  std::vector<int> ints;
  std::vector<bool> bools;
  // The number of values held.
  size_t count() const;
};

// An event's repeat rule fields (0 for unset; end is INT64_MIN without an end).
struct RuleValues {
  int frequency = 0, interval = 0, count = 0, dayInWeek = 0, dayInMonth = 0, monthInYear = 0;
  long long end = INT64_MIN;
};

// An item as committed: its identifier (0 for a new item), its fields and, for events, its rule.
struct ItemValues {
  uint32_t id = 0;
  std::vector<FieldValues> fields;
  bool hasRule = false;
  RuleValues rule;
};

// The store's supported fields of a kind, in order; per field its value count, attributes
// and array elements.
std::vector<int> supportedFields(Kind kind);
int fieldValueCount(Kind kind, int field);
std::vector<int> supportedAttributes(Kind kind, int field);
std::vector<int> supportedElements(Kind kind, int field);
// The repeat rule fields the event list supports for a frequency (empty for others).
std::vector<int> supportedRepeatRuleFields(Kind kind, int frequency);

// Java milliseconds to a local OLE date (0 stands for now; milliseconds dropped), and back.
double javaTimeToDate(long long millis);
long long dateToJavaTime(double oleDate);

// Writes an item into the store; returns its identifier, or 0 when the item or the store
// refuses (an unknown identifier, a store error). Never changes the system clock.
uint32_t commitItem(ItemStore* store, Kind kind, const ItemValues& item);

// The item text of a stored item (vCard 2.1 or vCalendar 1.0, CR LF lines).
std::string itemText(Kind kind, uint32_t id, const Props& props);
// The record that carries an item's text to Java: a big-endian byte count (the text and one
// 0 byte), the UTF-8 text, the 0 byte.
std::vector<uint8_t> itemRecord(const std::string& text);
// The record of the item after previous (the first for 0); empty when there is none.
std::vector<uint8_t> exportNext(const ItemStore& store, Kind kind, uint32_t previous);
// The same step of a walk that lists the kind's folder once, into listing, when it starts
// (previous 0) instead of at every step: empty when previous is gone or the next item is
// damaged; items removed since the listing are passed over, and items made since are not
// part of the walk. A previous item the listing lacks has the folder listed again.
std::vector<uint8_t> exportNext(const ItemStore& store, Kind kind, uint32_t previous,
                                std::vector<uint32_t>* listing);

// Quoted-printable of UTF-8 bytes: bytes for which copy() holds are copied (blanks and tabs
// only inside a line), others escaped as "=XX"; a soft break once a line passes 64 columns.
std::string quotedPrintable(const std::string& utf8, bool (*copy)(unsigned char));
// The bytes a note may hold unescaped ("!".."<", ">".."~", blank, tab).
bool plainByte(unsigned char b);
// The bytes a TEL value may hold unescaped.
bool telByte(unsigned char b);

}  // namespace pim
