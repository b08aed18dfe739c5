// The PIM natives of com.zelk.pim.DevicePimStore over the PIM port and the item store: store
// connections, list opens (the one blocking native: a second opener of a name and mode waits
// until the holder closes), the field tables, item records, commits and removals. All are
// direct natives that read the lists' and items' fields through the image builder's field
// table. Results are built in native memory first; a Java array or String is allocated only
// at the end, after which no Java object is read again, and exceptions are thrown only from
// the natives' own frames, which hold no C++ object with a destructor.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classimage_layout.h"
#include "layout.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "pim_lists.h"
#include "pim_port.h"
#include "vmstart.h"
#include "vmword.h"
#include "wce/text.h"
#include "zelk_asynch.h"

using zelk::Addr;

namespace {

static_assert(field::PimListImpl_nativeHandleKind == 'I' && field::PimListImpl_nativeOpenKind == 'B' &&
                  field::PimListImpl_modeKind == 'I' && field::PimListImpl_typeKind == 'I' &&
                  field::PimListImpl_nameKind == 'L',
              "the list natives read an int handle, a byte flag, int mode and type and the name");
static_assert(field::PIMItemImpl_uidKind == 'L' && field::PIMItemImpl_valuesKind == 'L' &&
                  field::PIMItemImpl_listKind == 'L',
              "the commit reads the item's identifier, value stores and list");
static_assert(field::PimFieldValues_fieldKind == 'I' && field::PimFieldValues_dataTypeKind == 'I' &&
                  field::PimFieldValues_countKind == 'I' && field::PimFieldValues_attributesKind == 'L',
              "a value store's field, data type, count and attributes");
static_assert(field::RepeatRule_endKind == 'J' && field::RepeatRule_frequencyKind == 'I',
              "a repeat rule's end is a long, its fields ints");

const char kPimException[] = "javax/microedition/pim/PIMException";

// The value stores' data types (PIMItem's constants).
enum { kBoolean = 1, kDate = 2, kInt = 3, kString = 4, kStringArray = 5 };

// Bytes of the last result, kept between the store call and the Java array made from it.
std::vector<uint8_t> gResult;

int32_t intField(Addr object, int32_t offset) { return static_cast<int32_t>(zelk::loadWord(object + offset)); }
Addr refField(Addr object, int32_t offset) { return zelk::loadWord(object + offset); }

int32_t arrayLength(Addr array) { return zelk::ptr<zelk::ArrayHeader>(array)->length; }
Addr arrayData(Addr array) { return array + zelk::layout::ARRAY_DATA; }

// The handle of an open list, 0 when it is closed or null.
int32_t handleOf(Addr list) {
  if (list == 0 || zelk::loadByte(list + field::PimListImpl_nativeOpen) == 0) return 0;
  return pim::listKind(intField(list, field::PimListImpl_nativeHandle)) != 0
             ? intField(list, field::PimListImpl_nativeHandle)
             : 0;
}

// The UTF-8 form of a String, U+0000 as two bytes so the store's C strings keep it; "" for null.
std::string utf8Of(Addr string) {
  std::string out;
  if (string == 0) return out;
  wce::appendUtf8(&out, reinterpret_cast<const char16_t*>(zelk::javaStringChars(string)),
                  static_cast<size_t>(zelk::javaStringLength(string)), wce::NulForm::kTwoBytes);
  return out;
}

// The identifier of an item's hexadecimal uid: 0 for none, -1 for text that is not one.
int64_t identifierOf(Addr uid) {
  if (uid == 0) return 0;
  const uint16_t* c = zelk::javaStringChars(uid);
  int32_t n = zelk::javaStringLength(uid);
  if (n == 0 || n > 8) return -1;
  uint32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t d = c[i];
    uint32_t digit = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : d >= 'A' && d <= 'F' ? d - 'A' + 10 : 16;
    if (digit == 16) return -1;
    v = v * 16 + digit;
  }
  return v == 0 ? -1 : v;
}

