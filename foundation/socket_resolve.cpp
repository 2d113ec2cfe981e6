// Host-name lookups: blocking, and on a worker thread with the result handed to
// the main thread by Net_PollResolves.
#include <arpa/inet.h>
#include <netdb.h>
#include <pthread.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/mem.h"
#include "foundation/socket.h"
#include "foundation/socket_local.h"
#include "foundation/str.h"

// The worker's half of a lookup. Whoever finishes last frees it: the worker
// when the lookup was cancelled meanwhile, else the main thread on delivery.
struct HOSTJOB {
    char* name;
    u32 ip;
    bool done;
    bool cancelled;
};

// The caller's half, owned by the main thread.
struct HOSTLOOKUP {
    HOSTJOB* job;
    HOSTLOOKUP_CALLBACK callback;
    void* context;
    u64 serial; // order of starting; a poll delivers only lookups older than itself
    HOSTLOOKUP* next;
};

void (*Net_ResolveHook)(const char* name, int stage);

static pthread_mutex_t g_resolveLock = PTHREAD_MUTEX_INITIALIZER;
static HOSTLOOKUP* g_lookups; // pending, main thread only
static u64 g_lookupSerial;    // main thread only

static u32 Net_LookUp(const char* name)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0) return 0;
    u32 ip = 0;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            ip = ntohl(((const sockaddr_in*)a->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(list);
    return ip;
}

u32 Net_Resolve(void* net, const char* name)
{
    if (!name) return 0;
    return Net_LookUp(name);
}

static void Net_FreeJob(HOSTJOB* job)
{
    Sys_Free(job->name);
    Sys_Free(job);
}

static void* Net_ResolveWorker(void* argument)
{
    HOSTJOB* job = (HOSTJOB*)argument;
    void (*hook)(const char*, int) = Net_ResolveHook;
    if (hook) hook(job->name, NET_RESOLVE_STARTING);
    u32 ip = Net_LookUp(job->name);
    pthread_mutex_lock(&g_resolveLock);
    bool cancelled = job->cancelled;
    job->ip = ip;
    job->done = true;
    // Under the lock: once it is released the main thread may free the job.
    if (hook) hook(job->name, NET_RESOLVE_STORED);
    pthread_mutex_unlock(&g_resolveLock);
    if (cancelled) Net_FreeJob(job);
    return nullptr;
}

HOSTLOOKUP* Net_ResolveAsync(void* net, const char* name, HOSTLOOKUP_CALLBACK callback, void* context)
{
    if (!name || !*name || !callback) return nullptr;
    size_t n = strlen(name);
    HOSTLOOKUP* lookup = (HOSTLOOKUP*)Sys_Calloc(1, sizeof(HOSTLOOKUP));
    HOSTJOB* job = (HOSTJOB*)Sys_Calloc(1, sizeof(HOSTJOB));
    char* copy = (char*)Sys_Malloc(n + 1);
    if (!lookup || !job || !copy) {
        Sys_Free(lookup);
        Sys_Free(job);
        Sys_Free(copy);
        return nullptr;
    }
    memcpy(copy, name, n + 1);
    job->name = copy;
    lookup->job = job;
    lookup->callback = callback;
    lookup->context = context;
    lookup->serial = g_lookupSerial++;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int err = pthread_create(&thread, &attr, Net_ResolveWorker, job);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        Net_FreeJob(job);
        Sys_Free(lookup);
        return nullptr;
    }
    HOSTLOOKUP** tail = &g_lookups; // oldest first
    while (*tail) tail = &(*tail)->next;
    *tail = lookup;
    return lookup;
}

// Takes the lookup out of the pending list; false when it is not there.
static bool Net_Unlink(HOSTLOOKUP* lookup)
{
    for (HOSTLOOKUP** link = &g_lookups; *link; link = &(*link)->next) {
        if (*link == lookup) {
            *link = lookup->next;
            return true;
        }
    }
    return false;
}

void Net_CancelResolve(void* net, HOSTLOOKUP* lookup)
{
    if (!lookup || !Net_Unlink(lookup)) return;
    HOSTJOB* job = lookup->job;
    pthread_mutex_lock(&g_resolveLock);
    bool done = job->done;
    job->cancelled = true;
    pthread_mutex_unlock(&g_resolveLock);
    if (done) Net_FreeJob(job);
    Sys_Free(lookup);
}

int Net_PollResolves()
{
    int calls = 0;
    // One at a time from the head: a callback may start or cancel lookups. Those
    // it starts wait for the next poll.
    u64 before = g_lookupSerial;
    for (;;) {
        HOSTLOOKUP* ready = nullptr;
        pthread_mutex_lock(&g_resolveLock);
        for (HOSTLOOKUP* l = g_lookups; l && !ready; l = l->next)
            if (l->job->done && l->serial < before) ready = l;
        pthread_mutex_unlock(&g_resolveLock);
        if (!ready) return calls;
        Net_Unlink(ready);
        u32 ip = ready->job->ip;
        HOSTLOOKUP_CALLBACK callback = ready->callback;
        void* context = ready->context;
        Net_FreeJob(ready->job);
        Sys_Free(ready);
        calls++;
        callback(ip, context);
    }
}

void Net_GetHostName(void* net, string* name)
{
    if (!name) return;
    char host[256];
    if (gethostname(host, sizeof(host)) != 0) host[0] = 0;
    host[sizeof(host) - 1] = 0; // at most 255 characters, even when cut
    name->Assign(host);
}
