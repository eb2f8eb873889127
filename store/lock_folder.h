#pragma once
// Where the embedded engine keeps its lock files (on POSIX; Windows needs no choice).
//
// Left alone, the engine uses /tmp/firebird; once root has made that folder (mode 0770) an
// ordinary user's attach fails with "operating system directive access failed". So when
// FIREBIRD_LOCK is not set, a process of an ordinary user points it at /tmp/firebird-<uid>, a
// folder that user owns. Root keeps the engine's default. Processes that open the same file at
// the same time must agree on the folder, which this rule gives every process of one user.

// Sets FIREBIRD_LOCK as above, creating the folder (mode 0700) when missing. Throws
// EDatabaseError when the folder exists but is not a directory owned by this user.
void EnsureLockFolder();
