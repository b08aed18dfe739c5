// The natives of com.zelk.io.NativeFile: direct natives that hand a path String's characters,
// a byte array's data at an offset, or a NativeFile's FileHandle to the file-system port
// (zelk_file) and return its result. Each checks its arguments first (null, ranges: Java
// exceptions), registers the references it holds on the NativeCallState stack, calls the
// port, and restores the stack before it returns. A NativeFile whose native-open flag is
// clear has no handle: its handle operations answer -1 (the Java side's IOException).
// The port never allocates or runs Java code, so the data pointers taken after registering
// stay valid for the call.
#include <cstdint>

#include "exceptions.h"
#include "layout.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "rtcheck.h"
#include "vmword.h"
#include "zelk_file.h"

namespace zelk {
namespace {

static_assert(sizeof(FileHandle) == 4 || sizeof(void*) != 4, "a FileHandle is one word on the device");

/// Throws NullPointerException for a null reference argument.
void requireNonNull(Addr o) {
  if (o == 0) throwKindFromNative(RtException::NullPointer, nullptr);
}

/// The length of a non-null array.
int32_t arrayLength(Addr a) {
  requireNonNull(a);
  return ptr<ArrayHeader>(a)->length;
}

/// Throws ArrayIndexOutOfBoundsException unless [at, at + n) lies within the array.
void requireRange(Addr array, int32_t at, int32_t n) {
  int32_t length = arrayLength(array);
  if (at < 0 || n < 0 || at > length - n) throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
}

/// The NativeCallState entries of one native: registered on creation, dropped on return.
class HeldReferences {
 public:
  HeldReferences() : mark_(nativeCallStateMark()) {}
  ~HeldReferences() { restoreNativeCallState(mark_); }
  HeldReferences(const HeldReferences&) = delete;
  HeldReferences& operator=(const HeldReferences&) = delete;

  /// Registers a native variable that holds a reference.
  void hold(Addr* variable) {
    ZELK_CHECK(Zelk_nativeCallStateAdr + 1 < Zelk_nativeCallStateLimit,
               "(Zelk_nativeCallStateAdr + 1) < Zelk_nativeCallStateLimit");
    pushReferenceEntry(variable);
  }

 private:
  uint32_t* mark_;
};

/// The characters of a String.
const WCHAR* charsOf(Addr s) { return reinterpret_cast<const WCHAR*>(javaStringChars(s)); }

/// The path String of a NativeFile (never null: the constructor refuses null).
Addr pathOf(Addr file) { return loadWord(file + layout::NATIVE_FILE_PATH); }

/// Whether the NativeFile's native file is open.
bool isOpen(Addr file) { return loadByte(file + layout::NATIVE_FILE_NATIVE_OPEN) != 0; }

/// The FileHandle of an open NativeFile.
FileHandle handleOf(Addr file) {
  return reinterpret_cast<FileHandle>(static_cast<uintptr_t>(loadWord(file + layout::NATIVE_FILE_HANDLE)));
}

/// Forgets the handle: flag and handle word cleared.
void clearHandle(Addr file) {
  storeByte(file + layout::NATIVE_FILE_NATIVE_OPEN, 0);
  storeWord(file + layout::NATIVE_FILE_HANDLE, 0);
}

/// The port call fn(chars, count) over a path String argument; NullPointerException for null.
template <typename Result, typename Fn>
Result withPath(Addr path, Fn fn) {
  requireNonNull(path);
  HeldReferences held;
  held.hold(&path);
  return fn(charsOf(path), javaStringLength(path));
}

/// The port call fn(handle) for an open NativeFile; -1 when it has no handle.
template <typename Fn>
int32_t withHandle(Addr file, Fn fn) {
  requireNonNull(file);
  if (!isOpen(file)) return -1;
  HeldReferences held;
  held.hold(&file);
  return fn(handleOf(file));
}

/// The port call fn(handle, data + off, len) over a byte-array range of an open NativeFile.
template <typename Fn>
int32_t withBytes(Addr file, Addr bytes, int32_t off, int32_t len, Fn fn) {
  requireNonNull(file);
  requireRange(bytes, off, len);
  if (!isOpen(file)) return -1;
  HeldReferences held;
  held.hold(&file);
  held.hold(&bytes);
  return fn(handleOf(file), ptr<uint8_t>(bytes + layout::ARRAY_DATA + static_cast<uint32_t>(off)), len);
}

/// A port call's result for the Java side: a failure (-1) that the user can act on becomes
/// -4 (no space) or -5 (not writable), so that the IOException says why.
int32_t withReason(int32_t result) {
  if (result != -1) return result;
  switch (OPL_file_lastFailure()) {
    case OPL_FILE_NO_SPACE:
      return -4;
    case OPL_FILE_NOT_WRITABLE:
      return -5;
    default:
      return -1;
  }
}

/// The listing state of an int[2] (first-call flag, search handle); IllegalArgument when short.
void requireState(Addr state) {
  if (arrayLength(state) < 2) throwKindFromNative(RtException::IllegalArgument, nullptr);
}

/// The words of a state array.
int32_t* stateWords(Addr state) { return ptr<int32_t>(state + layout::ARRAY_DATA); }

}  // namespace
}  // namespace zelk

