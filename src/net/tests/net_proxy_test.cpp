// The host proxy settings: the URL forms the environment variables take, and their order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net_proxy.h"

namespace {

struct ProxyCase {
  const char* text;
  bool ok;
  const char* server;
  const char* login;
  const char* password;
};

TEST(ProxyUrl, Forms) {
  const ProxyCase cases[] = {
      {"http://proxy.example:3128/", true, "proxy.example:3128", "", ""},
      {"http://proxy.example:3128", true, "proxy.example:3128", "", ""},
      {"HTTP://10.0.0.1:8080", true, "10.0.0.1:8080", "", ""},
      {"proxy.example:3128", true, "proxy.example:3128", "", ""},
      {"proxy.example", true, "proxy.example:80", "", ""},
      {"http://user:secret@127.0.0.1:8888/", true, "127.0.0.1:8888", "user", "secret"},
      {"http://user@127.0.0.1:8888", true, "127.0.0.1:8888", "user", ""},
      {"http://us%40er:p%3Ass%2F@h:1", true, "h:1", "us@er", "p:ss/"},
      {"http://a:b@c@h:1", true, "h:1", "a", "b@c"},
      {"https://proxy.example:443", false, "", "", ""},
      {"socks5://proxy.example:1080", false, "", "", ""},
      {"http://proxy.example:0", false, "", "", ""},
      {"http://proxy.example:65536", false, "", "", ""},
      {"http://proxy.example:80x", false, "", "", ""},
      {"http://proxy.example:", false, "", "", ""},
      {"http://:8080", false, "", "", ""},
      {"http://[::1]:8080", false, "", "", ""},
      {"http://pro xy:8080", false, "", "", ""},
      {"http://proxy:8080/path", false, "", "", ""},
      {"http://:pw@proxy:8080", false, "", "", ""},
      {"http://u%4:pw@proxy:8080", false, "", "", ""},
      {"http://u%00:pw@proxy:8080", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const ProxyCase& c : cases) {
    ProxySettings p;
    p.server = "before";
    EXPECT_EQ(NET_parseProxyUrl(c.text, &p), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(p.server, c.server) << c.text;
      EXPECT_EQ(p.login, c.login) << c.text;
      EXPECT_EQ(p.password, c.password) << c.text;
    } else {
      EXPECT_EQ(p.server, "before") << "a refused text leaves the settings: " << c.text;
    }
  }
  EXPECT_FALSE(NET_parseProxyUrl(nullptr, nullptr));
}

TEST(ProxyUrl, LongSettingsAreRefused) {
  std::string host(kProxySettingMax, 'a');
  ProxySettings p;
  EXPECT_FALSE(NET_parseProxyUrl(("http://" + host + ":80").c_str(), &p)) << "server over the limit";
  std::string login(kProxySettingMax + 1, 'u');
  EXPECT_FALSE(NET_parseProxyUrl(("http://" + login + "@h:1").c_str(), &p)) << "login over the limit";
  std::string huge(100000, 'x');
  EXPECT_FALSE(NET_parseProxyUrl(huge.c_str(), &p));
}

TEST(HostProxy, VariablesInOrder) {
  const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"};
  for (const char* n : names) unsetenv(n);
  ProxySettings p;
  EXPECT_FALSE(NET_hostProxySettings(&p)) << "no variable, no proxy";
  setenv("HTTPS_PROXY", "http://d:4", 1);
  ASSERT_TRUE(NET_hostProxySettings(&p));
  EXPECT_EQ(p.server, "d:4");
  setenv("https_proxy", "http://c:3", 1);
  ASSERT_TRUE(NET_hostProxySettings(&p));
  EXPECT_EQ(p.server, "c:3");
  setenv("http_proxy", "socks5://a:1", 1);  // one that does not parse is passed over
  ASSERT_TRUE(NET_hostProxySettings(&p));
  EXPECT_EQ(p.server, "c:3");
  setenv("HTTP_PROXY", "http://u:p@b:2", 1);
  ASSERT_TRUE(NET_hostProxySettings(&p));
  EXPECT_EQ(p.server, "b:2");
  EXPECT_EQ(p.login, "u");
  setenv("http_proxy", "http://a:1", 1);
  ASSERT_TRUE(NET_hostProxySettings(&p));
  EXPECT_EQ(p.server, "a:1");
  EXPECT_EQ(p.login, "") << "the settings of the variable taken, nothing of another";
  for (const char* n : names) unsetenv(n);
}

}  // namespace
