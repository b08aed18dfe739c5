// The file API of the platform layer over the data root: create/open with share modes,
// read, write, seek, end of file, flush, size, attributes, times, delete, directories,
// rename, directory search and free disk space. Paths are device paths (see dataroot.h).
#pragma once

#include "wce/kernel.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
};

// Opens or creates a file. access 0 opens for attribute queries only; directories cannot
// be opened. Conflicting share modes within this process give ERROR_SHARING_VIOLATION.
// Returns INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* sa,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to n bytes at the file pointer; *read = 0 at end of file (still TRUE).
BOOL ReadFile(HANDLE file, void* buffer, DWORD n, DWORD* read, void* overlapped);
// Writes n bytes at the file pointer; *written gets the count.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD n, DWORD* written, void* overlapped);
// Moves the file pointer (64-bit when high is given); returns its new low word, or
// INVALID_SET_FILE_POINTER with the error set. Positions beyond the end are allowed.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
// Cuts or extends the file at the file pointer.
BOOL SetEndOfFile(HANDLE file);
// Writes buffered data to the disk.
BOOL FlushFileBuffers(HANDLE file);
// The size's low word (high word through *high); INVALID_FILE_SIZE with an error on failure.
DWORD GetFileSize(HANDLE file, DWORD* high);
// Creation, last access and last write times of an open file; null pointers are skipped.
BOOL GetFileTime(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written);

// The attributes of a path, INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD GetFileAttributesW(LPCWSTR path);
// Sets read-only and hidden (other bits are accepted and ignored).
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
// Deletes a file (not a directory).
BOOL DeleteFileW(LPCWSTR path);
// Creates one directory; its parent must exist.
BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* sa);
// Removes an empty directory.
BOOL RemoveDirectoryW(LPCWSTR path);
// Renames a file or directory; fails with ERROR_ALREADY_EXISTS when the new name exists.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
// Renames a regular file. MOVEFILE_REPLACE_EXISTING takes the place of an existing file in
// one step (never a directory, never a file open in this process: ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION); MOVEFILE_WRITE_THROUGH first writes the file's data to disk and
// afterwards the changed directories, so that after a power loss the target holds the old
// or the new content whole. Source and target being one file: ERROR_INVALID_PARAMETER.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);

// Starts a search for "dir\pattern" ('*' and '?' wild cards, case ignored); returns the
// search handle and the first entry, or INVALID_HANDLE_VALUE (ERROR_NO_MORE_FILES when the
// directory exists and nothing matches, ERROR_PATH_NOT_FOUND when it does not exist).
// The entries "." and ".." are reported like the host's directory does.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// The next entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
// Ends a search.
BOOL FindClose(HANDLE search);

namespace wce {
// Test builds (ZELK_TEST_FACILITIES): the environment variable ZELK_KILL_AT_FILE_CHANGE=n
// ends the process with SIGKILL just before its n-th file change (a write, a truncation, a
// rename or a delete through this API), as a power loss or a kill would. Release builds
// ignore it.
void noteFileChange();
// Test builds: arms the kill point at the n-th change from now (0 disarms); the environment
// is then no longer read.
void armKillPoint(int n);
}  // namespace wce

// Free bytes for the caller, total bytes and total free bytes of the volume holding dir.
BOOL GetDiskFreeSpaceExW(LPCWSTR dir, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);
