// The socket natives of com.zelk.net.SocketConnectionBase and SocketConnectionImpl, the TLS
// session natives of SslSocketConnection (a session handle is the address of its native
// record), the certificate-store natives of PlatformCertStores, the network attach of new HTTP
// connections with the host's proxy settings, and the application manager's
// native request (the platform request hand-over to the main window) and the
// manager's browser start. All are direct
// natives that read the connection's native-open flag and socket handle (offsets from the image
// builder's field table), check their array arguments, call the socket layer and map its
// results to the codes the Java side turns into exceptions. The socket layer never allocates
// on the Java heap or runs Java code, so array data pointers stay valid for the call.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <new>
#include <string>

#include "classimage_layout.h"
#include "layout.h"
#include "nativeentries.h"
#include "net_certstore.h"
#include "net_launch.h"
#include "net_proxy.h"
#include "net_socket.h"
#include "net_tls.h"
#include "push_registry.h"
#include "wce/dataroot.h"
#include "wce/kernel.h"
#include "wce/window.h"
#include "zelk_os_props.h"
#include "zelk_platform_request.h"
#include "objectmodel.h"
#include "vmword.h"

using zelk::Addr;

namespace {

static_assert(field::SocketConnectionBase_nativeOpenKind == 'Z' && field::SocketConnectionBase_handleKind == 'I' &&
                  field::SocketConnectionBase_boundMsKind == 'I',
              "the socket natives read a boolean flag, an int handle and an int bound");

// The codes the Java side maps to exceptions (SocketConnectionBase names them alike).
enum : int32_t {
  kBadOption = -256,
  kNullBuffer = -257,
  kBadRange = -258,
  kIoFailure = -259,
  kTimedOut = -260,  // InterruptedIOException, as MIDP reports a time-out
  kRefused = -261,
};

bool gNetworkStarted = false;

bool isOpen(Addr conn) { return zelk::loadByte(conn + field::SocketConnectionBase_nativeOpen) != 0; }
int32_t handleOf(Addr conn) { return static_cast<int32_t>(zelk::loadWord(conn + field::SocketConnectionBase_handle)); }
// The bound of the connection's connect and of each of its reads in milliseconds; 0: none.
int32_t boundOf(Addr conn) { return static_cast<int32_t>(zelk::loadWord(conn + field::SocketConnectionBase_boundMs)); }

// Sets or clears the native-open flag and the handle.
void setSocket(Addr conn, bool open, int32_t handle) {
  zelk::storeByte(conn + field::SocketConnectionBase_nativeOpen, open ? 1 : 0);
  zelk::storeWord(conn + field::SocketConnectionBase_handle, static_cast<uint32_t>(handle));
}

// 0 when [off, off + len) lies within the array, else the code of the fault.
int32_t checkRange(Addr array, int32_t off, int32_t len) {
  if (array == 0) return kNullBuffer;
  int32_t length = zelk::ptr<zelk::ArrayHeader>(array)->length;
  if (off < 0 || len < 0 || off > length || len > length - off) return kBadRange;
  return 0;
}

// The element data of a byte array at an offset.
uint8_t* bytesAt(Addr array, int32_t off) { return zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA) + off; }

// The session of a handle.
TlsSession* sessionOf(int32_t handle) { return reinterpret_cast<TlsSession*>(static_cast<uintptr_t>(handle)); }

// The certificates of the two platform stores between their open and close.
CertificateList* gStores = nullptr;

// The device paths of the stores: the trusted roots, then the user's own (empty by default).
const char* const kStorePaths[] = {"\\Windows\\certs\\Root", "\\Windows\\certs\\My"};

}  // namespace

