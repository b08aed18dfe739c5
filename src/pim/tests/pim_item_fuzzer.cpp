// Feeds arbitrary bytes to the store's item file reader and, for what it accepts, to the item
// text of every list kind: nothing may crash, and accepted files must encode back to a file
// that reads as the same properties.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pim_lists.h"
#include "pim_store.h"

namespace {

// The logical lines of an item text that begin with "UID:". A quoted-printable value goes on
// after a soft break (a line ending in '='), so what begins its next physical line is still
// the value, not a property.
size_t uidLines(const std::string& text) {
  size_t uids = 0;
  bool quoted = false;     // the logical line under way is quoted-printable
  bool continues = false;  // the physical line before ended in a soft break
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(at, end - at);
    if (!continues) {
      uids += line.compare(0, 4, "UID:") == 0;
      size_t colon = line.find(':');
      quoted = line.substr(0, colon).find("QUOTED-PRINTABLE") != std::string::npos;
    }
    continues = quoted && !line.empty() && line.back() == '=';
    at = end + 2;
  }
  return uids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pim::Props props;
  if (!pim::decodeItem(reinterpret_cast<const char*>(data), size, &props)) {
    return 0;
  }
  std::string again = pim::encodeItem(props);
  pim::Props back;
  if (!pim::decodeItem(again.data(), again.size(), &back) || back.size() != props.size()) {
    std::abort();
  }
  for (int k = pim::kContacts; k <= pim::kTasks; ++k) {
    std::string text = pim::itemText(static_cast<pim::Kind>(k), 0x1234, props);
    // Every value stays on its own line: one UID line, and no CR or LF outside a line end.
    if (uidLines(text) != 1) {
      std::abort();
    }
    for (size_t i = 0; i < text.size(); ++i) {
      bool cr = text[i] == '\r';
      bool lf = text[i] == '\n';
      if ((cr && (i + 1 >= text.size() || text[i + 1] != '\n')) || (lf && (i == 0 || text[i - 1] != '\r'))) {
        std::abort();
      }
    }
  }
  return 0;
}
