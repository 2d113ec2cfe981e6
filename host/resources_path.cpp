// Finding the resources folder.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "host/status.h"

// A non-empty TAVIK_RESOURCES is taken as the folder as it stands; otherwise the folder is the
// running executable's directory, read from /proc/self/exe, plus "/resources".
int Mac_GetResourcesPath(char* buffer, int size)
{
    if (!buffer || size < 1) return 0;
    std::string path;
    if (const char* env = getenv("TAVIK_RESOURCES"); env && *env) {
        path = env;
    } else {
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return 0;
        exe[n] = 0;
        char* slash = strrchr(exe, '/');
        if (!slash) return 0;
        path.assign(exe, size_t(slash - exe));
        path += "/resources";
    }
    // The result is the path's length, or 0 when the path and its terminating null do not fit: a
    // 10-character path needs a size of at least 11.
    if (path.size() + 1 > size_t(size)) return 0;
    memcpy(buffer, path.c_str(), path.size() + 1);
    return int(path.size());
}