// Reads one value store into values; false when its counts do not fit its arrays.
bool readFieldValues(Addr store, pim::FieldValues* values) {
  values->field = intField(store, field::PimFieldValues_field);
  int32_t type = intField(store, field::PimFieldValues_dataType);
  int32_t count = intField(store, field::PimFieldValues_count);
  Addr attributes = refField(store, field::PimFieldValues_attributes);
  if (count < 0 || attributes == 0 || count > arrayLength(attributes)) return false;
  Addr array = 0;
  switch (type) {
    case kString: array = refField(store, field::StringFieldValues_values); break;
    case kStringArray: array = refField(store, field::StringArrayFieldValues_values); break;
    case kDate:
    case kInt:
      array = refField(store, field::NumberFieldValues_values);  // both as long[]
      break;
    case kBoolean: array = refField(store, field::BooleanFieldValues_values); break;
    default: return true;  // binary values: the store keeps none
  }
  if (array == 0 || count > arrayLength(array)) return false;
  for (int32_t i = 0; i < count; ++i) {
    values->attributes.push_back(static_cast<int32_t>(zelk::loadWord(arrayData(attributes) + 4 * i)));
    switch (type) {
      case kString: values->strings.push_back(utf8Of(zelk::loadWord(arrayData(array) + 4 * i))); break;
      case kStringArray: {
        Addr elements = zelk::loadWord(arrayData(array) + 4 * i);
        std::vector<std::string> v;
        int32_t n = elements == 0 ? 0 : arrayLength(elements);
        for (int32_t k = 0; k < n; ++k) v.push_back(utf8Of(zelk::loadWord(arrayData(elements) + 4 * k)));
        values->arrays.push_back(v);
        break;
      }
      case kDate:
      case kInt: {
        int64_t d;
        std::memcpy(&d, zelk::ptr<uint8_t>(arrayData(array) + 8 * i), sizeof d);
        if (type == kDate) {
          values->dates.push_back(d);
        } else {
          values->ints.push_back(static_cast<int32_t>(d));
        }
        break;
      }
      default: values->bools.push_back(zelk::loadByte(arrayData(array) + i) != 0); break;
    }
  }
  return true;
}

// Reads an item (and an event's rule) into item; false for an item the store cannot take.
bool readItem(Addr itemObject, Addr rule, pim::ItemValues* item) {
  int64_t id = identifierOf(refField(itemObject, field::PIMItemImpl_uid));
  if (id < 0) return false;
  item->id = static_cast<uint32_t>(id);
  Addr stores = refField(itemObject, field::PIMItemImpl_values);
  int32_t n = stores == 0 ? 0 : arrayLength(stores);
  for (int32_t i = 0; i < n; ++i) {
    Addr s = zelk::loadWord(arrayData(stores) + 4 * i);
    if (s == 0) continue;
    pim::FieldValues f;
    if (!readFieldValues(s, &f)) return false;
    item->fields.push_back(f);
  }
  if (rule != 0) {
    item->hasRule = true;
    item->rule.frequency = intField(rule, field::RepeatRule_frequency);
    item->rule.interval = intField(rule, field::RepeatRule_interval);
    item->rule.count = intField(rule, field::RepeatRule_count);
    item->rule.dayInWeek = intField(rule, field::RepeatRule_dayInWeek);
    item->rule.dayInMonth = intField(rule, field::RepeatRule_dayInMonth);
    item->rule.monthInYear = intField(rule, field::RepeatRule_monthInYear);
    int64_t end;
    std::memcpy(&end, zelk::ptr<uint8_t>(rule + field::RepeatRule_end), sizeof end);
    item->rule.end = end;
  }
  return true;
}

// Commits an item of an open list into the store; the identifier text goes to gResult.
bool commit(Addr itemObject, Addr rule) {
  Addr list = refField(itemObject, field::PIMItemImpl_list);
  int32_t kind = pim::listKind(handleOf(list));
  pim::ItemStore* store = pim::currentStore();
  if (kind == 0 || store == nullptr) return false;
  pim::ItemValues item;
  if (!readItem(itemObject, kind == pim::kEvents ? rule : 0, &item)) return false;
  uint32_t id = pim::commitItem(store, static_cast<pim::Kind>(kind), item);
  if (id == 0) return false;
  char text[16];
  int n = std::snprintf(text, sizeof text, "%x", id);
  gResult.assign(text, text + n);
  return true;
}

