// The registry of the platform layer: keys and values kept in one text file below the data
// root (".platform/registry.txt"), read on every open and written after every change.
#pragma once

#include "wce/types.h"

typedef struct RegistryKey* HKEY;

// The predefined roots.
HKEY registryRoot(int index);
#define HKEY_CURRENT_USER (registryRoot(1))
#define HKEY_LOCAL_MACHINE (registryRoot(2))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Opens a key below parent, creating it (and the keys above it) when missing; *disposition
// tells which. Returns ERROR_SUCCESS or an error code.
LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                     DWORD access, SECURITY_ATTRIBUTES* sa, HKEY* result, DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing.
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD options, DWORD access, HKEY* result);
// Closes an opened key.
LONG RegCloseKey(HKEY key);
// The value at index (in the order stored): name into name (*nameLength characters of room,
// set to the length without NUL), type and data (*dataLength bytes of room, set to the
// size). ERROR_NO_MORE_ITEMS past the end, ERROR_MORE_DATA when a buffer is too small.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataLength);
// One value by name, with the same buffer rules as RegEnumValueW.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataLength);
// Stores a value (REG_SZ data is UTF-16 with its NUL) and writes the registry file.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataLength);
// Removes a value and writes the registry file.
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