extern "C" {

int32_t SOCK_startNetwork() {
  if (gNetworkStarted) return 0;
  if (NET_startup() != 0) return -1;
  gNetworkStarted = true;
  return 0;
}

int32_t SOCK_isNetworkReady() { return SOCK_startNetwork() == 0 ? 1 : 0; }

int32_t SOCK_lookupHost(Addr host) {
  if (host == 0) return -1;
  uint32_t address = 0;
  int32_t r = NET_gethostbyname(zelk::javaStringChars(host), zelk::javaStringLength(host), &address);
  if (r == kAsynchWouldBlock) return r;
  return r == 0 ? static_cast<int32_t>(address) : -1;
}

// The lookup of a host within boundMs milliseconds: 0 with the address in result[0], -1 when
// the host is unknown, kTimedOut when the resolver took longer than the bound.
int32_t SOCK_lookupHostWithin(Addr host, int32_t boundMs, Addr result) {
  if (host == 0 || result == 0 || zelk::ptr<zelk::ArrayHeader>(result)->length < 1) return -1;
  uint32_t address = 0;
  int32_t r = NET_gethostbynameWithin(zelk::javaStringChars(host), zelk::javaStringLength(host), boundMs, &address);
  if (r == kAsynchWouldBlock) return r;
  if (r == kNetTimedOut) return kTimedOut;
  if (r != 0) return -1;
  *zelk::ptr<int32_t>(result + zelk::layout::ARRAY_DATA) = static_cast<int32_t>(address);
  return 0;
}

int32_t SOCK_connect(Addr conn, int32_t address, int32_t port) {
  int32_t socket = -1;
  int32_t r = NET_connectWithin(static_cast<uint32_t>(address), port, boundOf(conn), &socket);
  if (r == 0 || r == kAsynchWouldBlock) {
    setSocket(conn, true, socket);
    return 0;
  }
  setSocket(conn, false, -1);
  if (r == kNetTimedOut) return kTimedOut;
  return r == kNetRefused ? kRefused : kIoFailure;
}

int32_t SOCK_read(Addr conn, Addr array, int32_t off, int32_t len) {
  int32_t bad = checkRange(array, off, len);
  if (bad) return bad;
  if (!isOpen(conn)) return kIoFailure;
  int32_t r = NET_recvWithin(handleOf(conn), bytesAt(array, off), len, boundOf(conn));
  if (r == 0 || r == kAsynchWouldBlock) return -1;
  if (r == kNetTimedOut) return kTimedOut;
  return r == kNetFailed ? kIoFailure : r;
}

int32_t SOCK_write(Addr conn, Addr array, int32_t off, int32_t len) {
  int32_t bad = checkRange(array, off, len);
  if (bad) return bad;
  if (!isOpen(conn)) return kIoFailure;
  int32_t r = NET_send(handleOf(conn), bytesAt(array, off), len);
  return r < 0 ? kIoFailure : r;
}

int32_t SOCK_flush(Addr) { return 0; }

int32_t SOCK_available(Addr conn) {
  int32_t n = 0;
  if (!isOpen(conn) || NET_available(handleOf(conn), &n) != 0) return kIoFailure;
  return n;
}

int32_t SOCK_shutdown(Addr conn, int32_t how) {
  if (!isOpen(conn) || NET_shutdown(handleOf(conn), how) != 0) return kIoFailure;
  return 0;
}

int32_t SOCK_close(Addr conn) {
  if (!isOpen(conn)) return kIoFailure;
  int32_t r = NET_close(handleOf(conn));
  if (r == kAsynchWouldBlock) return 0;
  setSocket(conn, false, -1);
  return r == 0 ? 0 : kIoFailure;
}

void SOCK_finalize(Addr conn) {
  if (!isOpen(conn)) return;
  int32_t socket = handleOf(conn);
  setSocket(conn, false, -1);
  NET_closeNow(socket);
}

int32_t SOCK_getPort(Addr conn) {
  uint32_t address = 0;
  int32_t port = 0;
  if (!isOpen(conn) || NET_getPeerName(handleOf(conn), &address, &port) != 0) return kIoFailure;
  return port;
}

int32_t SOCK_getAddress(Addr conn) {
  uint32_t address = 0;
  int32_t port = 0;
  if (!isOpen(conn) || NET_getPeerName(handleOf(conn), &address, &port) != 0) return -1;
  return static_cast<int32_t>(address);
}

int32_t SOCK_getLocalPort(Addr conn) {
  uint32_t address = 0;
  int32_t port = 0;
  if (!isOpen(conn) || NET_getSockName(handleOf(conn), &address, &port) != 0) return kIoFailure;
  return port;
}

int32_t SOCK_getLocalAddress(Addr conn) {
  uint32_t address = 0;
  int32_t port = 0;
  if (!isOpen(conn) || NET_getSockName(handleOf(conn), &address, &port) != 0) return kIoFailure;
  return static_cast<int32_t>(address);
}

int32_t SOCK_getOption(Addr conn, int32_t option) {
  if (option < 0 || option > 4) return kBadOption;
  int32_t value = 0;
  if (!isOpen(conn) || NET_getSockOpt(handleOf(conn), option, &value) != 0) return -1;
  return value;
}

int32_t SOCK_setOption(Addr conn, int32_t option, int32_t value) {
  if (option < 0 || option > 4) return kBadOption;
  if (isOpen(conn) && NET_setSockOpt(handleOf(conn), option, value) == 0) return 0;
  return kIoFailure;
}

// The server connection's natives: the running suite's push registration of a port, else
// a listening socket of its own.

int32_t SSOCK_claimPush(int32_t port) {
  PushError error = kPushOk;
  PushEntry* e = PUSH_claimEntry(kPushSocket, port, &error);
  if (error == kPushIOException) return -1;
  if (error != kPushOk) return -2;
  return e ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(e)) : 0;
}

