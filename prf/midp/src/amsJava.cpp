// The application manager's natives bound into the class library: the command-state store of
// com.zelk.ams.Main, the event queue of com.zelk.ams.AmsEventHandler and the installable-file
// search. All are direct natives; only the search allocates (its result), so the arrays the
// others get stay where they are.
#include <cstdint>

#include <string>

#include "amsNative.h"
#include "exceptions.h"
#include "nativeentries.h"
#include "layout.h"
#include "managerMenu.h"
#include "objectmodel.h"
#include "vmword.h"

using zelk::Addr;
using zelk::RtException;

namespace {

/// The bytes of a Java byte array and its length; NullPointerException for null.
uint8_t* bytesOf(Addr array, int32_t* length) {
  if (array == 0) zelk::throwKindFromNative(RtException::NullPointer, nullptr);
  *length = zelk::ptr<zelk::ArrayHeader>(array)->length;
  return zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA);
}

}  // namespace

extern "C" {

int32_t Java_com_zelk_ams_Main_nativeSaveCommandState(Addr bytes) {
  int32_t length = 0;
  uint8_t* data = bytesOf(bytes, &length);
  return amsStoreCommandState(data, length) ? 1 : 0;
}

int32_t Java_com_zelk_ams_Main_nativeStoredCommandStateLength() { return amsStoredCommandStateLength(); }

void Java_com_zelk_ams_Main_nativeTakeCommandState(Addr bytes) {
  if (bytes == 0) {
    amsTakeCommandState(nullptr, 0);
    return;
  }
  int32_t length = 0;
  uint8_t* data = bytesOf(bytes, &length);
  amsTakeCommandState(data, length);
}

// The manager's native menu table: its size and group sizes, then one entry at a time (the
// label as a NUL-terminated copy). An entry 0 that already holds the label answers false.
void Java_com_zelk_ams_Manager_setManagerMenu(int32_t count, int32_t firstGroup, int32_t secondGroup) {
  CommandManager_setManagerMenu(count, firstGroup, secondGroup);
}

int32_t Java_com_zelk_ams_Manager_setManagerMenuEntry(int32_t index, Addr label, int32_t priority, int32_t group,
                                                      int32_t flag) {
  std::u16string text;
  if (label != 0) {
    const uint16_t* chars = zelk::javaStringChars(label);
    text.assign(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(zelk::javaStringLength(label)));
  }
  return CommandManager_setManagerMenuEntry(index, reinterpret_cast<const uint16_t*>(text.c_str()), priority, group,
                                            flag) != 0 ? 1 : 0;
}

// The installable files of the device's store as one String ("path;" each); the only native
// here that allocates (the result), after the walk has finished.
Addr Java_com_zelk_ams_Installer_nListInstallableFiles() {
  std::u16string list = AMS_listInstallableFiles();
  return Zelk_NewStringFromUnicode(reinterpret_cast<const uint16_t*>(list.data()), static_cast<int32_t>(list.size()));
}

int32_t Java_com_zelk_ams_AmsEventHandler_createEventQueue() { return AMS_createEventQueue(); }

int32_t Java_com_zelk_ams_AmsEventHandler_destroyEventQueue() { return AMS_destroyEventQueue(); }

}  // extern "C"
