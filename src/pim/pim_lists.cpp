// The lists over the item store: field tables, commit and item text (see pim_lists.h).
#include "pim_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pim {

namespace {

// One attribute of a contact field and the store properties it writes (the first is read).
struct AttrProps {
  int attribute;
  const char* type;   // the type word of the item text
  const char* props[2];
};

const AttrProps kAddrAttrs[] = {
  {kAttrHome, "HOME", {"HomeAddress", nullptr}},
  {kAttrWork, "WORK", {"BusinessAddress", nullptr}},
  {kAttrOther, "X-ZELK-OTHER", {"OtherAddress", nullptr}},
};
const char* const kAddrElements[] = {nullptr, nullptr, "Street", "City", "State", "PostalCode", "Country"};
const char* const kNameElements[] = {"LastName", "FirstName", "MiddleName", "Title", "Suffix"};
const AttrProps kEmailAttrs[] = {
  {kAttrHome, "HOME", {"Email3Address", nullptr}},
  {kAttrWork, "WORK", {"Email2Address", nullptr}},
  {kAttrPreferred, "PREF", {"Email1Address", nullptr}},
};
const AttrProps kTelAttrs[] = {
  {kAttrHome, "HOME", {"HomeTelephoneNumber", nullptr}},
  {kAttrWork, "WORK", {"BusinessTelephoneNumber", nullptr}},
  {kAttrFax, "FAX", {"BusinessFaxNumber", "HomeFaxNumber"}},
  {kAttrMobile, "CELL", {"MobileTelephoneNumber", nullptr}},
  {kAttrOther, "X-ZELK-OTHER", {"Home2TelephoneNumber", "Business2TelephoneNumber"}},
  {kAttrAsst, "X-ZELK-ASST", {"AssistantTelephoneNumber", nullptr}},
  {kAttrPager, "PAGER", {"PagerNumber", nullptr}},
  {kAttrAuto, "CAR", {"CarTelephoneNumber", nullptr}},
};

template <size_t N>
std::vector<int> attributesOf(const AttrProps (&table)[N]) {
  std::vector<int> v;
  for (const AttrProps& a : table) {
    v.push_back(a.attribute);
  }
  return v;
}

// The first value of a field as text, or "".
std::string firstString(const FieldValues& f) {
  return f.strings.empty() || f.count() == 0 ? std::string() : f.strings[0];
}

// The Sensitivity of a CLASS value; -1 leaves the property unchanged.
int sensitivity(int cls) {
  switch (cls) {
    case 200: return 3;
    case 201: return 2;
    case 202: return 0;
    default: return -1;
  }
}

// The CLASS word of a Sensitivity.
const char* classWord(long long s) {
  return s == 0 ? "PUBLIC" : s == 3 ? "CONFIDENTIAL" : "PRIVATE";
}

// Writes a field's attribute-keyed text values: the first non-empty value per attribute
// (0 read as HOME) wins; FAX and OTHER numbers go to both of their properties.
void commitAttributed(Props* props, const FieldValues& f, const AttrProps* table, size_t n) {
  if (f.count() == 0) {
    for (size_t i = 0; i < n; ++i) {
      for (const char* p : table[i].props) {
        if (p != nullptr) {
          setText(props, p, "");
        }
      }
    }
    return;
  }
  int used = 0;
  for (size_t v = 0; v < f.count() && v < f.strings.size(); ++v) {
    if (f.strings[v].empty()) {
      continue;
    }
    int a = v < f.attributes.size() && f.attributes[v] != 0 ? f.attributes[v] : kAttrHome;
    if ((a & used) != 0) {
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      if ((a & table[i].attribute) != 0) {
        for (const char* p : table[i].props) {
          if (p != nullptr) {
            setText(props, p, f.strings[v]);
          }
        }
      }
    }
    used |= a;
  }
}

// Writes the addresses: each value's elements street..country under its attributes.
void commitAddresses(Props* props, const FieldValues& f) {
  if (f.count() == 0) {
    for (const AttrProps& a : kAddrAttrs) {
      for (int e = 2; e <= 6; ++e) {
        setText(props, std::string(a.props[0]) + kAddrElements[e], "");
      }
    }
    return;
  }
  int used = 0;
  for (size_t v = 0; v < f.count() && v < f.arrays.size(); ++v) {
    const std::vector<std::string>& elements = f.arrays[v];
    if (elements.size() > 7) {
      continue;
    }
    int a = v < f.attributes.size() && f.attributes[v] != 0 ? f.attributes[v] : kAttrHome;
    if ((a & used) != 0) {
      continue;
    }
    for (const AttrProps& at : kAddrAttrs) {
      if ((a & at.attribute) == 0) {
        continue;
      }
      for (size_t e = 2; e < elements.size() && e <= 6; ++e) {
        if (!elements[e].empty()) {
          setText(props, std::string(at.props[0]) + kAddrElements[e], elements[e]);
        }
      }
    }
    used |= a;
  }
}

// Writes the name elements of the first value.
void commitName(Props* props, const FieldValues& f) {
  if (f.count() == 0) {
    for (const char* p : kNameElements) {
      setText(props, p, "");
    }
    return;
  }
  if (f.arrays.empty()) {
    return;
  }
  const std::vector<std::string>& elements = f.arrays[0];
  for (size_t e = 0; e < elements.size() && e < 5; ++e) {
    if (!elements[e].empty()) {
      setText(props, kNameElements[e], elements[e]);
    }
  }
}

// The civil date of a day number (days from 1970-01-01, proleptic Gregorian).
void civilFromDays(long long z, long long* y, unsigned* m, unsigned* d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = static_cast<long long>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yy + (*m <= 2);
}

// The local time zone's offset from UTC, in seconds, at a UTC time.
long localOffset(long long utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) {
    return 0;
  }
  return tm.tm_gmtoff;
}

