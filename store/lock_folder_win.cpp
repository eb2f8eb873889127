#include "store/lock_folder.h"

// The Windows engine keeps its lock files where every user may write them: nothing to choose.
void EnsureLockFolder() {}
