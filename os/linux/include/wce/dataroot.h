// The data root: the host directory that stands for the device's whole file system. Every
// device path ("\Windows\appdb\selector.utf") maps below it and none may leave it.
#pragma once

#include <string>

#include "wce/types.h"

namespace wce {

// The host path of the data root (no trailing '/'), created with its parents on first use.
// Chosen by setDataRoot, else the setting ZELK_DATA_ROOT, else $HOME/.zelk, else ./zelk-data.
const std::string& dataRoot();
// Chooses the data root for the rest of the process (tests, command-line settings).
void setDataRoot(const std::string& hostPath);
// Maps a device path ('\' or '/' separators, absolute or relative to the device root) to a
// host path below the data root; false (ERROR_INVALID_NAME / ERROR_ACCESS_DENIED) for an
// empty path, a NUL, or ".." that would climb above the device root.
bool mapDevicePath(LPCWSTR devicePath, std::string* hostPath);
// The same for a UTF-8 device path.
bool mapDevicePath(const std::string& devicePath, std::string* hostPath);
// Name of the folder of the platform's own state directly below the data root; device paths
// cannot reach it and directory searches do not show it.
extern const char* const kStateDirName;
// A directory below the data root for the platform's own state (registry, locks), created on use.
std::string platformStateDir();
// Creates a directory and its parents; true when it exists afterwards (else errno says why).
bool makeDirectories(const std::string& hostPath);
// Why the lock folder below platformStateDir could not be used the last time a named mutex
// needed it ("<host path>: <the host's words>"); empty while it never failed.
std::string lockFolderProblem();

}  // namespace wce
