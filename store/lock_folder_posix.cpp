#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/database_error.h"
#include "store/lock_folder.h"

namespace {

std::string FolderForUser(uid_t uid) {
    return "/tmp/firebird-" + std::to_string(uid);
}

// A folder in /tmp could have been put there by someone else; locks in it would be theirs to
// tamper with, so only a real directory of our own is accepted.
void CheckOwnFolder(const std::string& folder, uid_t uid) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        throw EDatabaseError("Cannot use lock folder \"" + folder + "\": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid)
        throw EDatabaseError("Lock folder \"" + folder + "\" is not a directory of this user");
}

}  // namespace

void EnsureLockFolder() {
    if (std::getenv("FIREBIRD_LOCK")) return;
    const uid_t uid = geteuid();
    if (uid == 0) return;
    const std::string folder = FolderForUser(uid);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw EDatabaseError("Cannot create lock folder \"" + folder +
                             "\": " + std::strerror(errno));
    CheckOwnFolder(folder, uid);
    setenv("FIREBIRD_LOCK", folder.c_str(), 0);
}