// Local wall-clock seconds since 1970 of an OLE date, rounded to the second.
long long wallSeconds(double oleDate) {
  return std::llround((oleDate - 25569.0) * 86400.0);
}

// The item text's date-time form (local, no zone), or "" for the no-date value.
std::string dateTimeText(double oleDate, bool dateOnly) {
  if (oleDate == kNoDate || !std::isfinite(oleDate) || oleDate < -657434.0 || oleDate > 2958465.0) {
    return std::string();
  }
  long long s = wallSeconds(oleDate);
  long long days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  long long rest = s - days * 86400;
  long long y;
  unsigned m;
  unsigned d;
  civilFromDays(days, &y, &m, &d);
  char buf[40];
  if (dateOnly) {
    std::snprintf(buf, sizeof buf, "%04lld%02u%02u", y, m, d);
  } else {
    std::snprintf(buf, sizeof buf, "%04lld%02u%02uT%02lld%02lld%02lld", y, m, d, rest / 3600, rest / 60 % 60,
                  rest % 60);
  }
  return buf;
}

// Whether a text value needs quoting to stay on its line (CR, LF or another control).
bool hasControl(const std::string& v) {
  for (unsigned char c : v) {
    if (c < 0x20 || c == 0x7f) {
      return true;
    }
  }
  return false;
}

// Appends a property line; nothing for an empty value. Values that would break the line are
// written quoted-printable with their charset; TEL values also when they hold a character the
// reader refuses in a TEL line.
void appendLine(std::string* out, const std::string& name, const std::string& params, const std::string& value,
                bool tel = false) {
  if (value.empty()) {
    return;
  }
  bool quote = hasControl(value);
  if (tel) {
    for (unsigned char c : value) {
      quote = quote || !telByte(c);
    }
  }
  *out += name;
  if (!params.empty()) {
    *out += ';';
    *out += params;
  }
  if (quote) {
    *out += ";ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
    *out += quotedPrintable(value, tel ? telByte : plainByte);
  } else {
    *out += ':';
    *out += value;
  }
  *out += "\r\n";
}

// Appends a note line: always quoted-printable.
void appendNote(std::string* out, const std::string& value) {
  if (value.empty()) {
    return;
  }
  *out += "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:";
  *out += quotedPrintable(value, plainByte);
  *out += "\r\n";
}

