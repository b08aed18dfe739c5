// The SMS services the push registry arms, reads and frees, implemented by the SMS layer above
// the registry (src/wma): a port registered for the registry, the message it files, and the
// wake-up of the Java receive thread. Declared here so the registry stands below SMS.
#ifndef ZELK_NET_PUSH_SMS_H
#define ZELK_NET_PUSH_SMS_H

#include <cstdint>

enum : int32_t {
  kWmaMaxAddress = 256,  // bytes of a sender address
};

// One received message: what Java gets, after any joining.
struct WmaMessage {
  WmaMessage* next;
  char sender[kWmaMaxAddress + 1];
  int32_t senderLength;
  uint8_t kind;           // 2 text, 1 binary
  uint8_t encoding;       // 0 GSM, 1 binary, 2 UCS-2
  uint32_t payloadLength;
  int32_t sourcePort;     // -1 none
  int32_t destinationPort;  // -1 none
  int64_t time;           // send time, ms since 1970
  uint8_t* payload;
};

// Registers a port with the flags (kSmsPushOwned among them for the registry): 0, or an error.
int32_t WMA_registerPort(int32_t port, int32_t flags);
// Drops the registry's registration of a port.
void WMA_releasePort(int32_t port);
// Reads one message from the spool when the port has a registration and files it.
void WMA_receiveOne(int32_t port);
// Frees a message with its payload.
void WMA_freeMessage(WmaMessage* message);
// Wakes the Java receive thread's wait.
void WMA_wakeReceiver();

#endif
