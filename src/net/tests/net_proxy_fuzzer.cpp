// Feeds arbitrary text to the proxy URL reader: a text it takes must give a server of a plain
// host and a port 1..65535, and settings within their limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net_proxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ProxySettings p;
  if (!NET_parseProxyUrl(text.c_str(), &p)) return 0;
  size_t colon = p.server.rfind(':');
  if (colon == std::string::npos || colon == 0) std::abort();
  long port = std::strtol(p.server.c_str() + colon + 1, nullptr, 10);
  if (port < 1 || port > 65535) std::abort();
  if (p.server.size() > kProxySettingMax || p.login.size() > kProxySettingMax ||
      p.password.size() > kProxySettingMax) {
    std::abort();
  }
  return 0;
}
