// Feeds arbitrary bytes to the spool record decoder and the user data header reader (as a
// whole header and as the header of every record that decodes), and encodes what decodes
// again: a record that decodes must come back byte for byte.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "wma_sms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WmaHeaderInfo info;
  WMA_parseHeader(data, size, &info);
  WmaRecord record;
  if (WMA_decodeRecord(data, size, &record)) {
    WMA_parseHeader(record.header.data(), record.header.size(), &info);
    std::vector<uint8_t> again = WMA_encodeRecord(record);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  return 0;
}
