// The media natives of com.zelk.media.NativePlayerPeer over the media port. All are direct
// natives; they check their array arguments before touching them, and none allocates on the
// Java heap, so array data stays where it is for the call. Handles are the engine's player
// ids. The blocking ones (a write, a drain) put the calling thread's AsynchContext into its
// wait state and return 0; the engine wakes it when the device has played the held chunk or
// the player closes.
#include <cstdint>

#include "exceptions.h"
#include "layout.h"
#include "media_port.h"
#include "objectmodel.h"
#include "vmword.h"
#include "zelk_asynch.h"
#include "zelk_os_links.h"

using zelk::Addr;

namespace {

constexpr int32_t kTypePcm = 3;
constexpr int32_t kCmdDrain = 12;
constexpr int32_t kTypeMidi = 2;
// The creation argument of a MIDI player without content: the MIDI device.
constexpr int32_t kCreateMidiDevice = 1;

/// The bytes [off, off + len) of a Java byte array (null only with len 0);
/// ArrayIndexOutOfBoundsException outside it.
const uint8_t* byteRange(Addr array, int32_t off, int32_t len) {
  if (array == 0) {
    if (len == 0) return nullptr;
    zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  }
  int32_t length = zelk::ptr<zelk::ArrayHeader>(array)->length;
  if (off < 0 || len < 0 || off > length - len) {
    zelk::throwKindFromNative(zelk::RtException::ArrayIndexOutOfBounds, nullptr);
  }
  return zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA) + off;
}

/// Hands the port's shutdown to the VM loop, which calls it at exit.
struct LinkShutdown {
  LinkShutdown() { OPL_os_links()->CPL_media_shutdown = CPL_media_shutdown; }
} gLinkShutdown;

}  // namespace

extern "C" {

int32_t MediaNative_createPlayer(Addr player, int32_t type, int32_t arg, Addr data, int32_t count) {
  (void)player;
  if (type == kTypeMidi && arg == kCreateMidiDevice) return CPL_media_createMidiDevice();
  const uint8_t* bytes = byteRange(data, 0, count);
  return CPL_media_createPlayer(type, bytes, count);
}

int32_t MediaNative_playerCommand(int32_t handle, int32_t type, int32_t command, int32_t value,
                                  int32_t b, int32_t c, Addr d) {
  (void)type;
  (void)b;
  (void)c;
  (void)d;
  return CPL_media_playerCommand(handle, command, value,
                                 command == kCmdDrain ? Zelk_currentAsynchContext() : nullptr);
}

int32_t MediaNative_getParameter(int32_t type, int32_t key) { return CPL_media_getPlayerParameter(type, key); }

int32_t MediaNative_openWaveOut(Addr player, int32_t type, int32_t format, int32_t handle, Addr data,
                                int32_t count) {
  (void)player;
  if (handle == 0) return 0;
  if (type != kTypePcm) return handle;
  const uint8_t* bytes = byteRange(data, 0, count);
  int32_t channels = format & 0xF;
  int32_t bits = (format >> 4) & 0xFF;
  int32_t rate = static_cast<int32_t>(static_cast<uint32_t>(format) >> 12);
  return CPL_media_openPcm(handle, channels, rate, bits, bytes, count);
}

int32_t MediaNative_streamWrite(Addr player, int32_t handle, int32_t type, Addr data, int32_t offset,
                                int32_t count, int32_t last) {
  (void)player;
  (void)type;
  const uint8_t* bytes = byteRange(data, offset, count);
  return CPL_media_streamWrite(handle, bytes, count, last, Zelk_currentAsynchContext());
}

// shortMidiEvent of a MIDI player: the message goes to its synthesizer.
int32_t MediaNative_echo(int32_t handle, int32_t status, int32_t data1, int32_t data2) {
  return CPL_media_shortMidiEvent(handle, status, data1, data2);
}

// longMidiEvent of a MIDI player: the messages in data[offset, offset + length) go to its
// synthesizer; the bytes taken, or -1.
int32_t MediaNative_unsupportedQuery(int32_t handle, Addr data, int32_t offset, int32_t length) {
  const uint8_t* bytes = byteRange(data, offset, length);
  return CPL_media_longMidiEvent(handle, bytes, length);
}

int32_t MediaNative_open() { return CPL_media_open(); }

int32_t MediaNative_close() { return CPL_media_close(); }

}  // extern "C"