// One entry of an attributed field: a value and the type words of the attributes sharing it.
struct Entry {
  std::string value;
  std::string params;
};

// Adds a value under a type word, merging it with an equal value already collected.
void addEntry(std::vector<Entry>* entries, const std::string& value, const char* type) {
  if (value.empty()) {
    return;
  }
  for (Entry& e : *entries) {
    if (e.value == value) {
      e.params += ';';
      e.params += type;
      return;
    }
  }
  entries->push_back(Entry{value, type});
}

// The contact lines.
void contactText(std::string* out, uint32_t id, const Props& p) {
  std::vector<Entry> addrs;
  for (const AttrProps& a : kAddrAttrs) {
    std::string v = ";;";
    bool whole = true;
    for (int e = 2; e <= 6; ++e) {
      std::string part = text(p, std::string(a.props[0]) + kAddrElements[e]);
      whole = whole && !part.empty();
      v += part;
      if (e < 6) {
        v += ';';
      }
    }
    if (whole) {
      addEntry(&addrs, v, a.type);
    }
  }
  for (const Entry& e : addrs) {
    appendLine(out, "ADR", e.params, e.value);
  }
  std::string n;
  bool any = false;
  for (int e = 0; e < 5; ++e) {
    std::string part = text(p, kNameElements[e]);
    any = any || !part.empty();
    n += part;
    if (e < 4) {
      n += ';';
    }
  }
  if (any) {
    appendLine(out, "N", "", n);
  }
  appendLine(out, "FN", "", text(p, "FileAs"));
  std::vector<Entry> emails;
  for (const AttrProps& a : kEmailAttrs) {
    addEntry(&emails, text(p, a.props[0]), a.type);
  }
  for (const Entry& e : emails) {
    appendLine(out, "EMAIL", e.params, e.value);
  }
  appendLine(out, "ORG", "", text(p, "CompanyName"));
  std::vector<Entry> tels;
  for (const AttrProps& a : kTelAttrs) {
    std::string v = text(p, a.props[0]);
    if (v.empty() && a.props[1] != nullptr) {
      v = text(p, a.props[1]);
    }
    addEntry(&tels, v, a.type);
  }
  for (const Entry& e : tels) {
    appendLine(out, "TEL", e.params, e.value, true);
  }
  appendLine(out, "TITLE", "", text(p, "JobTitle"));
  appendLine(out, "BDAY", "", dateTimeText(date(p, "Birthday"), true));
  appendLine(out, "NOTE", "", text(p, "Body"));
  appendLine(out, "URL", "", text(p, "WebPage"));
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", id);
  appendLine(out, "UID", "", hex);
}

// The event lines.
void eventText(std::string* out, uint32_t id, const Props& p) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", id);
  appendLine(out, "SUMMARY", "", text(p, "Subject"));
  appendLine(out, "UID", "", hex);
  appendLine(out, "LOCATION", "", text(p, "Location"));
  appendNote(out, text(p, "Body"));
  if (p.count("Sensitivity") != 0) {
    appendLine(out, "CLASS", "", classWord(integer(p, "Sensitivity")));
  }
  double start = date(p, "Start");
  appendLine(out, "DTSTART", "", dateTimeText(start, false));
  appendLine(out, "DTEND", "", dateTimeText(date(p, "End"), false));
  if (flag(p, "ReminderSet") && start != kNoDate) {
    appendLine(out, "DALARM", "",
               dateTimeText(start - static_cast<double>(integer(p, "ReminderMinutesBeforeStart")) / 1440.0, false));
  }
}

// The to-do lines.
void todoText(std::string* out, uint32_t id, const Props& p) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", id);
  bool complete = flag(p, "Complete");
  appendLine(out, "SUMMARY", "", text(p, "Subject"));
  appendLine(out, "UID", "", hex);
  if (complete) {
    appendLine(out, "STATUS", "", "COMPLETED");
  }
  appendNote(out, text(p, "Body"));
  if (p.count("Sensitivity") != 0) {
    appendLine(out, "CLASS", "", classWord(integer(p, "Sensitivity")));
  }
  appendLine(out, "DUE", "", dateTimeText(date(p, "DueDate"), false));
  if (p.count("Importance") != 0) {
    long long i = integer(p, "Importance");
    appendLine(out, "PRIORITY", "", std::to_string(i == 0 ? 7 : i == 1 ? 4 : i == 2 ? 1 : i));
  }
  if (complete) {
    appendLine(out, "COMPLETED", "", dateTimeText(date(p, "DateCompleted"), false));
  }
}

