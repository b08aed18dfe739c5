// The links between the Java side and the device port (see zelk_vm_links.h).
#include "zelk_vm_links.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "heapreport.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "signalevents.h"
#include "vmnatives.h"
#include "m3g_kit.h"
#include "push_registry.h"
#include "wma_sms.h"
#include "vmnatives_lang.h"
#include "wce/kernel.h"
#include "zelk_os.h"
#include "zelk_vmport.h"

// The class image of the image builder, when one is linked into the executable.
extern "C" __attribute__((weak)) char zelk_class_image[];

namespace {

zelk::StartImage g_builtIn;

/// The byte count of a size setting; 0 (no limit) when it is absent or not a size (the
/// command line refuses such a value; one from the registry is not checked).
uint32_t sizeSetting(const char* text) {
  int32_t size = 0;
  return text != nullptr && OPL_os_parseByteSize(text, &size) != 0 ? static_cast<uint32_t>(size) : 0;
}

// The C heap report at each stop of the Java side, as the property asks (test builds only).
void setHeapReportSetting() {
#if ZELK_TEST_FACILITIES
  const char* on = OPL_os_getProperty(kHeapReportProperty);
  zelk::HeapReportPort port;
  if (on != nullptr && std::strcmp(on, "1") == 0) port = zelk::HeapReportPort{wce::heapBytesInUse, OutputDebugStringA};
  zelk::setHeapReport(port);
#endif
}

// Starts the Java side over the built-in image, with the start class the properties name.
void startBuiltIn(int count, char** argv) {
  const char* chosen = OPL_os_getProperty(kStartClassProperty);
  g_builtIn.startClass = chosen != nullptr && chosen[0] != 0 ? chosen : zelk::kDefaultStartClass;
  const char* stress = OPL_os_getProperty(kGcStressProperty);
  long n = stress != nullptr ? std::strtol(stress, nullptr, 10) : 0;
  zelk::setGcStressInterval(n > 0 && n < 0x7fffffff ? static_cast<uint32_t>(n) : 0);
  zelk::setHeapLimit(sizeSetting(OPL_os_getProperty(kHeapLimitProperty)));
  setHeapReportSetting();
  Zelk_StartVm(count, argv);
}

// The loop's slice of the Java side.
int runSlice(int ms) { return zelk::runJavaSide(ms); }
// The signal forms of the links take an untyped event.
void signalWithValue(void* event, int value) {
  Zelk_SignalEventWithValue(static_cast<zelk::SignalEvent*>(event), value);
}
void throwByCode(int code) { Zelk_ThrowByCode(code); }
void* newString(const uint16_t* chars, int count) {
  return zelk::ptr<void>(Zelk_NewStringFromUnicodeOrNull(chars, count));
}
void* newStringUtf(const char* text) { return zelk::ptr<void>(Zelk_NewStringUTFOrNull(text)); }
// The C heap in use as the value of its property while the report is on (test builds), 0
// for any other key.
zelk::Addr heapFigure(const uint16_t* chars, int32_t count) {
#if ZELK_TEST_FACILITIES
  uint64_t bytes = 0;
  size_t length = std::strlen(kHeapInUseProperty);
  if (count < 0 || static_cast<size_t>(count) != length || !zelk::heapInUse(&bytes)) return 0;
  for (size_t i = 0; i < length; i++) {
    if (chars[i] != static_cast<uint16_t>(kHeapInUseProperty[i])) return 0;
  }
  return Zelk_NewStringUTFOrNull(std::to_string(bytes).c_str());
#else
  return 0;
#endif
}

// System.getProperty's native side over the port's property list.
zelk::Addr nativeProperty(const uint16_t* chars, int32_t count) {
  zelk::Addr figure = heapFigure(chars, count);
  return figure != 0 ? figure : zelk::addrOf(OPL_os_nativeGetProperty(chars, count));
}
// The end of the Java side: native producers stop writing into its heap first.
void shutdownVm() {
  zelk::forgetEventQueue();
  Zelk_ShutdownVm();
}
// The end of the Java side when it does not end by itself in time (System.exit's way).
void requestExit(int code) { zelk::requestExit(code); }
// The push registry loads "pushlist.txt" from the base directory the properties name.
void pushLoad(int armAll) {
  const char* base = OPL_os_getBaseDir();
  if (base != nullptr) PUSH_setBaseDir(base);
  PUSH_load(armAll);
}
// The port's tick entry takes an int.
void setTickPeriod(int32_t us) { OPL_os_setTickPeriod(us); }

// ---- the Java side's entries of the event paths' VM port (references are addresses) ----

static_assert(sizeof(JRef) == sizeof(zelk::Addr), "a native reference is one 32-bit address");

/// The address a native reference holds.
zelk::Addr addressOf(JRef r) { return zelk::addrOf(r); }
/// A native reference to an address.
JRef refTo(zelk::Addr a) { return zelk::ptr<void>(a); }

void portSignalEvent(JRef e) { Zelk_SignalEvent(static_cast<zelk::SignalEvent*>(e)); }
JRef portThreadAsynchEvent() { return Zelk_GetThreadAsynchEvent(); }
void portFatalError(const char* message) { zelk::fatalError(message); }
JRef portNewIntArray(int32_t n) { return refTo(Zelk_NewIntArrayOrNull(n)); }
int32_t* portIntArrayData(JRef a) { return zelk::ptr<int32_t>(addressOf(a) + zelk::layout::ARRAY_DATA); }
JRef portNewString(const uint16_t* chars, int32_t n) { return refTo(Zelk_NewStringFromUnicodeOrNull(chars, n)); }
JRef portNewObjectArray(int32_t n) { return refTo(Zelk_NewObjectArrayOrNull(n)); }
void portSetElement(JRef array, int32_t i, JRef value) {
  zelk::storeWord(addressOf(array) + zelk::layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i), addressOf(value));
}
void portPushReference(JRef* slot) { zelk::pushReferenceEntry(reinterpret_cast<zelk::Addr*>(slot)); }
void portPopReferences(int32_t n) { zelk::restoreNativeCallState(zelk::nativeCallStateMark() - n); }

