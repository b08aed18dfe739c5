// The contacts, calendar and tasks store on disk: one folder per list kind ("contacts",
// "calendar", "tasks") below the store folder, one file per item named by its hexadecimal
// identifier, holding the item's named properties as escaped "name=type:value" lines, and an
// identifier counter. Every write goes to a temporary file, is synced and renamed into place
// (each change noted to the platform's kill points), and the counter moves before an item is
// first written, so no identifier is ever handed out twice.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pim {

// List kinds; their numbers are the PIM list types.
enum Kind { kContacts = 1, kEvents = 2, kTasks = 3 };

// One stored property: type 's' (text), 'i' (integer), 'd' (OLE date as a decimal number)
// or 'b' (0 or 1), and its value text.
struct Prop {
  char type = 's';
  std::string value;
};

// The properties of one item by name.
using Props = std::map<std::string, Prop>;

// The store's no-date value (OLE date of 1 January 4501).
constexpr double kNoDate = 949998.0;
// Files larger than this are refused as damaged before they are read.
constexpr size_t kMaxItemFile = 1 << 20;

// Encodes an item's properties as its file text ("name=type:value" lines, "\\", "\n", "\r"
// and "=" escaped in names and "\\", "\n", "\r" in values).
std::string encodeItem(const Props& props);
// Decodes an item file; false (props left empty) for text that is not an item file.
bool decodeItem(const char* data, size_t size, Props* props);

// Property helpers: absent text reads as "", absent numbers as 0, absent dates as kNoDate.
std::string text(const Props& p, const std::string& name);
long long integer(const Props& p, const std::string& name);
double date(const Props& p, const std::string& name);
bool flag(const Props& p, const std::string& name);
void setText(Props* p, const std::string& name, const std::string& value);
void setInteger(Props* p, const std::string& name, long long value);
void setDate(Props* p, const std::string& name, double value);
void setFlag(Props* p, const std::string& name, bool value);

class ItemStore {
 public:
  // A store in folder (a host path, created with its kind folders on first use).
  explicit ItemStore(std::string folder);

  // The store folder.
  const std::string& folder() const { return folder_; }
  // Creates the folders; false when they cannot be made.
  bool ready();
  // Writes a new item and returns its identifier, or 0 on failure (the counter has moved).
  uint32_t create(Kind kind, const Props& props);
  // Replaces an existing item; false when it does not exist or cannot be written.
  bool save(Kind kind, uint32_t id, const Props& props);
  // Reads an item; false when it does not exist or is damaged.
  bool load(Kind kind, uint32_t id, Props* props) const;
  // Deletes an item; false when it does not exist.
  bool remove(Kind kind, uint32_t id);
  // The identifiers of a kind, ascending (temporary and foreign files ignored).
  std::vector<uint32_t> ids(Kind kind) const;
  // Whether an item file of the identifier exists (readable or not).
  bool exists(Kind kind, uint32_t id) const;
  // The identifier after previous (the first for 0); 0 when none, or previous is gone.
  uint32_t nextAfter(Kind kind, uint32_t previous) const;
  // The counter's next identifier (1 for a new store).
  uint32_t peekCounter() const;

 private:
  std::string kindDir(Kind kind) const;
  std::string itemPath(Kind kind, uint32_t id) const;
  bool writeAtomically(const std::string& path, const std::string& data);
  uint32_t takeIdentifier();

  std::string folder_;
};

// Reads a whole file up to max bytes; false when it is missing, larger or unreadable.
bool readFile(const std::string& path, size_t max, std::string* data);

}  // namespace pim