// Writes the recurrence of an event's rule; false for a frequency the store does not know.
bool commitRule(Props* props, const RuleValues& r) {
  int type;
  switch (r.frequency) {
    case 16: type = 0; break;
    case 17: type = 1; break;
    case 18: type = 2; break;
    case 19: type = 5; break;
    default: return false;
  }
  setInteger(props, "RecurrenceType", type);
  setFlag(props, "IsRecurring", true);
  const struct { const char* name; int value; } fields[] = {
    {"Interval", r.interval}, {"Occurrences", r.count}, {"DayOfWeekMask", r.dayInWeek},
    {"DayOfMonth", r.dayInMonth}, {"MonthOfYear", r.monthInYear},
  };
  for (const auto& f : fields) {
    if (f.value != 0) {
      setInteger(props, f.name, f.value);
    }
  }
  if (r.end != INT64_MIN) {
    setDate(props, "PatternEndDate", javaTimeToDate(r.end));
    setFlag(props, "NoEndDate", false);
  } else {
    setFlag(props, "NoEndDate", true);
  }
  return true;
}

}  // namespace

size_t FieldValues::count() const {
  return attributes.size();
}

std::vector<int> supportedFields(Kind kind) {
  switch (kind) {
    case kContacts:
      return {kContactAddr, kContactName, kContactFormattedName, kContactEmail, kContactOrg, kContactTel,
              kContactTitle, kContactBirthday, kContactNote, kContactUrl, kContactUid};
    case kEvents:
      return {kEventSummary, kEventUid, kEventLocation, kEventNote, kEventClass, kEventStart, kEventEnd,
              kEventAlarm};
    default:
      return {kTodoSummary, kTodoUid, kTodoCompleted, kTodoNote, kTodoClass, kTodoDue, kTodoPriority,
              kTodoCompletionDate};
  }
}

int fieldValueCount(Kind kind, int field) {
  if (kind != kContacts) {
    return 1;
  }
  switch (field) {
    case kContactAddr:
    case kContactEmail:
      return 3;
    case kContactTel:
      return 8;
    case kContactName:
      return 5;
    default:
      return 1;
  }
}

std::vector<int> supportedAttributes(Kind kind, int field) {
  if (kind != kContacts) {
    return {};
  }
  switch (field) {
    case kContactAddr: return attributesOf(kAddrAttrs);
    case kContactEmail: return attributesOf(kEmailAttrs);
    case kContactTel: return attributesOf(kTelAttrs);
    default: return {};
  }
}

std::vector<int> supportedElements(Kind kind, int field) {
  if (kind == kContacts && field == kContactAddr) {
    return {2, 3, 4, 5, 6};
  }
  if (kind == kContacts && field == kContactName) {
    return {0, 1, 2, 3, 4};
  }
  return {};
}

std::vector<int> supportedRepeatRuleFields(Kind kind, int frequency) {
  if (kind != kEvents) {
    return {};
  }
  std::vector<int> v = {32, 128, 64};  // COUNT, INTERVAL, END
  if (frequency == 16) {
    return v;
  }
  if (frequency < 17 || frequency > 19) {
    return {};
  }
  v.push_back(2);  // DAY_IN_WEEK
  if (frequency >= 18) {
    v.push_back(1);  // DAY_IN_MONTH
  }
  if (frequency == 19) {
    v.push_back(8);  // MONTH_IN_YEAR
  }
  return v;
}

