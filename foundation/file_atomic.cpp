// Atomic replacement of a file's content.
//
// The temporary file is created exclusively under a fresh name, so that a link
// planted at a predictable name is never followed and two saves of the same
// path never write into each other's temporary file.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "foundation/file.h"
#include "foundation/mem.h"

static std::atomic<u32> g_saveCounter;

// The temporary file is "<path>" ATOMIC_TEMP_INFIX and ATOMIC_TEMP_DIGITS
// lower-case hexadecimal digits.
static const char ATOMIC_TEMP_INFIX[] = ".tmp.";
constexpr size_t ATOMIC_TEMP_DIGITS = 12;

static u64 Atomic_RandomWord()
{
    u64 r = 0;
    if (getrandom(&r, sizeof(r), GRND_NONBLOCK) != (ssize_t)sizeof(r)) r = ((u64)getpid() << 32) ^ (u64)(uintptr_t)&r;
    return r ^ g_saveCounter.fetch_add(1);
}

// Creates "<path>.tmp.<random>" exclusively; the name goes to temp.
static int Atomic_CreateTemp(const char* path, char* temp, size_t size)
{
    for (int attempt = 0; attempt < 64; attempt++) {
        snprintf(temp, size, "%s%s%0*llx", path, ATOMIC_TEMP_INFIX, int(ATOMIC_TEMP_DIGITS),
                 (unsigned long long)(Atomic_RandomWord() & ((1ull << (4 * ATOMIC_TEMP_DIGITS)) - 1)));
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

static bool Atomic_WriteAll(int fd, const u8* data, i64 n)
{
    while (n > 0) {
        ssize_t w = write(fd, data, n > (1 << 30) ? (size_t)(1 << 30) : (size_t)n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= w;
    }
    return true;
}

// The folder that holds path, opened for reading; -1 when it cannot be.
static int Atomic_OpenFolder(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (!slash) return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (slash == path) return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t n = (size_t)(slash - path);
    char* folder = (char*)Sys_Malloc(n + 1);
    if (!folder) return -1;
    memcpy(folder, path, n);
    folder[n] = 0;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Sys_Free(folder);
    return fd;
}

// Makes the rename itself durable, where the file system allows it.
static bool Atomic_SyncFolder(const char* path)
{
    int fd = Atomic_OpenFolder(path);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

int File_SaveAtomic(const char* path, const void* data, i64 n)
{
    if (!path || !*path || !data || n < 0) return 0;
    size_t size = strlen(path) + 32;
    char* temp = (char*)Sys_Malloc(size);
    if (!temp) return 0;
    int fd = Atomic_CreateTemp(path, temp, size);
    if (fd < 0) {
        int why = errno;
        Sys_Free(temp);
        errno = why;
        return 0;
    }
    bool ok = Atomic_WriteAll(fd, (const u8*)data, n) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp, path) == 0;
    if (!ok) {
        int why = errno; // the caller's reason, not the clean-up's
        unlink(temp);
        Sys_Free(temp);
        errno = why;
        return 0;
    }
    Sys_Free(temp);
    // The new content is in place: a folder that cannot be synced (some file
    // systems refuse it) only loses the durability of the rename itself.
    Atomic_SyncFolder(path);
    return 1;
}

// A name of the temporary-file pattern for the file named base, and nothing else.
static bool Atomic_IsOurTemp(const char* name, const char* base, size_t baseLength)
{
    size_t infix = sizeof ATOMIC_TEMP_INFIX - 1;
    if (strncmp(name, base, baseLength) != 0 || strncmp(name + baseLength, ATOMIC_TEMP_INFIX, infix) != 0) return false;
    const char* digits = name + baseLength + infix;
    if (strlen(digits) != ATOMIC_TEMP_DIGITS) return false;
    for (const char* p = digits; *p; p++)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

int File_RemoveStaleSaves(const char* path)
{
    if (!path || !*path) return 0;
    const char* slash = strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (!*base) return 0;
    int fd = Atomic_OpenFolder(path);
    if (fd < 0) return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    size_t baseLength = strlen(base);
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (!Atomic_IsOurTemp(entry->d_name, base, baseLength)) continue;
        // Only plain files: a save never makes a link or a folder.
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) removed++;
    }
    closedir(dir);
    return removed;
}
