// The SMS natives of com.zelk.wma.SmsConnection and SmsReceiveThread: direct natives over the
// SMS layer of wma_sms.cpp. A received message stays in native memory while the receive
// thread copies it out (its numbers through an int array, the sender and the payload as new
// byte arrays of their real lengths), then is freed; only the VM thread runs them.
#include <cstdint>
#include <cstring>
#include <string>

#include "layout.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "push_registry.h"
#include "vmstart.h"
#include "vmword.h"
#include "wma_sms.h"
#include "zelk_asynch.h"

using zelk::Addr;

namespace {

// The message the receive thread is copying out, or null.
WmaMessage* gHeld = nullptr;

// Slots of the receive thread's info array.
enum : int32_t {
  kInfoSourcePort = 0,
  kInfoDestinationPort = 1,
  kInfoEncoding = 2,
  kInfoTimeLow = 3,
  kInfoTimeHigh = 4,
  kInfoPayloadLength = 5,
  kInfoSenderLength = 6,
  kInfoSlots = 7,
};

int32_t lengthOf(Addr array) { return zelk::ptr<zelk::ArrayHeader>(array)->length; }

// A new byte array holding the bytes, or 0 when memory is short.
Addr byteArrayOf(const uint8_t* bytes, int32_t length) {
  Addr a = Zelk_NewByteArrayOrNull(length);
  if (a != 0 && length > 0) std::memcpy(zelk::ptr<uint8_t>(a + zelk::layout::ARRAY_DATA), bytes, static_cast<size_t>(length));
  return a;
}

// A message to this instance's own number is in its spool now: the readers need not wait
// for their next polling round.
void wakeIfOwn(Addr number) {
  const uint16_t* chars = zelk::javaStringChars(number);
  int32_t length = zelk::javaStringLength(number);
  const std::string& own = WMA_ownNumber();
  if (static_cast<size_t>(length) != own.size()) return;
  for (int32_t i = 0; i < length; ++i) {
    if (chars[i] != static_cast<unsigned char>(own[static_cast<size_t>(i)])) return;
  }
  WMA_wakeReceiver();
  PUSH_wakeListener();
}

}  // namespace

extern "C" {

// 1 sent, 0 a later segment failed, -1 refused before the first segment.
int32_t SmsConnection_sendText(Addr number, int32_t localPort, int32_t destinationPort, int32_t type, Addr text) {
  if (number == 0 || text == 0) return -1;
  int32_t r = WMA_sendText(zelk::javaStringChars(number), zelk::javaStringLength(number), localPort, destinationPort,
                           type, zelk::javaStringChars(text), zelk::javaStringLength(text));
  if (r == 1) wakeIfOwn(number);
  return r;
}

// 1 sent, -1 on any failure.
int32_t SmsConnection_sendBinary(Addr number, int32_t localPort, int32_t destinationPort, Addr data) {
  if (number == 0 || data == 0) return -1;
  int32_t r = WMA_sendDatagram(zelk::javaStringChars(number), zelk::javaStringLength(number), localPort,
                               destinationPort, zelk::ptr<uint8_t>(data + zelk::layout::ARRAY_DATA), lengthOf(data));
  if (r == 1) wakeIfOwn(number);
  return r;
}

// 1 opened, 0 refused; -kPushIOException or -kPushConnectionNotFound from claiming a push entry.
int32_t SmsReceiveThread_openPort(int32_t port, int32_t flags) {
  int32_t error = kPushOk;
  int32_t r = WMA_openPort(port, flags, &error);
  return error != kPushOk ? -error : r;
}

void SmsReceiveThread_unregisterPort(int32_t port, int32_t flags) { WMA_unregisterPort(port, flags); }

// Inside the blocking-native loop: 1 with a message held and its numbers in info, else 0
// (with wait, the context then waits for the next message or the polling interval).
int32_t SmsReceiveThread_receive(Addr info, int32_t wait) {
  if (info == 0 || lengthOf(info) < kInfoSlots) return 0;
  WMA_freeMessage(gHeld);
  AsynchContext* c = Zelk_currentAsynchContext();
  int32_t state = c->state;
  gHeld = WMA_receiveIn(c);
  if (gHeld == nullptr && wait == 0) {
    // Nothing to wait for: the wait the layer set up is undone before the call returns.
    WMA_wakeReceiver();
    c->state = state;
    c->timeout = 0;
    c->cleanupHook = nullptr;
  }
  if (gHeld == nullptr) return 0;
  int32_t* out = zelk::ptr<int32_t>(info + zelk::layout::ARRAY_DATA);
  out[kInfoSourcePort] = gHeld->sourcePort;
  out[kInfoDestinationPort] = gHeld->destinationPort;
  out[kInfoEncoding] = gHeld->encoding;
  out[kInfoTimeLow] = static_cast<int32_t>(static_cast<uint64_t>(gHeld->time));
  out[kInfoTimeHigh] = static_cast<int32_t>(static_cast<uint64_t>(gHeld->time) >> 32);
  out[kInfoPayloadLength] = static_cast<int32_t>(gHeld->payloadLength);
  out[kInfoSenderLength] = gHeld->senderLength;
  return 1;
}

// The held message's sender address as a byte array of its real length (null: none held or
// no memory).
Addr SmsReceiveThread_sender() {
  if (gHeld == nullptr) return 0;
  return byteArrayOf(reinterpret_cast<const uint8_t*>(gHeld->sender), gHeld->senderLength);
}

// The held message's payload as a new byte array (null: none held or no memory).
Addr SmsReceiveThread_payload() {
  if (gHeld == nullptr) return 0;
  return byteArrayOf(gHeld->payload, static_cast<int32_t>(gHeld->payloadLength));
}

// Frees the held message.
void SmsReceiveThread_release() {
  WMA_freeMessage(gHeld);
  gHeld = nullptr;
}

}  // extern "C"