double javaTimeToDate(long long millis) {
  if (millis == 0) {
    millis = static_cast<long long>(std::time(nullptr)) * 1000;
  }
  long long s = millis / 1000;
  long long days = s / 86400;
  long long rest = s - days * 86400;
  double utc = static_cast<double>(days) + 25569.0 + static_cast<double>(rest) / 86400.0;
  return utc + static_cast<double>(localOffset(s)) / 86400.0;
}

long long dateToJavaTime(double oleDate) {
  long long wall = wallSeconds(oleDate);
  return (wall - localOffset(wall)) * 1000;
}

uint32_t commitItem(ItemStore* store, Kind kind, const ItemValues& item) {
  Props props;
  if (item.id != 0 && !store->load(kind, item.id, &props)) {
    return 0;
  }
  if (kind == kContacts) {
    for (const FieldValues& f : item.fields) {
      switch (f.field) {
        case kContactAddr: commitAddresses(&props, f); break;
        case kContactName: commitName(&props, f); break;
        case kContactEmail: commitAttributed(&props, f, kEmailAttrs, 3); break;
        case kContactTel: commitAttributed(&props, f, kTelAttrs, 8); break;
        case kContactFormattedName: setText(&props, "FileAs", firstString(f)); break;
        case kContactNote: setText(&props, "Body", firstString(f)); break;
        case kContactOrg: setText(&props, "CompanyName", firstString(f)); break;
        case kContactTitle: setText(&props, "JobTitle", firstString(f)); break;
        case kContactUrl: setText(&props, "WebPage", firstString(f)); break;
        case kContactBirthday:
          if (f.count() == 0 || f.dates.empty()) {
            setDate(&props, "Birthday", kNoDate);
          } else if (f.dates[0] != 0) {
            setDate(&props, "Birthday", javaTimeToDate(f.dates[0]));
          }
          break;
        default: break;
      }
    }
  } else if (kind == kEvents) {
    for (const FieldValues& f : item.fields) {
      bool has = f.count() > 0;
      switch (f.field) {
        case kEventAlarm:
          if (has && !f.ints.empty()) {
            int minutes = f.ints[0] / 60;
            setInteger(&props, "ReminderMinutesBeforeStart", minutes);
            setFlag(&props, "ReminderSet", minutes != 0);
          }
          break;
        case kEventClass:
          if (has && !f.ints.empty() && sensitivity(f.ints[0]) >= 0) {
            setInteger(&props, "Sensitivity", sensitivity(f.ints[0]));
          }
          break;
        case kEventStart:
          if (has && !f.dates.empty()) {
            setDate(&props, "Start", javaTimeToDate(f.dates[0]));
          }
          break;
        case kEventEnd:
          if (has && !f.dates.empty()) {
            setDate(&props, "End", javaTimeToDate(f.dates[0]));
          }
          break;
        case kEventLocation: setText(&props, "Location", firstString(f)); break;
        case kEventNote: setText(&props, "Body", firstString(f)); break;
        case kEventSummary: setText(&props, "Subject", firstString(f)); break;
        default: break;
      }
    }
    if (item.hasRule && item.rule.frequency != 0 && !commitRule(&props, item.rule)) {
      return 0;
    }
  } else {
    const FieldValues* completed = nullptr;
    const FieldValues* completion = nullptr;
    for (const FieldValues& f : item.fields) {
      bool has = f.count() > 0;
      switch (f.field) {
        case kTodoClass:
          if (has && !f.ints.empty() && sensitivity(f.ints[0]) >= 0) {
            setInteger(&props, "Sensitivity", sensitivity(f.ints[0]));
          }
          break;
        case kTodoPriority:
          if (has && !f.ints.empty() && f.ints[0] > 0) {
            int p = f.ints[0];
            setInteger(&props, "Importance", p <= 3 ? 2 : p <= 6 ? 1 : 0);
          }
          break;
        case kTodoDue:
          setDate(&props, "DueDate", has && !f.dates.empty() && f.dates[0] != 0 ? javaTimeToDate(f.dates[0]) : kNoDate);
          break;
        case kTodoNote: setText(&props, "Body", firstString(f)); break;
        case kTodoSummary: setText(&props, "Subject", firstString(f)); break;
        case kTodoCompleted: completed = &f; break;
        case kTodoCompletionDate: completion = &f; break;
        default: break;
      }
    }
    if (completed != nullptr) {
      // The completion date is written as a value of its own; the clock is never touched.
      bool complete = completed->count() > 0 && !completed->bools.empty() && completed->bools[0];
      long long when = completion != nullptr && completion->count() > 0 && !completion->dates.empty()
                           ? completion->dates[0] : 0;
      setFlag(&props, "Complete", complete);
      setDate(&props, "DateCompleted", complete ? javaTimeToDate(when) : kNoDate);
    }
  }
  if (item.id != 0) {
    return store->save(kind, item.id, props) ? item.id : 0;
  }
  return store->create(kind, props);
}