using namespace zelk;

extern "C" {

int32_t NativeFile_open(Addr file, int32_t mode) {
  requireNonNull(file);
  if (isOpen(file)) return 0;  // one handle per object: a second open would leak the first
  if ((mode & 3) == 0) return -1;
  HeldReferences held;
  held.hold(&file);
  Addr path = pathOf(file);
  held.hold(&path);
  FileHandle handle = nullptr;
  if (OPL_file_open(charsOf(path), javaStringLength(path), mode & 3, 0, &handle) != 0) return withReason(-1);
  storeWord(file + layout::NATIVE_FILE_HANDLE, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
  storeByte(file + layout::NATIVE_FILE_NATIVE_OPEN, 1);
  return 0;
}

int32_t NativeFile_read(Addr file, Addr bytes, int32_t off, int32_t len) {
  return withBytes(file, bytes, off, len,
                   [](FileHandle h, uint8_t* data, int32_t n) { return OPL_file_read(h, data, n); });
}

int32_t NativeFile_write(Addr file, Addr bytes, int32_t off, int32_t len) {
  return withBytes(file, bytes, off, len,
                   [](FileHandle h, uint8_t* data, int32_t n) { return withReason(OPL_file_write(h, data, n)); });
}

int32_t NativeFile_seek(Addr file, int32_t position) {
  return withHandle(file, [position](FileHandle h) { return withReason(OPL_file_seek(h, position)); });
}

int32_t NativeFile_truncate(Addr file, int32_t length) {
  return withHandle(file, [length](FileHandle h) { return OPL_file_truncate(h, length); });
}

int32_t NativeFile_flush(Addr file) {
  return withHandle(file, [](FileHandle h) { return withReason(OPL_file_flush(h)); });
}

int32_t NativeFile_close(Addr file) {
  int32_t result = withHandle(file, [](FileHandle h) { return OPL_file_close(h); });
  // The handle is gone either way: a failed close is not retried on a stale handle.
  clearHandle(file);
  return result;
}

void NativeFile_finalize(Addr file) {
  if (file == 0 || !isOpen(file)) return;
  OPL_file_close(handleOf(file));
  clearHandle(file);
}

int32_t NativeFile_fileSize(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_fileSize(c, n); });
}

int32_t NativeFile_getType(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_getType(c, n); });
}

int32_t NativeFile_delete(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_delete(c, n); });
}

int32_t NativeFile_rename(Addr oldPath, Addr newPath) {
  requireNonNull(oldPath);
  requireNonNull(newPath);
  HeldReferences held;
  held.hold(&oldPath);
  held.hold(&newPath);
  return OPL_file_rename(charsOf(oldPath), javaStringLength(oldPath), charsOf(newPath), javaStringLength(newPath));
}