// The record of the item after the previous one (the first for none) into gResult.
bool nextRecord(Addr previous, Addr list) {
  int32_t handle = handleOf(list);
  int32_t kind = pim::listKind(handle);
  std::vector<uint32_t>* listing = pim::walkListing(handle);
  pim::ItemStore* store = pim::currentStore();
  if (kind == 0 || listing == nullptr || store == nullptr) return false;
  int64_t after = previous == 0 ? 0 : identifierOf(refField(previous, field::PIMItemImpl_uid));
  if (after < 0 || (previous != 0 && after == 0)) return false;
  // The folder is listed when an enumeration starts, not at each of its steps.
  gResult = pim::exportNext(*store, static_cast<pim::Kind>(kind), static_cast<uint32_t>(after), listing);
  return !gResult.empty();
}

// Removes a committed item of an open list.
bool removeItem(Addr list, Addr item) {
  int32_t kind = pim::listKind(handleOf(list));
  pim::ItemStore* store = pim::currentStore();
  if (kind == 0 || store == nullptr || item == 0) return false;
  int64_t id = identifierOf(refField(item, field::PIMItemImpl_uid));
  return id > 0 && store->remove(static_cast<pim::Kind>(kind), static_cast<uint32_t>(id));
}

// Opens a list for the current context; the store's name of the list goes to gResult.
// Returns 1 when open, 0 when the caller waits, -1 on failure.
int32_t openList(Addr list) {
  int32_t type = intField(list, field::PimListImpl_type);
  int32_t mode = intField(list, field::PimListImpl_mode);
  Addr name = refField(list, field::PimListImpl_name);
  int32_t handle = pim::openList(type, name == 0 ? nullptr : zelk::javaStringChars(name),
                                 name == 0 ? 0 : zelk::javaStringLength(name), mode, Zelk_currentAsynchContext());
  if (handle == pim::kPortPending) return 0;
  if (handle <= 0) return -1;
  zelk::storeWord(list + field::PimListImpl_nativeHandle, static_cast<uint32_t>(handle));
  zelk::storeByte(list + field::PimListImpl_nativeOpen, 1);
  std::string n = pim::listName(handle);
  gResult.assign(n.begin(), n.end());
  return 1;
}

// Closes a list's native side once.
void closeList(Addr list) {
  if (list == 0 || zelk::loadByte(list + field::PimListImpl_nativeOpen) == 0) return;
  zelk::storeByte(list + field::PimListImpl_nativeOpen, 0);
  pim::closeList(intField(list, field::PimListImpl_nativeHandle));
}

// A field table answer into gResult as int words.
void setInts(const std::vector<int>& v) {
  gResult.resize(v.size() * sizeof(int32_t));
  if (!v.empty()) std::memcpy(gResult.data(), v.data(), gResult.size());
}

// The field-table answers of an open list's kind into gResult; false for a closed list.
bool fieldTable(Addr list, int32_t which, int32_t arg) {
  int32_t kind = pim::listKind(handleOf(list));
  if (kind == 0) return false;
  pim::Kind k = static_cast<pim::Kind>(kind);
  switch (which) {
    case 0: setInts(pim::supportedFields(k)); break;
    case 1: setInts(pim::supportedAttributes(k, arg)); break;
    case 2: setInts(pim::supportedElements(k, arg)); break;
    default: setInts(pim::supportedRepeatRuleFields(k, arg)); break;
  }
  return true;
}

// gResult as a new int[] (consumed), 0 when memory is short.
Addr resultInts() {
  int32_t n = static_cast<int32_t>(gResult.size() / sizeof(int32_t));
  Addr a = Zelk_NewIntArrayOrNull(n);
  if (a != 0 && n > 0) std::memcpy(zelk::ptr<uint8_t>(arrayData(a)), gResult.data(), n * sizeof(int32_t));
  gResult.clear();
  return a;
}

// gResult as a new byte[] (consumed), 0 when memory is short.
Addr resultBytes() {
  int32_t n = static_cast<int32_t>(gResult.size());
  Addr a = Zelk_NewByteArrayOrNull(n);
  if (a != 0 && n > 0) std::memcpy(zelk::ptr<uint8_t>(arrayData(a)), gResult.data(), n);
  gResult.clear();
  return a;
}

