// System properties (the native list and its defaults), the device locale, the localized
// resource module and its texts, the NUL-terminated string conversions and CRC-32.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wce/text.h"
#include "zelk_os.h"

namespace {

// One property: the next entry, then key and value back to back, both NUL-terminated.
struct PropertyEntry {
  PropertyEntry* next;
  // Key and value share this array, which runs on past the struct into the rest of the allocated
  // block. The declared single element already pays for one of the two NULs.
  char text[1];
};

// Head of a list that grows only at the front, so the newest entry is met first. A published entry
// is not changed any more, which lets readers walk the list without a lock.
std::atomic<PropertyEntry*> g_properties{nullptr};

struct Property {
  const char* key;
  const char* value;
};

// Consulted only after the list has no match, so a property set at run time overrides its default
// here.
const Property OPL_os_defaultProperties[] = {
    {"file.separator", "\\"},
    {"vm.buildID", "20071119.3.1"},
    {"File.basedir", "/Windows/appdb/"},
    {"File.rootdir", "/Windows/"},
    {"File.localroots", "/"},
    {"microedition.platform", "Zelk"},
    {"com.zelk.imagebufferlimit", "2M"},
};

struct Locale {
  LANGID language;
  const char* name;
};

// The position in this table is the locale index. Entry 0 also serves as the fallback for unknown
// languages, so it has to stay first.
const Locale kLocales[] = {
    {0x0409, "en-US"}, {0x040C, "fr-FR"}, {0x0407, "de-DE"}, {0x0410, "it-IT"}, {0x0814, "nn-NO"},
    {0x0413, "nl-NL"}, {0x041D, "sv-SE"}, {0x0406, "da-DK"}, {0x0C0A, "es-ES"}, {0x0419, "ru-RU"},
    {0x0804, "zh-CN"}, {0x0404, "zh-TW"}, {0x0816, "pt-PT"}, {0x0412, "ko-KR"}, {0x0411, "ja-JP"},
    {0x0405, "cs-CZ"}, {0x0408, "el-GR"}, {0x0415, "pl-PL"}, {0x040B, "fi_FI"}, {0x040E, "hu_HU"},
    {0x0418, "ro-RO"}, {0x041B, "sk_SK"}, {0x041F, "tr-TR"},
};
constexpr int kLocaleCount = sizeof kLocales / sizeof kLocales[0];

// Further language ids that map to a table entry: {id, locale text}.
const Locale kLocaleAliases[] = {
    {0x0807, "de-DE"}, {0x0C07, "de-DE"}, {0x1007, "de-DE"}, {0x1407, "de-DE"},
    {0x040A, "es-ES"}, {0x080A, "es-ES"}, {0x100A, "es-ES"}, {0x140A, "es-ES"}, {0x180A, "es-ES"},
    {0x1C0A, "es-ES"}, {0x200A, "es-ES"}, {0x240A, "es-ES"}, {0x280A, "es-ES"}, {0x2C0A, "es-ES"},
    {0x300A, "es-ES"}, {0x340A, "es-ES"}, {0x380A, "es-ES"}, {0x3C0A, "es-ES"}, {0x400A, "es-ES"},
    {0x440A, "es-ES"}, {0x480A, "es-ES"}, {0x4C0A, "es-ES"}, {0x500A, "es-ES"},
    {0x080C, "fr-FR"}, {0x0C0C, "fr-FR"}, {0x100C, "fr-FR"}, {0x140C, "fr-FR"}, {0x180C, "fr-FR"},
    {0x0810, "it-IT"}, {0x0813, "nl-NL"}, {0x0414, "nn-NO"}, {0x0416, "pt-PT"}, {0x081D, "sv-SE"},
    {0x0C04, "zh-CN"}, {0x1004, "zh-CN"}, {0x1404, "zh-CN"},
};

// The 256 remainders of the reflected CRC-32 polynomial 0xEDB88320.
struct Crc32Table {
  Crc32Table() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      // Shifts the byte out bit by bit, folding the polynomial in whenever a 1 drops out. For n =
      // 128, seven plain shifts bring the bit down to 1 and the eighth step yields 0xEDB88320.
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
  uint32_t entries[256];
};

int g_localeIndex = 0;
HMODULE g_resourceModule = nullptr;
// Tells "not loaded yet" from a load that has already been tried, which a null module alone could
// not.
bool g_resourceModuleTried = false;

// The index of a locale text in the table, 0 when missing.
int indexOfLocaleName(const char* name) {
  for (int i = 0; i < kLocaleCount; i++) {
    if (std::strcmp(kLocales[i].name, name) == 0) return i;
  }
  return 0;
}

}  // namespace

