// The host's proxy settings: the http_proxy and https_proxy environment variables (and their
// upper-case forms) read into the three settings of the HTTP client: the server as
// "host:port", the login and the password.
#ifndef ZELK_NET_PROXY_H
#define ZELK_NET_PROXY_H

#include <string>

// One proxy: server "host:port", login and password (empty when the URL names none).
struct ProxySettings {
  std::string server;
  std::string login;
  std::string password;
};

// The longest setting kept (bytes): the client's properties hold at most this much.
constexpr size_t kProxySettingMax = 255;

// Reads "[http://][login[:password]@]host[:port][/]" into out: false when the text is no
// such URL (another scheme, no host, a host with other characters than letters, digits, '.'
// and '-', a port outside 1..65535, a setting longer than kProxySettingMax). The login and
// password may be percent-encoded; without a port the proxy listens on 80.
bool NET_parseProxyUrl(const char* text, ProxySettings* out);

// The first of http_proxy, HTTP_PROXY, https_proxy and HTTPS_PROXY that is set and parses:
// true with out filled, false when none does.
bool NET_hostProxySettings(ProxySettings* out);

#endif
