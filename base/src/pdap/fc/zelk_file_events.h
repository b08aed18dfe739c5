// The storage roots that file connections may reach and the path by which a card inserted or
// removed while the runtime runs reaches Java: the table of at most 10 roots (name and path,
// UTF-8, each ending with '/'), the file-events queue (kind 201: subtype 0 added, 1 removed,
// the root's name and path as two strings) and the natives of the file system registry. One
// lock guards the table and the queue: the main window's notification runs on the UI thread
// while the natives run on the VM thread.
#pragma once

#include <cstdint>
#include <string>

#include "wce/types.h"
#include "zelk_vmport.h"

// The slots of the root table and the words of the file-events queue.
constexpr int kFileRootSlots = 10;
constexpr int32_t kFileEventsQueueWords = 1031;

extern "C" {

// Fills the table from the inserted storage cards (name and path: the card's folder name with
// '/') and then, when "File.localroots" is set, the root "/" with that value as path.
void OPL_file_enumerateRoots();
// Adds a root (copies, '/' appended when missing); an equal name gets the new path; nothing
// when either is null or all slots are used.
void OPL_file_addRoot(const char* name, const char* path);
// Frees the first slot whose path equals path.
void OPL_file_removeRoot(const char* path);
// A new UTF-8 copy (malloc) of a NUL-terminated UTF-16 string; null on failure.
char* OPL_file_wideToUtf8(LPCWSTR text);
// The main window's drive notification (0 added, 1 removed, the drive's path "\Card"):
// posts event 201 and changes the table; nothing while no queue exists, nor for a card the
// full table cannot take or a removal of a path the table does not hold.
void OPL_file_rootChanged(int32_t change, LPCWSTR drivePath);
// Creates the queue on first use and counts references; 0 when it cannot be made.
int32_t Zelk_fileEvents_openQueue();
// Drops one reference; the last one destroys the queue.
void Zelk_fileEvents_closeQueue();
// Stores a new array of the names and one of the paths (count entries; -1: up to the first
// null) into elements 0 and 1 of result (an Object[2]); -1 when an object cannot be made.
int32_t Zelk_fileEvents_setRoots(JRef result, const char* const* names, const char* const* paths, int32_t count);
// Starts monitoring: fills the table when no queue exists, opens the queue and stores the
// roots into result (an Object[2]) when there are any. 0, or -1 on failure.
int32_t FileSystemRegistryImpl_startRootEvents(JRef result);
// Stops monitoring: drops one queue reference; with the queue gone the table is emptied. 0.
int32_t FileSystemRegistryImpl_stopRootEvents();

}  // extern "C"

// The number of used slots (tests).
int32_t zelkFileRootCount();
// The root of the i-th used slot, in slot order; false when there is none (tests).
bool zelkFileRootAt(int32_t index, std::string* name, std::string* path);
// Whether the queue exists (tests).
bool zelkFileEventsQueueOpen();
