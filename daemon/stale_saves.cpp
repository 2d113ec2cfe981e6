// Temporary files that a save killed halfway left beside the preference file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "daemon/setup.h"

namespace {

// "<file>.tmp." and twelve lower-case hexadecimal digits: the name an atomic
// save gives its temporary file, and nothing else.
bool Stale_IsOurTemp(const char* name, const std::string& prefix)
{
    if (strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    const char* digits = name + prefix.size();
    if (strlen(digits) != 12) return false;
    for (const char* p = digits; *p; p++)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

} // namespace

int Setup_RemoveStaleSaves(const char* path)
{
    if (!path || !*path) return 0;
    const char* slash = strrchr(path, '/');
    std::string folder = slash ? std::string(path, slash == path ? 1 : size_t(slash - path)) : ".";
    std::string prefix = std::string(slash ? slash + 1 : path) + ".tmp.";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (!Stale_IsOurTemp(entry->d_name, prefix)) continue;
        // Only plain files: a save never makes a link or a folder.
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) removed++;
    }
    closedir(dir);
    return removed;
}