int32_t NativeFile_replace(Addr oldPath, Addr newPath) {
  requireNonNull(oldPath);
  requireNonNull(newPath);
  HeldReferences held;
  held.hold(&oldPath);
  held.hold(&newPath);
  return OPL_file_replace(charsOf(oldPath), javaStringLength(oldPath), charsOf(newPath), javaStringLength(newPath));
}

int32_t NativeFile_mkdir(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_mkdir(c, n); });
}

int32_t NativeFile_directorySize(Addr path, int32_t includeSubdirectories) {
  return withPath<int32_t>(path, [includeSubdirectories](const WCHAR* c, int n) {
    return OPL_file_directorySize(c, n, includeSubdirectories != 0 ? 1 : 0);
  });
}

int64_t NativeFile_lastModified(Addr path) {
  return withPath<int64_t>(path, [](const WCHAR* c, int n) { return OPL_file_lastModified(c, n); });
}

int32_t NativeFile_totalSize(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_totalSize(c, n); });
}

int32_t NativeFile_availableSize(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_availableSize(c, n); });
}

int32_t NativeFile_setHidden(Addr path, int32_t hidden) {
  return withPath<int32_t>(path, [hidden](const WCHAR* c, int n) { return OPL_file_setHidden(c, n, hidden != 0); });
}

int32_t NativeFile_setReadable(Addr path, int32_t readable) {
  return withPath<int32_t>(path,
                           [readable](const WCHAR* c, int n) { return OPL_file_setReadable(c, n, readable != 0); });
}

int32_t NativeFile_setWritable(Addr path, int32_t writable) {
  return withPath<int32_t>(path,
                           [writable](const WCHAR* c, int n) { return OPL_file_setWritable(c, n, writable != 0); });
}

int32_t NativeFile_isHidden(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_isHidden(c, n); });
}

int32_t NativeFile_canRead(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_canRead(c, n); });
}

int32_t NativeFile_canWrite(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_canWrite(c, n); });
}

int32_t NativeFile_checkName(Addr name, int32_t mode) {
  return withPath<int32_t>(name, [mode](const WCHAR* c, int n) { return OPL_file_checkName(c, n, mode); });
}

int32_t NativeFile_checkBaseDirAccess(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_checkBaseDirAccess(c, n); });
}

int32_t NativeFile_isProtectedAncestor(Addr path) {
  return withPath<int32_t>(path, [](const WCHAR* c, int n) { return OPL_file_isProtectedAncestor(c, n); });
}

int32_t NativeFile_checkConfined(Addr path, Addr root) {
  requireNonNull(path);
  requireNonNull(root);
  HeldReferences held;
  held.hold(&path);
  held.hold(&root);
  return OPL_file_checkConfined(charsOf(path), javaStringLength(path), charsOf(root), javaStringLength(root));
}

void NativeFile_listOpen(Addr state) {
  requireState(state);
  FileListState s;
  OPL_file_listOpen(s);
  stateWords(state)[0] = static_cast<int32_t>(s[0]);
  stateWords(state)[1] = static_cast<int32_t>(s[1]);
}

int32_t NativeFile_listNext(Addr path, Addr buffer, Addr state) {
  requireNonNull(path);
  int32_t capacity = arrayLength(buffer);
  requireState(state);
  HeldReferences held;
  held.hold(&path);
  held.hold(&buffer);
  held.hold(&state);
  FileListState s = {stateWords(state)[0], stateWords(state)[1]};
  // The port takes the capacity in bytes and writes a terminating unit after the entry.
  int32_t n = OPL_file_listNext(charsOf(path), javaStringLength(path),
                                ptr<WCHAR>(buffer + layout::ARRAY_DATA), 2 * capacity, 0, s);
  stateWords(state)[0] = static_cast<int32_t>(s[0]);
  stateWords(state)[1] = static_cast<int32_t>(s[1]);
  return n;
}

void NativeFile_listClose(Addr state) {
  requireState(state);
  FileListState s = {stateWords(state)[0], stateWords(state)[1]};
  OPL_file_listClose(s);
  stateWords(state)[1] = -1;
}

}  // extern "C"