// gResult's NUL-terminated text as a new String (consumed), 0 when memory is short.
Addr resultString() {
  gResult.push_back(0);
  Addr s = Zelk_NewStringUTFOrNull(reinterpret_cast<const char*>(gResult.data()));
  gResult.clear();
  return s;
}

// An empty name record (no categories).
Addr emptyRecord() {
  gResult.assign(4, 0);
  return resultBytes();
}

}  // namespace

extern "C" {

int32_t PIMImpl_openStore() { return pim::openStore(); }

void PIMImpl_finalize() { pim::endConnection(); }

Addr PIMImpl_listNames(int32_t type) {
  gResult = pim::listNameRecord(type);
  if (gResult.empty()) Zelk_ThrowByName(kPimException);
  Addr r = resultBytes();
  if (r == 0) Zelk_ThrowByCode(kCodeOutOfMemory);
  return r;
}

// Called in the blocking-call loop: null when the open failed or the caller waits.
Addr PimListImpl_open(Addr list) {
  if (list == 0) return 0;
  int32_t r = openList(list);
  return r > 0 ? resultString() : 0;
}

int32_t PimListImpl_close(Addr list) {
  closeList(list);
  return 0;
}

void PimListImpl_finalize(Addr list) { closeList(list); }

Addr PimListImpl_supportedFields(Addr list) { return fieldTable(list, 0, 0) ? resultInts() : 0; }

int32_t PimListImpl_fieldValueCount(Addr list, int32_t fieldId) {
  int32_t kind = pim::listKind(handleOf(list));
  return kind == 0 ? 0 : pim::fieldValueCount(static_cast<pim::Kind>(kind), fieldId);
}

Addr PimListImpl_supportedAttributes(Addr list, int32_t fieldId) {
  return fieldTable(list, 1, fieldId) ? resultInts() : 0;
}

Addr PimListImpl_supportedElements(Addr list, int32_t fieldId) {
  return fieldTable(list, 2, fieldId) ? resultInts() : 0;
}

Addr EventListImpl_supportedRepeatRuleFields(Addr list, int32_t frequency) {
  return fieldTable(list, 3, frequency) ? resultInts() : 0;
}

Addr PimListImpl_getCategories(Addr list) {
  (void)list;
  Addr r = emptyRecord();
  if (r == 0) Zelk_ThrowByCode(kCodeOutOfMemory);
  return r;
}

Addr PIMItemImpl_getCategories(Addr item) {
  (void)item;
  Addr r = emptyRecord();
  if (r == 0) Zelk_ThrowByCode(kCodeOutOfMemory);
  return r;
}

int32_t PimListImpl_maxCategories(Addr list) {
  (void)list;
  return 0;
}

void PimListImpl_addCategory(Addr list, Addr category) {
  (void)list;
  (void)category;
  Zelk_ThrowByName(kPimException);
}

void PimListImpl_deleteCategory(Addr list, Addr category) {
  (void)list;
  (void)category;
  Zelk_ThrowByName(kPimException);
}

void PimListImpl_renameCategory(Addr list, Addr from, Addr to) {
  (void)list;
  (void)from;
  (void)to;
  Zelk_ThrowByName(kPimException);
}

int32_t ContactListImpl_removeItem(Addr list, Addr item) {
  if (!removeItem(list, item)) Zelk_ThrowByName(kPimException);
  return 0;
}

int32_t EventListImpl_removeItem(Addr list, Addr item) { return ContactListImpl_removeItem(list, item); }

int32_t ToDoListImpl_removeItem(Addr list, Addr item) { return ContactListImpl_removeItem(list, item); }

Addr PimItemEnumeration_nextRecord(Addr previous, Addr list) {
  if (!nextRecord(previous, list)) return 0;
  Addr r = resultBytes();
  if (r == 0) Zelk_ThrowByCode(kCodeOutOfMemory);
  return r;
}

Addr PIMItemImpl_commit(Addr item, Addr rule) {
  if (item == 0 || !commit(item, rule)) {
    gResult.clear();
    Zelk_ThrowByName(kPimException);
  }
  Addr id = resultString();
  if (id == 0) Zelk_ThrowByCode(kCodeOutOfMemory);
  return id;
}

}  // extern "C"