int32_t SSOCK_listen(int32_t port) {
  if (port < 0 || port > 65535 || SOCK_startNetwork() != 0) return kIoFailure;
  int32_t socket = -1;
  return NET_listen(port, &socket) == 0 ? socket : kIoFailure;
}

int32_t SSOCK_accept(int32_t listener, int32_t pushHandle, Addr client) {
  if (client == 0) return kNullBuffer;
  if (pushHandle != 0) {
    PushEntry* e = PUSH_firstEntry();
    while (e && static_cast<int32_t>(reinterpret_cast<uintptr_t>(e)) != pushHandle) e = e->next;
    if (e == nullptr) return kIoFailure;
    int32_t socket = -1;
    int32_t r = PUSH_takeAccepted(e, &socket);
    if (r < 0) return kIoFailure;
    if (r == 1) {
      setSocket(client, true, socket);
      return 1;
    }
    // The registry's listener wakes this thread when its next client passes the filter.
    AsynchContext* c = Zelk_currentAsynchContext();
    PUSH_waitOnEntry(c, e);
    c->state = kAsynchWaitRequested;
    c->timeout = 0;
    return 0;
  }
  if (listener < 0) return kIoFailure;
  uint32_t address = 0;
  int32_t port = 0, socket = -1;
  int32_t r = NET_accept(listener, &address, &port, &socket);
  if (r == kAsynchWouldBlock) return 0;
  if (r != 0) return kIoFailure;
  setSocket(client, true, socket);
  return 1;
}

int32_t SSOCK_localPort(int32_t listener) {
  uint32_t address = 0;
  int32_t port = 0;
  if (listener < 0 || NET_getSockName(listener, &address, &port) != 0) return kIoFailure;
  return port;
}

int32_t SSOCK_localAddress(int32_t listener, int32_t pushHandle) {
  if (pushHandle != 0) {
    // A claimed registration's port is held by the registry's own listening socket.
    listener = -1;
    for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) {
      if (static_cast<int32_t>(reinterpret_cast<uintptr_t>(e)) == pushHandle) listener = e->socketOrTimeHigh;
    }
  }
  uint32_t address = 0;
  int32_t port = 0;
  if (listener < 0 || NET_getSockName(listener, &address, &port) != 0) return -1;
  return static_cast<int32_t>(address);
}

void SSOCK_close(int32_t listener, int32_t pushHandle) {
  if (pushHandle != 0) {
    for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) {
      if (static_cast<int32_t>(reinterpret_cast<uintptr_t>(e)) == pushHandle) {
        PUSH_releaseFromApp(e);
        return;
      }
    }
    return;
  }
  if (listener >= 0) NET_closeNow(listener);
}

int32_t Java_com_zelk_net_SslSocketConnection_tlsCreate(Addr host) {
  if (host == 0) return 0;
  int32_t length = zelk::javaStringLength(host);
  if (length > 255) return 0;
  char name[256];
  const uint16_t* chars = zelk::javaStringChars(host);
  for (int32_t i = 0; i < length; ++i) name[i] = (chars[i] == 0 || chars[i] > 255) ? '?' : static_cast<char>(chars[i]);
  name[length] = 0;
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(TLS_create(name)));
}

void Java_com_zelk_net_SslSocketConnection_tlsFree(int32_t session) { TLS_free(sessionOf(session)); }

int32_t Java_com_zelk_net_SslSocketConnection_tlsAddAnchor(int32_t session, Addr array, int32_t off, int32_t len) {
  if (checkRange(array, off, len) != 0) return 0;
  return TLS_addTrustAnchor(sessionOf(session), bytesAt(array, off), len);
}

int32_t Java_com_zelk_net_SslSocketConnection_tlsFeed(int32_t session, Addr array, int32_t off, int32_t len) {
  if (checkRange(array, off, len) != 0) return 0;
  return TLS_feed(sessionOf(session), bytesAt(array, off), len);
}

int32_t Java_com_zelk_net_SslSocketConnection_tlsHandshake(int32_t session) { return TLS_handshake(sessionOf(session)); }

int32_t Java_com_zelk_net_SslSocketConnection_tlsDrain(int32_t session, Addr array, int32_t off, int32_t len) {
  if (checkRange(array, off, len) != 0) return 0;
  return TLS_drain(sessionOf(session), bytesAt(array, off), len);
}

int32_t Java_com_zelk_net_SslSocketConnection_tlsWrite(int32_t session, Addr array, int32_t off, int32_t len) {
  if (checkRange(array, off, len) != 0) return kTlsFailed;
  return TLS_write(sessionOf(session), bytesAt(array, off), len);
}

int32_t Java_com_zelk_net_SslSocketConnection_tlsRead(int32_t session, Addr array, int32_t off, int32_t len) {
  if (checkRange(array, off, len) != 0) return kTlsFailed;
  return TLS_read(sessionOf(session), bytesAt(array, off), len);
}

