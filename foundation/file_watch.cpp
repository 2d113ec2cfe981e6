// File change watching through inotify. Events are only read by
// File_PollWatches, which the main-loop step calls, so callbacks always run on
// the main thread between other main-loop work.
#include <errno.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file.h"
#include "foundation/mem.h"

struct FILEWATCH {
    int wd; // inotify watch descriptor; -1 once the kernel dropped it
    FILEWATCH_CALLBACK callback;
    void* context;
    bool pending; // changed since the last poll
    FILEWATCH* next;
};

// One inotify instance serves every watch; it lives while watches exist.
static int g_inotify = -1;
static FILEWATCH* g_watches;

// A file counts as written when its content changes; a folder when entries
// come, go or move.
static const u32 WATCH_FILE_MASK = IN_MODIFY;
static const u32 WATCH_FOLDER_MASK = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

static bool Watch_SharesDescriptor(const FILEWATCH* self, int wd)
{
    for (FILEWATCH* w = g_watches; w; w = w->next)
        if (w != self && w->wd == wd) return true;
    return false;
}

FILEWATCH* File_Watch(const char* path, FILEWATCH_CALLBACK callback, void* reserved, void* context)
{
    if (!path || !callback) return nullptr;
    struct stat st;
    if (stat(path, &st) != 0) return nullptr;
    FILEWATCH* watch = (FILEWATCH*)Sys_Malloc(sizeof(FILEWATCH));
    if (!watch) return nullptr;
    if (g_inotify < 0) g_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Any descriptor number, 0 included, is a valid one.
    int wd = g_inotify >= 0
                 ? inotify_add_watch(g_inotify, path, S_ISDIR(st.st_mode) ? WATCH_FOLDER_MASK : WATCH_FILE_MASK)
                 : -1;
    if (wd < 0) {
        Sys_Free(watch);
        if (!g_watches && g_inotify >= 0) {
            close(g_inotify);
            g_inotify = -1;
        }
        return nullptr;
    }
    watch->wd = wd;
    watch->callback = callback;
    watch->context = context;
    watch->pending = false;
    watch->next = g_watches;
    g_watches = watch;
    return watch;
}

void File_Unwatch(FILEWATCH* watch)
{
    if (!watch) return;
    FILEWATCH** link = &g_watches;
    while (*link && *link != watch) link = &(*link)->next;
    if (!*link) return; // not a live watch
    *link = watch->next;
    // Watches of the same file share one kernel watch; keep it for the others.
    if (watch->wd >= 0 && !Watch_SharesDescriptor(watch, watch->wd)) inotify_rm_watch(g_inotify, watch->wd);
    Sys_Free(watch);
    if (!g_watches && g_inotify >= 0) {
        close(g_inotify);
        g_inotify = -1;
    }
}

// Reads every queued event and marks the watches they concern.
static void Watch_Drain()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = read(g_inotify, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at + (ssize_t)sizeof(inotify_event) <= n;) {
            const inotify_event* e = (const inotify_event*)(buffer + at);
            for (FILEWATCH* w = g_watches; w; w = w->next) {
                if (e->mask & IN_Q_OVERFLOW) {
                    w->pending = true; // events were lost: anything may have changed
                    continue;
                }
                if (w->wd != e->wd) continue;
                if (e->mask & IN_IGNORED)
                    w->wd = -1; // the file is gone; its number may be reused
                else if (e->mask & (WATCH_FOLDER_MASK | WATCH_FILE_MASK))
                    w->pending = true;
            }
            at += (ssize_t)sizeof(inotify_event) + e->len;
        }
    }
}

int File_PollWatches()
{
    if (g_inotify < 0) return 0;
    Watch_Drain();
    // Rescan from the head after every callback: it may watch or unwatch.
    int calls = 0;
    for (;;) {
        FILEWATCH* w = g_watches;
        while (w && !w->pending) w = w->next;
        if (!w) return calls;
        w->pending = false;
        calls++;
        w->callback(0, w->context);
    }
}
