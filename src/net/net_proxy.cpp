// Reads the host's proxy settings from its environment (see net_proxy.h).
#include "net_proxy.h"

#include <cstdlib>
#include <cstring>

namespace {

// The environment variables asked, in order: the plain HTTP proxy first, since one proxy
// serves both http requests and the CONNECT tunnels of https.
constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"};

// The value of a hexadecimal digit, or -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes text into out; false for a broken escape or an escaped NUL.
bool percentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    *out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return true;
}

// Whether host is a plain name or dotted address.
bool validHost(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The port text's number, or 0 when it is not 1..65535 in decimal digits.
int portOf(const std::string& text) {
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace

bool NET_parseProxyUrl(const char* text, ProxySettings* out) {
  if (text == nullptr) return false;
  std::string url(text);
  if (url.size() > 4 * kProxySettingMax) return false;
  size_t scheme = url.find("://");
  if (scheme != std::string::npos) {
    std::string name = url.substr(0, scheme);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Only a plain HTTP proxy: a TLS or SOCKS proxy is not one the client can speak to.
    if (name != "http") return false;
    url = url.substr(scheme + 3);
  }
  // The authority ends at the first '/'; a path of "/" alone (or none) is all that may follow.
  size_t slash = url.find('/');
  if (slash != std::string::npos) {
    if (url.find_first_not_of('/', slash) != std::string::npos) return false;
    url.resize(slash);
  }
  ProxySettings p;
  size_t at = url.rfind('@');
  if (at != std::string::npos) {
    std::string user = url.substr(0, at);
    url = url.substr(at + 1);
    size_t colon = user.find(':');
    std::string login = colon == std::string::npos ? user : user.substr(0, colon);
    std::string password = colon == std::string::npos ? std::string() : user.substr(colon + 1);
    if (!percentDecode(login, &p.login) || !percentDecode(password, &p.password)) return false;
    if (p.login.empty()) return false;
  }
  size_t colon = url.find(':');
  std::string host = colon == std::string::npos ? url : url.substr(0, colon);
  int port = colon == std::string::npos ? 80 : portOf(url.substr(colon + 1));
  if (!validHost(host) || port == 0) return false;
  p.server = host + ":" + std::to_string(port);
  if (p.server.size() > kProxySettingMax || p.login.size() > kProxySettingMax ||
      p.password.size() > kProxySettingMax) {
    return false;
  }
  *out = p;
  return true;
}

bool NET_hostProxySettings(ProxySettings* out) {
  for (const char* name : kProxyVariables) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0 && NET_parseProxyUrl(value, out)) return true;
  }
  return false;
}