void Java_com_zelk_net_SslSocketConnection_tlsClose(int32_t session) { TLS_close(sessionOf(session)); }

int32_t Java_com_zelk_net_SslSocketConnection_tlsInfo(int32_t session, int32_t what) {
  TlsSession* s = sessionOf(session);
  switch (what) {
    case 0: return TLS_failureReason(s);
    case 1: return TLS_failureHadDnsNames(s);
    case 2: return TLS_version(s);
    default: return -1;
  }
}

int32_t Java_com_zelk_net_SslSocketConnection_tlsText(int32_t session, int32_t what, Addr array) {
  if (array == 0) return -1;
  int32_t length = zelk::ptr<zelk::ArrayHeader>(array)->length;
  char* buffer = reinterpret_cast<char*>(bytesAt(array, 0));
  TlsSession* s = sessionOf(session);
  return what == 0 ? TLS_cipherName(s, buffer, length) : TLS_peerCertificateText(s, buffer, length);
}

int32_t Java_com_zelk_net_PlatformCertStores_openStores() {
  delete gStores;
  gStores = new (std::nothrow) CertificateList;
  if (!gStores) return 0;
  for (const char* devicePath : kStorePaths) {
    std::string hostPath;
    if (wce::mapDevicePath(std::string(devicePath), &hostPath)) CERT_readStore(hostPath, gStores);
  }
  return static_cast<int32_t>(gStores->size());
}

int32_t Java_com_zelk_net_PlatformCertStores_certificateLength(int32_t i) {
  if (!gStores || i < 0 || static_cast<size_t>(i) >= gStores->size()) return -1;
  return static_cast<int32_t>((*gStores)[i].size());
}

int32_t Java_com_zelk_net_PlatformCertStores_copyCertificate(int32_t i, Addr array) {
  int32_t n = Java_com_zelk_net_PlatformCertStores_certificateLength(i);
  if (n < 0 || array == 0 || zelk::ptr<zelk::ArrayHeader>(array)->length != n) return -1;
  std::copy((*gStores)[i].begin(), (*gStores)[i].end(), bytesAt(array, 0));
  return n;
}

void Java_com_zelk_net_PlatformCertStores_closeStores() {
  delete gStores;
  gStores = nullptr;
}

// The HTTP client's proxy settings: the server ("host:port"), the login and the password.
constexpr const char* kProxyServerKey = "com.sun.midp.io.http.proxy";
constexpr const char* kProxyLoginKey = "com.sun.midp.io.http.proxy.login";
constexpr const char* kProxyPasswordKey = "com.sun.midp.io.http.proxy.password";

// The host's proxy settings into the client's three properties: 0 when no network use is
// held, when a proxy is set already (an option or the registry names it, and those win) or
// when the host names none; 1 when they were published.
int32_t NET_readProxySettings() {
  if (NET_networkUsers() <= 0) return 0;
  const char* set = OPL_os_getProperty(kProxyServerKey);
  if (set != nullptr && *set != 0) return 0;
  ProxySettings p;
  if (!NET_hostProxySettings(&p)) return 0;
  OPL_os_setProperty(kProxyServerKey, p.server.c_str());
  OPL_os_setProperty(kProxyLoginKey, p.login.empty() ? nullptr : p.login.c_str());
  OPL_os_setProperty(kProxyPasswordKey, p.password.empty() ? nullptr : p.password.c_str());
  return 1;
}

// The native of HttpConnectionBase.attachNetwork: a brief use of the network that learns its
// proxy settings.
int32_t NET_attachNetwork() {
  NET_acquireNetwork();
  int32_t r = NET_readProxySettings();
  NET_releaseNetwork();
  return r;
}

// The platform request (code 10): the URL goes to the main window, which takes only "tel:",
// "http:" and "https:" (exact case): 9 when it took it; anything else 0. Other codes 0.
int32_t AMS_nativeRequest(int32_t code, int32_t, Addr object) {
  if (code != 10 || object == 0) return 0;
  const uint16_t* chars = zelk::javaStringChars(object);
  std::u16string url(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(zelk::javaStringLength(object)));
  int32_t posted = OPL_ui_postPlatformRequest(reinterpret_cast<const WCHAR*>(url.c_str()));
  OutputDebugStringW((u"platform request: " + url + (posted ? u"" : u" (not for the platform)") + u"\n").c_str());
  return posted ? 9 : 0;
}

// The manager's browse command: the platform browser on its own page; 0 started, 1 no browser
// set, -1 it could not be started.
int32_t Java_com_zelk_ams_Manager_openBrowser() { return OPL_os_openBrowser(); }

}  // extern "C"