extern "C" {

// Returns the entry's own copy of the value, or null on a null argument or when memory runs out.
// Setting a key again adds a newer entry that hides the older one, so value pointers handed out
// before stay valid until OPL_os_releaseProperties frees their entry. The head is loaded and
// stored in separate steps, so calls must not overlap.
const char* OPL_os_setProperty(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return nullptr;
  size_t keyLength = std::strlen(key), valueLength = std::strlen(value);
  // For key "a" and value "bc" the text takes 5 bytes: the struct holds one of them, and 1 + 2 + 1
  // adds the other four.
  void* block = std::malloc(sizeof(PropertyEntry) + keyLength + valueLength + 1);
  if (block == nullptr) return nullptr;
  PropertyEntry* entry = static_cast<PropertyEntry*>(block);
  std::memcpy(entry->text, key, keyLength + 1);
  std::memcpy(entry->text + keyLength + 1, value, valueLength + 1);
  entry->next = g_properties.load(std::memory_order_relaxed);
  // The head is published only once the entry is complete, for readers on other threads.
  g_properties.store(entry, std::memory_order_release);
  return entry->text + keyLength + 1;
}

// The current head serves as the mark, null while the list is empty.
const void* OPL_os_propertyMark() { return g_properties.load(std::memory_order_acquire); }

// Frees the entries added since the mark was taken, which brings the values they hid back into
// view. A null mark empties the whole list. Pointers to the freed values die with them.
void OPL_os_releaseProperties(const void* mark) {
  PropertyEntry* e = g_properties.load(std::memory_order_acquire);
  while (e != nullptr && e != mark) {
    PropertyEntry* next = e->next;
    std::free(e);
    e = next;
  }
  g_properties.store(e, std::memory_order_release);
}

// The result points into the entry or the default table, so the caller must not free it.
const char* OPL_os_getProperty(const char* key) {
  if (key == nullptr) return nullptr;
  for (PropertyEntry* e = g_properties.load(std::memory_order_acquire); e != nullptr; e = e->next) {
    if (std::strcmp(e->text, key) == 0) return e->text + std::strlen(e->text) + 1;
  }
  for (const Property& p : OPL_os_defaultProperties) {
    if (std::strcmp(p.key, key) == 0) return p.value;
  }
  return nullptr;
}

const char* OPL_os_getBaseDir() { return OPL_os_getProperty("File.basedir"); }

const char* OPL_os_propertyOfJavaKey(const uint16_t* chars, int count) {
  // Keys are C strings: a NUL takes two bytes, so a key holding one never matches.
  std::string key;
  wce::appendUtf8(&key, reinterpret_cast<const char16_t*>(chars), count < 0 ? 0 : count,
                  wce::NulForm::kTwoBytes);
  // The limit counts UTF-8 bytes, not characters: 64 characters of two bytes each make 128 and
  // find nothing.
  if (key.size() > 127) return nullptr;
  return OPL_os_getProperty(key.c_str());
}

void* OPL_os_nativeGetProperty(const uint16_t* chars, int count) {
  const char* value = OPL_os_propertyOfJavaKey(chars, count);
  ZelkLinks* links = OPL_os_links();
  return value != nullptr && links->Zelk_NewStringUTF != nullptr ? links->Zelk_NewStringUTF(value) : nullptr;
}

// An index outside the table changes nothing. The index lives apart from the property, so
// releasing the property entries does not reset it.
void OPL_os_setLocale(int index) {
  if (index < 0 || index >= kLocaleCount) return;
  g_localeIndex = index;
  OPL_os_setProperty("microedition.locale", kLocales[index].name);
}

int OPL_os_getLocaleIndex() { return g_localeIndex; }

const char* OPL_os_localeName(int index) {
  return index >= 0 && index < kLocaleCount ? kLocales[index].name : nullptr;
}

LANGID OPL_os_localeLanguage(int index) {
  return index >= 0 && index < kLocaleCount ? kLocales[index].language : 0;
}

// Exact table entries win over aliases. 0x0C07 is missing from the table, its alias gives "de-DE",
// and the result is 2; an unknown id gives 0.
int OPL_os_localeIndexOfLanguage(LANGID language) {
  for (int i = 0; i < kLocaleCount; i++) {
    if (kLocales[i].language == language) return i;
  }
  for (const Locale& alias : kLocaleAliases) {
    if (alias.language == language) return indexOfLocaleName(alias.name);
  }
  return 0;
}

HMODULE OPL_os_loadResourceModule() {
  if (g_resourceModuleTried) return g_resourceModule;
  // Set before loading, so the search for a module runs once whatever its outcome.
  g_resourceModuleTried = true;
  OPL_os_setLocale(OPL_os_localeIndexOfLanguage(GetUserDefaultUILanguage()));
  char name[260];
  // The id is written as four lowercase hex digits: 0x0C0A gives "zelk.exe.0c0a.mui". If that
  // module does not load, the 0x0409 one is tried, then the running executable itself; the locale
  // index keeps the user's language in either case.
  std::snprintf(name, sizeof name, "%s.%04x.mui", "zelk.exe", kLocales[g_localeIndex].language);
  g_resourceModule = LoadLibraryW(wce::fromUtf8(name).c_str());
  if (g_resourceModule == nullptr) {
    std::snprintf(name, sizeof name, "%s.%04x.mui", "zelk.exe", 0x0409);
    g_resourceModule = LoadLibraryW(wce::fromUtf8(name).c_str());
  }
  if (g_resourceModule == nullptr) g_resourceModule = GetModuleHandleW(nullptr);
  return g_resourceModule;
}

HMODULE OPL_os_getResourceModule() { return OPL_os_loadResourceModule(); }

void OPL_os_setResourceModule(HMODULE module) {
  g_resourceModule = module;
  // With null the flag falls back to false, so the next use loads again and also sets the locale
  // again.
  g_resourceModuleTried = module != nullptr;
}

int OPL_os_resourceText(int id, uint16_t* out, int capacity) {
  if (id < 0 || out == nullptr || capacity < 0) return -1;
  WCHAR buffer[512];
  int n = LoadStringW(OPL_os_getResourceModule(), static_cast<UINT>(id), buffer, 512);
  // A text made of its NUL alone gives n = 1 and comes back as an empty text of length 0, not as
  // missing.
  if (n < 1) return -1;
  // Stored texts carry one extra final character (their NUL), which is left out.
  int length = n - 1;
  // A longer text is cut without notice, and no terminator is written.
  if (length > capacity) length = capacity;
  for (int i = 0; i < length; i++) out[i] = buffer[i];
  return length;
}

int OPL_os_localizedText(int group, int number, uint16_t* out, int capacity) {
  if (group != 2 && group != 3 && group != 4 && group != 6 && group != 7) return -1;
  // Group 3 with number 12 reads resource id 3012.
  return OPL_os_resourceText(group * 1000 + number, out, capacity);
}

void* OPL_os_getLocalizedString(int, int group, int number) {
  uint16_t text[512];
  int length = OPL_os_localizedText(group, number, text, 512);
  if (length < 0) {
    static const char unknown[] = "<unknown>";
    length = sizeof unknown - 1;
    for (int i = 0; i < length; i++) text[i] = static_cast<uint16_t>(unknown[i]);
  }
  ZelkLinks* links = OPL_os_links();
  return links->Zelk_NewString != nullptr ? links->Zelk_NewString(text, length) : nullptr;
}

void* LocalizedStrings_getLocalizedString(void*, int group, int number) {
  uint16_t text[512];
  int length = OPL_os_localizedText(group, number, text, 512);
  if (length < 0) return nullptr;
  ZelkLinks* links = OPL_os_links();
  return links->Zelk_NewString != nullptr ? links->Zelk_NewString(text, length) : nullptr;
}

// Returns the bytes written with the NUL, or -1 when the text was cut; the part that fits is still
// stored and terminated. With count 5 and size 4, three characters and the NUL are written and the
// result is -1. A size of 0 or less writes nothing and returns the size needed.
int Zelk_utf16ToLatin1(const uint16_t* source, int count, char* destination, int size) {
  if (size <= 0) return count + 1;
  int n = count < size - 1 ? count : size - 1;
  for (int i = 0; i < n; i++) {
    uint16_t c = source[i];
    // A NUL is replaced too, as it would end the C string early.
    destination[i] = (c == 0 || c > 255) ? '?' : static_cast<char>(c);
  }
  destination[n] = 0;
  return n < count ? -1 : count + 1;
}

// Stops at count or at the first NUL and writes no terminator. A null destination only measures; a
// text that does not fit gives -1 with nothing written.
int Zelk_latin1ToUtf16(const char* source, int count, uint16_t* destination, int sizeInBytes) {
  int n = 0;
  while (n < count && source[n] != 0) n++;
  if (destination == nullptr) return n;
  int room = sizeInBytes / 2;
  if (n > room) return -1;
  // The cast keeps bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  for (int i = 0; i < n; i++) destination[i] = static_cast<unsigned char>(source[i]);
  return n;
}

int Zelk_utf16ToUtf8(const uint16_t* source, int count, char* destination, int size) {
  std::string text;
  wce::appendUtf8(&text, reinterpret_cast<const char16_t*>(source), count < 0 ? 0 : count,
                  wce::NulForm::kTwoBytes);
  // A null destination asks for the size needed, NUL included.
  if (destination == nullptr) return static_cast<int>(text.size()) + 1;
  if (size <= 0) return -1;  // not even the NUL fits
  size_t fits = text.size();
  // For the bytes 61 C3 A9 and size 3, the cut starts at 2, finds the continuation byte A9 there
  // and steps back to 1, so only 61 and the NUL are stored and the result is -1.
  if (fits + 1 > static_cast<size_t>(size)) {
    // Cut before the character that does not fit with the NUL, never inside its bytes.
    fits = static_cast<size_t>(size) - 1;
    while (fits > 0 && (static_cast<unsigned char>(text[fits]) & 0xC0) == 0x80) fits--;
  }
  std::memcpy(destination, text.data(), fits);
  destination[fits] = 0;
  return fits < text.size() ? -1 : static_cast<int>(fits) + 1;
}

// Start with running 0 and pass each result back in for the next piece: the closing inversion is
// undone by the opening one of the next call, so the pieces give the same sum as one whole run.
uint32_t Zelk_crc32(uint32_t running, const uint8_t* bytes, int count) {
  static const Crc32Table table;
  uint32_t c = running ^ 0xFFFFFFFFu;
  for (int i = 0; i < count; i++) c = table.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // extern "C"
