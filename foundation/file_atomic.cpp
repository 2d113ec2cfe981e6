// Atomic replacement of a file's content.
//
// The temporary file is created exclusively under a fresh name, so that a link
// planted at a predictable name is never followed and two saves of the same
// path never write into each other's temporary file.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>

#include "foundation/file.h"
#include "foundation/mem.h"

static std::atomic<u32> g_saveCounter;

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
        snprintf(temp, size, "%s.tmp.%012llx", path, (unsigned long long)(Atomic_RandomWord() & 0xFFFFFFFFFFFFull));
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

// Makes the rename itself durable, where the file system allows it.
static bool Atomic_SyncFolder(const char* path)
{
    const char* slash = strrchr(path, '/');
    int fd;
    if (!slash)
        fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    else if (slash == path)
        fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    else {
        size_t n = (size_t)(slash - path);
        char* folder = (char*)Sys_Malloc(n + 1);
        if (!folder) return false;
        memcpy(folder, path, n);
        folder[n] = 0;
        fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Sys_Free(folder);
    }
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