/// Fills the VM port's slots that the Java side serves: signalling, the thread's
/// asynchronous-call event, the fatal report, the objects and native references of the
/// upcall drain, and the delivery of upcall events to the Java handlers of their kind
/// (through the request broker).
void linkVmPort() {
  ZelkVmPort port = zelkVmPort();
  port.signalEvent = portSignalEvent;
  port.threadAsynchEvent = portThreadAsynchEvent;
  port.fatalError = portFatalError;
  port.newIntArrayOrNull = portNewIntArray;
  port.intArrayData = portIntArrayData;
  port.newStringFromUnicodeOrNull = portNewString;
  port.newObjectArrayOrNull = portNewObjectArray;
  port.setObjectArrayElement = portSetElement;
  port.pushReference = portPushReference;
  port.popReferences = portPopReferences;
  port.dispatchUpcall = Zelk_DispatchUpcall;
  Zelk_setVmPort(&port);
}

}  // namespace

zelk::VmPortServices OPL_vm_portServices() {
  return zelk::VmPortServices{Zelk_getHeapArea,        Zelk_releaseHeapArea,    setTickPeriod,
                              OPL_os_startTickTimer,   OPL_os_restartTickTimer, OutputDebugStringA,
                              Zelk_setVmStateListener, OPL_os_standardOutput};
}

void OPL_vm_linkWithPort(const zelk::StartImage* image) {
  if (image == nullptr) {
    if (zelk_class_image == nullptr) return;
    g_builtIn = zelk::startImageAt(zelk::addrOf(zelk_class_image), zelk::kDefaultStartClass);
    image = &g_builtIn;
  }
  bool builtIn = image == &g_builtIn;
  zelk::setStartImage(image);
  zelk::setVmPortServices(OPL_vm_portServices());
  zelk::setNativePropertyLookup(nativeProperty);
  zelk::setVmStatePort({Zelk_reportVmState, Zelk_setVmStateListener});
  ZelkLinks* links = OPL_os_links();
  links->Zelk_StartVm = builtIn ? startBuiltIn : Zelk_StartVm;
  links->Zelk_RunSlice = runSlice;
  links->Zelk_GetExitCode = Zelk_GetExitCode;
  links->Zelk_ShutdownVm = shutdownVm;
  links->Zelk_RequestExit = requestExit;
  links->Zelk_Tick = Zelk_Tick;
  links->Zelk_SignalEventWithValue = signalWithValue;
  links->Zelk_ThrowByCode = throwByCode;
  links->Zelk_NewString = newString;
  links->Zelk_NewStringUTF = newStringUtf;
  links->M3G_Engine_init = M3G_Engine_init;
  links->M3G_Engine_term = M3G_Engine_term;
  links->PUSH_load = pushLoad;
  links->PUSH_armAll = PUSH_armAll;
  links->PUSH_resetAfterRestart = PUSH_resetAfterRestart;
  links->PUSH_shutdown = PUSH_shutdown;
  links->WMA_releaseAppPorts = WMA_releaseAppPorts;
  linkVmPort();
}
