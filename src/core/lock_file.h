// The operations on a folder's lock file that differ from system to system: opening it without
// following a link at its name, an exclusive lock that another process can only wait for, and
// reading and emptying the file through the descriptor that holds the lock. The lock goes with the
// descriptor: closing it (closeDescriptor) lets the next run go on.
#pragma once

#include <string>

namespace vorlan {

// Opens (creating when missing) the regular file `name` for reading and writing; a link planted
// at the name is removed, never followed. The descriptor, or -1 when no such file can be had.
int openLockFile(const std::string& name);

enum class LockAttempt { Taken, Busy, Failed };

// Takes the exclusive lock of the open lock file without waiting.
LockAttempt tryExclusiveLock(int descriptor);

// The whole text of the open file.
std::string readWholeFile(int descriptor);

// Empties the open file and goes back to its start; false when it cannot.
bool emptyFile(int descriptor);

} // namespace vorlan
