// The OS port of the runtime: start-up and command line, the VM loop with its control block,
// tick and clock, locale and localized resources, string conversions, CRC-32, and the device
// services (LED, phone); the system properties, which natives below the port use too, are
// declared in zelk_os_props.h (base/src/port). C linkage for the natives and Java glue.
#pragma once

#include <cstdint>
#include <string>

#include "wce/resources.h"
#include "wce/types.h"
#include "zelk_os_links.h"
#include "zelk_os_props.h"

extern "C" {

// ---- start-up and command line ----

// {argument count, VM argument vector}: what the Java side is started with.
struct VmStartBlock {
  int32_t count;
  char** argv;
};

// The process entry behind main(): the whole start-up for one command line (without the
// program name); returns the process exit code.
int OPL_os_winMain(LPCWSTR commandLine);
// Platform hook before the command line is read; 1 to go on, 0 (with its line on stderr) when
// a setting of the platform is none it takes (ZELK_SCREEN).
int OPL_os_initPlatform();
// Turns the string values of the properties registry key into properties; 1 when the key
// was opened or created.
int OPL_os_loadRegistryProperties();
// Splits a command line into fresh strings, entry 0 the program name: blanks and line breaks
// separate, an argument that begins with '"' runs to the closing quote (two quotes inside
// stand for one; without a closing quote it runs to the end); nothing is dropped.
WCHAR** OPL_os_splitCommandLine(LPCWSTR commandLine, int* count, LPCWSTR programName);
// Frees a vector made by OPL_os_splitCommandLine.
void OPL_os_freeArgv(int count, WCHAR** argv);
// Converts the arguments, checks single instance and memory, runs the VM thread; 0, -1 when
// the arguments cannot be converted, 1 when another runtime holds the data root and the
// request could not be handed to it (only an install goes to its window; a plain start with
// no arguments just brings it to the front).
int OPL_os_main(int count, WCHAR** argv);
// 1 first instance, 0 another exists (*window its window or null), -1 mutex failure.
int OPL_os_checkSingleInstance(LPCWSTR name, void** window);
// Gives up the hold a first instance took, once its run has ended.
void OPL_os_releaseSingleInstance(void);
// Writes a text (System.out's lines) to the process's standard output at once.
void OPL_os_standardOutput(const char* text);
// A heap UTF-8 copy of a wide string.
char* OPL_os_toUtf8(LPCWSTR s);
// A heap UTF-8 copy of an install URL with "file:\" -> "file:///", "wsp://" -> "http://", '\' -> '/'.
char* OPL_os_normalizeInstallUrl(LPCWSTR url);
// Parses the runtime's options into properties; returns the vector of the other arguments
// ("-help" among them, for the application manager), or null when an option has no valid
// value (an option is never taken for another's value): OPL_os_optionRefusal says why.
char** OPL_os_parseOptions(int count, char** argv, int* vmCount);
// The line (with its newline) that says why the last OPL_os_parseOptions refused; "" if it did not.
const char* OPL_os_optionRefusal();
// A size "<n>", "<n>K" or "<n>M" (K and M in either case), from 1 byte to 2^31 - 1 with nothing
// after it: 1 and the byte count in *out, else 0 and *out untouched.
int OPL_os_parseByteSize(const char* text, int32_t* out);
// The heap size word ("-heapsize" after clamping, 0 when absent; 8 MB once the VM runs).
int32_t OPL_os_getHeapSizeWord();
// Sets the heap size word (start-up and tests).
void OPL_os_setHeapSizeWord(int32_t size);
// The memory check: 1 when the free physical memory exceeds heap size word + 64 KB, else
// prints "Memory not enough : avil %d, need %d\n" (on stderr) and returns 0.
int OPL_os_checkMemory();
// Creates the VM thread (stack reservation 0x810000) for the start block; returns its handle.
HANDLE OPL_os_startVmThread(VmStartBlock* block);
// The VM thread: heap, directories, the VM loop, then "zelkclose"; returns 0.
DWORD OPL_os_vmThreadMain(LPVOID block);
// Fixes "File.rootdir", "File.basedir", "Ams.local-install-dir", "Ams.pending-install-dir".
void OPL_os_initDirectories();
// Frees the four directory strings.
void OPL_os_freeDirectories();
// The directories fixed by OPL_os_initDirectories (null before and after).
const char* OPL_os_getRootDir();
const char* OPL_os_getLocalInstallDir();
const char* OPL_os_getPendingInstallDir();
// A string ending in '/' ('\' also counts); frees s when a new string is returned.
char* OPL_os_withTrailingSlash(char* s);
// The Java heap block: with *size 0 on entry the heap base and size, else base 0, size 0.
void OPL_os_getHeapArea(void** base, int32_t* size);
// Gives a heap block back (nothing to do); returns its argument.
void* OPL_os_releaseHeapArea(void* block);
// Forwarders used by the heap.
void Zelk_getHeapArea(void** base, int32_t* size);
void* Zelk_releaseHeapArea(void* block);
// Bytes kept free below the first stack limit of the VM start.
int OPL_os_getNativeStackMargin();
// Reserves the Java heap (read-write-execute, page-aligned) of the heap size word; 0 or -1.
int OPL_os_allocateHeap();
// Returns the Java heap to the system.
void OPL_os_freeHeap();

// ---- VM loop and control block ----

typedef int (*VmStateCallback)(int passThrough, int commit, int oldState, int newState, int exitCode,
                               int requestParameter);

// The control block shared by the VM loop and the Java side.
struct VmControl {
  int32_t argCount;
  char** argv;
  volatile int32_t requestedState;    // followed directly by the parameter word
  volatile int32_t requestParameter;
  volatile int32_t currentState;
  volatile int32_t lastReportedState;
  void* listener;                     // the Java state SignalEvent, or null
  VmStateCallback callback;
};

// The VM loop: services, runs of the Java side with restarts, shutdown in order.
void OPL_os_runVm(int count, char** argv);
// The process's exit status after OPL_os_runVm: 1 when the last run of the Java side ended
// with the application manager's failure code (its command did not do what was asked) or
// could not start at all (the VM's negative codes), else 0.
int OPL_os_processStatus();
// Resets the control block for a run.
void Zelk_initVmControl(int count, char** argv, VmStateCallback callback);
// Requests a state; 1 when current = requested = last reported.
int Zelk_requestVmState(int state, int parameter, int* oldParameter);
// The Java side reports a transition; returns the callback's result.
int Zelk_reportVmState(int passThrough, int always0, int commit, int oldState, int newState, int exitCode);
// Registers (or clears) the Java state listener; returns the address of the request words.
volatile int32_t* Zelk_setVmStateListener(void* listener);
// One step of the loop; ms it may sleep (<= 0 at once, 0x7FFFFFFF nothing scheduled).
int Zelk_runVmStep(int ms);
// The control block (for tests and the Java side's glue).
VmControl* Zelk_getVmControl();
// The callback given to Zelk_initVmControl.
int OPL_os_vmStateCallback(int passThrough, int commit, int oldState, int newState, int exitCode,
                           int requestParameter);
// Asks for the end of the process.
void OPL_os_requestShutdown();
// Sets "zelkwakeup".
void OPL_os_wakeVm();
// Waits on "zelkwakeup" for at most ms.
void OPL_os_waitForWakeup(int ms);
// Creates "zelkwakeup" (auto-reset) when it does not exist yet; the same event otherwise.
HANDLE OPL_os_createWakeupEvent();
// Tick period in microseconds (ms = us / 1000); enables the tick.
void OPL_os_setTickPeriod(int microseconds);
// The tick period in ms (tests).
int OPL_os_getTickPeriod();
// Arms the one-shot tick timer.
void OPL_os_startTickTimer();
void OPL_os_restartTickTimer();
// The tick timer's callback (timer thread): raises the slice flag through Zelk_Tick.
void OPL_os_tickCallback(UINT id, UINT message, DWORD_PTR user, DWORD_PTR r1, DWORD_PTR r2);
// Milliseconds since 1970 of the wall clock.
int64_t OPL_os_currentTimeMillis();
int64_t OPL_os_nativeCurrentTimeMillis();
int64_t OPL_os_nativeCurrentTimeMicros();

// The clock's state and one step of it over a given counter and system-time source.
struct ClockState {
  int64_t base;        // ms since 1970, 0 = not set
  uint32_t counterAtBase;
  int64_t lastSync;
};
int64_t OPL_os_clockStep(ClockState* clock, uint32_t counterNow, int64_t (*systemTimeMillis)());
// The platform's UTC time in ms since 1970 (0 when it cannot be converted).
int64_t OPL_os_systemTimeMillis();

// ---- locale and localized texts (the properties: zelk_os_props.h) ----

// Sets the locale index (0..22) and "microedition.locale".
void OPL_os_setLocale(int index);
// The current locale index.
int OPL_os_getLocaleIndex();
// The locale text of an index, null outside 0..22.
const char* OPL_os_localeName(int index);
// The language id of a table entry, 0 outside 0..22.
LANGID OPL_os_localeLanguage(int index);
// The locale index for a Windows language id.
int OPL_os_localeIndexOfLanguage(LANGID language);
// Loads the localized resource module once (and sets the locale); returns it.
HMODULE OPL_os_loadResourceModule();
// The loaded resource module (loading it on first use).
HMODULE OPL_os_getResourceModule();
// Makes module the resource module from now on (a test lays down texts of its own); null
// leaves the next use to load the module as at start.
void OPL_os_setResourceModule(HMODULE module);
// The resource module's text with this id into out (capacity units, no terminator); its
// length, or -1 when there is none.
int OPL_os_resourceText(int id, uint16_t* out, int capacity);
// The text of group * 1000 + number (groups 2, 3, 4, 6, 7) into out (capacity units);
// its length, or -1 for "<unknown>".
int OPL_os_localizedText(int group, int number, uint16_t* out, int capacity);
// The native behind localized texts: a Java String of the text or "<unknown>".
void* OPL_os_getLocalizedString(int ignored, int group, int number);
// The native of LocalizedStrings.getLocalizedString (receiver ignored): the text as a
// String, or null when the library has no such text (or no String could be made).
void* LocalizedStrings_getLocalizedString(void* self, int group, int number);

// ---- string conversions and CRC-32 ----
int Zelk_utf16ToLatin1(const uint16_t* source, int count, char* destination, int size);
int Zelk_latin1ToUtf16(const char* source, int count, uint16_t* destination, int sizeInBytes);
int Zelk_utf16ToUtf8(const uint16_t* source, int count, char* destination, int size);
uint32_t Zelk_crc32(uint32_t running, const uint8_t* bytes, int count);

// ---- device services ----
// 1 switches the lights on (no limit), other values off; id 6 ignored; else throws code 17.
int DeviceProperties_setBooleanProperty(int id, int value);
// id 1: lights on for value ms (value > 0); ids 6, 8 ignored; else throws code 17.
int DeviceProperties_setIntProperty(int id, int value);
// Always throws code 17 (no string property in this port).
int DeviceProperties_getStringProperty(int id);
// True only for id 1.
int DeviceProperties_isPropertySupported(int id);
// LED 1 on for duration ms (-1 no limit, 0 off); 1, or 0 when the LED refuses.
int OPL_device_setNotificationLed(int duration);
// Lights state: on flag and end time (ms; 0 off, 0xFFFFFFFF no limit).
int OPL_device_lightsOn();
int64_t OPL_device_lightsEndTime();
// Places a voice call after the platform's prompt; 0 accepted, else -1.
int OPL_phone_makeCall(LPCWSTR number);

}  // extern "C"