std::string itemText(Kind kind, uint32_t id, const Props& props) {
  std::string out;
  if (kind == kContacts) {
    out = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    contactText(&out, id, props);
    out += "END:VCARD\r\n";
  } else if (kind == kEvents) {
    out = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n";
    eventText(&out, id, props);
    out += "END:VEVENT\r\nEND:VCALENDAR\r\n";
  } else {
    out = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\n";
    todoText(&out, id, props);
    out += "END:VTODO\r\nEND:VCALENDAR\r\n";
  }
  return out;
}

std::vector<uint8_t> itemRecord(const std::string& text) {
  uint32_t n = static_cast<uint32_t>(text.size() + 1);
  std::vector<uint8_t> r;
  r.reserve(4 + n);
  r.push_back(static_cast<uint8_t>(n >> 24));
  r.push_back(static_cast<uint8_t>(n >> 16));
  r.push_back(static_cast<uint8_t>(n >> 8));
  r.push_back(static_cast<uint8_t>(n));
  r.insert(r.end(), text.begin(), text.end());
  r.push_back(0);
  return r;
}

std::vector<uint8_t> exportNext(const ItemStore& store, Kind kind, uint32_t previous) {
  std::vector<uint32_t> listing;
  return exportNext(store, kind, previous, &listing);
}

std::vector<uint8_t> exportNext(const ItemStore& store, Kind kind, uint32_t previous,
                                std::vector<uint32_t>* listing) {
  size_t at = 0;
  if (previous == 0) {
    *listing = store.ids(kind);
  } else {
    if (!store.exists(kind, previous)) {
      return {};
    }
    auto it = std::lower_bound(listing->begin(), listing->end(), previous);
    if (it == listing->end() || *it != previous) {
      *listing = store.ids(kind);
      it = std::lower_bound(listing->begin(), listing->end(), previous);
      if (it == listing->end() || *it != previous) {
        return {};
      }
    }
    at = static_cast<size_t>(it - listing->begin()) + 1;
  }
  for (; at < listing->size(); ++at) {
    uint32_t id = (*listing)[at];
    Props props;
    if (store.load(kind, id, &props)) {
      return itemRecord(itemText(kind, id, props));
    }
    // A damaged item file ends the walk, as a store error would; a removed one is passed over.
    if (store.exists(kind, id)) {
      return {};
    }
  }
  return {};
}

bool plainByte(unsigned char b) {
  return (b >= '!' && b <= '<') || (b >= '>' && b <= '~') || b == ' ' || b == '\t';
}

bool telByte(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '-' ||
         b == ' ' || b == ',' || b == '(' || b == ')' || b == '#' || b == '*' || b == '+';
}

std::string quotedPrintable(const std::string& utf8, bool (*copy)(unsigned char)) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3 + 16);
  size_t column = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    bool blank = b == ' ' || b == '\t';
    // A blank first on a line would be taken as a fold, and one last in the value is trimmed.
    if (copy(b) && (!blank || (column > 0 && column < 64 && i + 1 < utf8.size()))) {
      out.push_back(static_cast<char>(b));
      column += 1;
    } else {
      out.push_back('=');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
      column += 3;
    }
    // No soft break after the last byte: the reader would join the next line to the value.
    if (column > 64 && i + 1 < utf8.size()) {
      out += "=\r\n";
      column = 0;
    }
  }
  return out;
}

}  // namespace pim
