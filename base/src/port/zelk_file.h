// The file-system port: the VM's paths (UTF-16, '/' separators) over the platform's file
// API, with the storage quota of the base directory, and the directory listing used by the
// file natives. Results: 0 success, -1 failure; reads -3 at end of file.
#pragma once

#include <cstdint>

#include "wce/types.h"

extern "C" {

typedef HANDLE FileHandle;
// {first-call flag, search handle}: the state of one directory listing.
typedef intptr_t FileListState[2];

// Copies at most 258 characters into buffer (260 units) with '/' turned into '\' and a NUL;
// the count, or -1 for a longer path.
int OPL_file_toNativePath(const WCHAR* chars, int count, WCHAR* buffer);
// Opens (flags bit 0 read, bit 1 write: open or create) with shared read and write.
int OPL_file_open(const WCHAR* chars, int count, int flags, int ignored, FileHandle* handle);
// Reads up to n bytes; the count, -3 at end of file, -1 on failure.
int OPL_file_read(FileHandle handle, void* buffer, int n);
// Writes n bytes within the free quota; the count or -1.
int OPL_file_write(FileHandle handle, const void* bytes, int n);
// Moves to position, growing the file within the quota when beyond the end; 0 or -1.
int OPL_file_seek(FileHandle handle, int position);
// Sets the end at length (keeping an earlier position); the quota gets shrunk bytes back.
int OPL_file_truncate(FileHandle handle, int length);
// Writes buffered data; "not supported" counts as success.
int OPL_file_flush(FileHandle handle);
// Closes the handle; 0 or -1.
int OPL_file_close(FileHandle handle);
// Why the calling thread's last failing call of this port failed, as far as a user can act on
// it: OPL_FILE_NO_SPACE (the storage or its quota is full), OPL_FILE_NOT_WRITABLE (a read-only
// file or folder), 0 for anything else.
enum { OPL_FILE_NO_SPACE = 1, OPL_FILE_NOT_WRITABLE = 2 };
int OPL_file_lastFailure();
// The size of a file; -1 on error (directories included).
int OPL_file_fileSize(const WCHAR* chars, int count);
// -1 missing, 1 file, 2 directory.
int OPL_file_getType(const WCHAR* chars, int count);
// Deletes a file or an empty directory, giving a file's size back to the quota.
int OPL_file_delete(const WCHAR* chars, int count);
// Renames when the new path does not exist.
int OPL_file_rename(const WCHAR* oldChars, int oldCount, const WCHAR* newChars, int newCount);
// Puts the file oldChars in the place of newChars in one step that a power loss cannot split:
// its data flushed to disk, renamed over an existing target (never a directory or an open
// file), the directory synced; the target's bytes go back to the quota. 0 or -1.
int OPL_file_replace(const WCHAR* oldChars, int oldCount, const WCHAR* newChars, int newCount);
// Creates one directory.
int OPL_file_mkdir(const WCHAR* chars, int count);
// Bytes of the files in a directory (and below it when includeSubdirectories); -1 on failure.
int OPL_file_directorySize(const WCHAR* chars, int count, int includeSubdirectories);
// Last-write time in ms since 1970; -1 on error or a zero time.
int64_t OPL_file_lastModified(const WCHAR* chars, int count);
// The volume's total bytes limited to the maximum storage; -1 on failure.
int OPL_file_totalSize(const WCHAR* chars, int count);
// min(volume free bytes, maximum storage - bytes below the path's directory), >= 0; -1 on failure.
int OPL_file_availableSize(const WCHAR* chars, int count);
// Reads attributes and writes (wanted & mask) | (current & ~mask) when they differ; 0 or -1.
int OPL_file_updateAttributes(const WCHAR* chars, int count, DWORD mask, DWORD* attributes);
int OPL_file_setHidden(const WCHAR* chars, int count, int hidden);
int OPL_file_setWritable(const WCHAR* chars, int count, int writable);
// Always 0 (every file is readable).
int OPL_file_setReadable(const WCHAR* chars, int count, int readable);
// 0 hidden, -1 not hidden or error.
int OPL_file_isHidden(const WCHAR* chars, int count);
// Always 0.
int OPL_file_canRead(const WCHAR* chars, int count);
// 0 writable, -1 read-only or error.
int OPL_file_canWrite(const WCHAR* chars, int count);
// Starts a listing state {1, -1}.
void OPL_file_listOpen(FileListState state);
// The next entry of a directory (path ending in a separator) as prefix + name ('/' after a
// directory) into output (capacity in bytes); its length, 0 at the end, -1 on error.
int OPL_file_listNext(const WCHAR* chars, int count, WCHAR* output, int capacity, int ignored,
                      FileListState state);
// Ends a listing.
void OPL_file_listClose(FileListState state);
// 0 for a valid file name (1..259 characters, no NUL or '\', '*' only in mode 3, ':' only at 1).
int OPL_file_checkName(const WCHAR* chars, int count, int mode);
// 0 (no access) when the resolved path is one of the runtime's own folders or lies below one
// (a '/' boundary, ASCII case ignored): the system folder "/Windows/" and the folders of
// "File.rootdir", "File.basedir", "Ams.securityroot", "Ams.local-install-dir" and
// "Ams.pending-install-dir"; also when it cannot be resolved or no base directory is set;
// else 3 (read and write).
int OPL_file_checkBaseDirAccess(const WCHAR* chars, int count);
// 1 when the resolved path is a protected folder (see above) or one of its ancestors, or it
// cannot be resolved: renaming or deleting it would move the runtime's own files; else 0.
int OPL_file_isProtectedAncestor(const WCHAR* chars, int count);
// 0 when the path, with its symbolic links resolved, stays inside the data root, out of the
// platform's own folder and inside root (a device path; empty: no root check); else -1.
int OPL_file_checkConfined(const WCHAR* chars, int count, const WCHAR* rootChars, int rootCount);
// The maximum storage from "File.maxStorageSize" (16 MB default).
int OPL_file_maxStorageSize();
// The free quota, computed on first use from the base directory.
int OPL_file_freeQuota();
// Sums the file sizes below the directory in buffer (length units); -1 when too long.
int OPL_file_sumDirectory(WCHAR* buffer, int length, void* findRecord, int recursive);
// Hooks of the VM loop.
int OPL_file_init();
void OPL_file_shutdown();
// Forgets the quota words (tests, and a change of "File.maxStorageSize" before first use).
void OPL_file_resetQuota();

}  // extern "C"
