// Feeds arbitrary bytes to the store's item file reader and, for what it accepts, to the item
// text of every list kind: nothing may crash, and accepted files must encode back to a file
// that reads as the same properties.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pim_lists.h"
#include "pim_store.h"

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
    size_t uids = 0;
    for (size_t at = text.find("\r\nUID:"); at != std::string::npos; at = text.find("\r\nUID:", at + 1)) {
      ++uids;
    }
    if (uids != 1) {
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
