// Module string resources and the user interface language. A resource module is a text file
// shipped beside the executable (or below the data root), one "number<TAB>text" line per
// string, UTF-8, with "\n", "\t" and "\\" escapes; every stored string carries its
// terminating NUL, as resource compilers store null-terminated strings.
#pragma once

#include "wce/types.h"

typedef struct ResourceModule* HMODULE;
typedef HMODULE HINSTANCE;

// Loads a resource module by file name: looked up in the executable's folder, then in the
// data root's "\Windows\" folder; null with ERROR_FILE_NOT_FOUND when missing.
HMODULE LoadLibraryW(LPCWSTR fileName);
// The executable's own module for null, else a loaded module of that file name or null.
HMODULE GetModuleHandleW(LPCWSTR name);
// The executable's path as a device-style string ("\..." of the host path), into buffer.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Copies string id into buffer (at most size - 1 characters and a NUL) and returns the
// number copied; 0 when the module has no such string.
int LoadStringW(HMODULE module, UINT id, LPWSTR buffer, int size);
// Registers the strings of the executable's own module (a resource text as above).
void SetOwnModuleStrings(const char* resourceText);
// The user's UI language id, derived from LC_ALL, LC_MESSAGES or LANG (0x0409 when unknown).
LANGID GetUserDefaultUILanguage();
// The language id for a POSIX locale name such as "de_AT.UTF-8" (0x0409 when unknown).
LANGID languageIdOfLocaleName(const char* name);