// An argument as it goes into a command line that OPL_os_splitCommandLine gives it back from:
// as it is, or (when it is empty or holds a blank, a line break or a quote) in quotes with
// each quote inside doubled.
std::u16string OPL_os_quoteArgument(const std::u16string& arg);

// Settings the runtime reads from properties (set with -D<name>=<value> or the registry).
// The start class in place of the application manager's entry (a class of the image with a
// static main(String[])).
constexpr const char* kStartClassProperty = "com.zelk.vm.startClass";
// A full collection before every n-th allocation (a test mode), n from 1.
constexpr const char* kGcStressProperty = "com.zelk.vm.gcStress";
// The most bytes of heap a run may hold in all, a size as OPL_os_parseByteSize takes it.
constexpr const char* kHeapLimitProperty = "com.zelk.vm.heapLimit";
// 1: each stop of the Java side writes the C heap in use to the debug output (a test mode,
// in builds with the test facilities only), 0 (as unset) no report.
constexpr const char* kHeapReportProperty = "com.zelk.vm.heapReport";
// Read by Java code while the report is on: the C heap in use at the call, in bytes.
constexpr const char* kHeapInUseProperty = "com.zelk.vm.cHeapInUse";
// Settings of the application manager (Java) whose values the command line checks: the trace
// (0 off, 1 on) and the bound of an install's download waits in seconds, from 1.
constexpr const char* kAmsTraceProperty = "com.zelk.ams.trace";
constexpr const char* kDownloadTimeoutProperty = "com.zelk.ams.downloadTimeout";
