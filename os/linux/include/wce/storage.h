// Storage cards and confinement of resolved paths. A storage card is a folder directly below
// the data root, named by its device path ("\Storage Card" is the folder "Storage Card").
// The layer keeps the set of inserted cards: the setting ZELK_STORAGE_CARDS (folder names
// separated by ';') names those present at start, and the storage-card notifications
// (wce::injectStorageCard, the input script's card-add and card-remove) insert and remove
// them. The first-card/next-card search walks that set in insertion order.
#pragma once

#include <string>
#include <vector>

#include "wce/files.h"

// Starts the walk over the inserted cards whose folder exists; INVALID_HANDLE_VALUE when
// there is none. data gets the card's folder name and attributes.
HANDLE FindFirstFlashCard(WIN32_FIND_DATAW* data);
// The next inserted card; FALSE at the end (ERROR_NO_MORE_FILES).
BOOL FindNextFlashCard(HANDLE search, WIN32_FIND_DATAW* data);

namespace wce {

// Inserts (added) or removes the card of a device path ("\SD", "SD", "/SD"); false when the
// path does not name one folder directly below the root, or the platform's own folder.
bool setStorageCardPresent(bool added, const std::u16string& devicePath);
// The folder names of the inserted cards, in insertion order.
std::vector<std::u16string> storageCards();
// Forgets the set so the next use reads the setting again (tests).
void resetStorageCards();

// The host path of a device path with every symbolic link of its existing part resolved
// and the missing rest appended lexically; false when it cannot be mapped.
bool resolveDevicePath(const std::u16string& devicePath, std::string* resolved);
// Whether host path `path` is `dir` or lies below it (a '/' boundary); ASCII letters
// compared without regard to case when ignoreCase.
bool isAtOrBelow(const std::string& path, const std::string& dir, bool ignoreCase);
// Whether a device path, resolved, stays inside the data root and out of the platform's
// own folder, and (when root is not empty) inside the resolved device path root.
bool isConfined(const std::u16string& devicePath, const std::u16string& root);

}  // namespace wce
