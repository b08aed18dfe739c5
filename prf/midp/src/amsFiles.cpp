// The installable-file search of the install-from-file screen: every ".jad" and ".jar" file of
// the device's store. Storage cards are folders of the main store on this platform, so one
// walk from its root finds every file once. The walk is bounded in depth (a linked folder
// cannot make it endless) and the result in length.
#include <string>

#include "amsNative.h"
#include "wce/files.h"

namespace {

constexpr size_t kListChars = 6400;  // the result, its terminating character included
constexpr size_t kNameLimit = 65;    // folder and descriptor names this long or longer are skipped
constexpr int kMaxDepth = 16;

// Whether name ends with the lower-case ASCII extension ext, ASCII capitals ignored in name.
bool endsWithFolded(const std::u16string& name, const std::u16string& ext) {
  if (name.size() < ext.size()) return false;
  size_t at = name.size() - ext.size();
  for (size_t i = 0; i < ext.size(); i++) {
    char16_t c = name[at + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != ext[i]) return false;
  }
  return true;
}

// dir joined with name by one backslash.
std::u16string joined(const std::u16string& dir, const std::u16string& name) {
  return dir.back() == u'\\' ? dir + name : dir + u'\\' + name;
}

// Appends the installable files of dir and its folders to out, each path followed by ';'.
void scan(const std::u16string& dir, int depth, std::u16string* out) {
  std::u16string pattern = joined(dir, u"*");
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.c_str()), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::u16string name(reinterpret_cast<const char16_t*>(data.cFileName));
    DWORD attributes = data.dwFileAttributes;
    if (attributes == FILE_ATTRIBUTE_DIRECTORY) {
      if (name.size() < kNameLimit && name != u"." && name != u".." && depth < kMaxDepth) {
        scan(joined(dir, name), depth + 1, out);
      }
      continue;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    bool jad = endsWithFolded(name, u".jad") && name.size() < kNameLimit && attributes != FILE_ATTRIBUTE_HIDDEN;
    if (!jad && !endsWithFolded(name, u".jar")) continue;
    std::u16string entry = joined(dir, name) + u';';
    if (out->size() + entry.size() + 1 <= kListChars) out->append(entry);
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

}  // namespace

std::u16string AMS_listInstallableFiles() {
  std::u16string out;
  scan(u"\\", 0, &out);
  for (char16_t& c : out) {
    if (c == u'\\') c = u'/';
  }
  return out;
}
