// The links between the Java side and the device port (see zelk_vm_links.h).
#include "zelk_vm_links.h"

#include "nativeentries.h"
#include "signalevents.h"
#include "vmnatives_lang.h"
#include "wce/kernel.h"
#include "zelk_os.h"

// The class image of the image builder, when one is linked into the executable.
extern "C" __attribute__((weak)) char zelk_class_image[];

namespace {

zelk::StartImage g_builtIn;
// Property naming the start class in place of the application manager's entry (a class of
// the image with a static main(String[]); set with -Dcom.zelk.vm.startClass=<name>).
constexpr const char* kStartClassProperty = "com.zelk.vm.startClass";

// Starts the Java side over the built-in image, with the start class the properties name.
void startBuiltIn(int count, char** argv) {
  const char* chosen = OPL_os_getProperty(kStartClassProperty);
  g_builtIn.startClass = chosen != nullptr && chosen[0] != 0 ? chosen : zelk::kDefaultStartClass;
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
// System.getProperty's native side over the port's property list.
zelk::Addr nativeProperty(const uint16_t* chars, int32_t count) {
  return zelk::addrOf(OPL_os_nativeGetProperty(chars, count));
}
// The end of the Java side: native producers stop writing into its heap first.
void shutdownVm() {
  zelk::forgetEventQueue();
  Zelk_ShutdownVm();
}
// The port's tick entry takes an int.
void setTickPeriod(int32_t us) { OPL_os_setTickPeriod(us); }

}  // namespace

zelk::VmPortServices OPL_vm_portServices() {
  return zelk::VmPortServices{Zelk_getHeapArea,        Zelk_releaseHeapArea,    setTickPeriod,
                              OPL_os_startTickTimer,   OPL_os_restartTickTimer, OutputDebugStringA,
                              Zelk_setVmStateListener};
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
  links->Zelk_Tick = Zelk_Tick;
  links->Zelk_SignalEventWithValue = signalWithValue;
  links->Zelk_ThrowByCode = throwByCode;
  links->Zelk_NewString = newString;
  links->Zelk_NewStringUTF = newStringUtf;
}
