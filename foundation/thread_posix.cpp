// Threads and recursive mutexes on POSIX threads.
#include "foundation/thread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include "foundation/mem.h"

// Handles travel as u64 and are cast back to pthread_t, so the thread identifier must fit without
// loss.
static_assert(sizeof(pthread_t) <= sizeof(u64), "a thread handle must fit in 64 bits");

struct MUTEX {
    pthread_mutex_t mutex;
};

u64 Thread_Create(THREAD_START start, void* argument)
{
    if (!start) return 0;
    pthread_t thread;
    // A null attribute gives a joinable thread, which Thread_Join depends on.
    if (pthread_create(&thread, nullptr, start, argument) != 0) return 0;
    return (u64)thread;
}

u32 Thread_Join(u64 handle)
{
    // pthread_join on an invalid handle is undefined; refuse the null handle.
    if (!handle) return 0;
    void* result = nullptr;
    if (pthread_join((pthread_t)handle, &result) != 0) return 0;
    // The exit pointer goes through uintptr_t first, and only its low 32 bits are returned.
    return (u32)(uintptr_t)result;
}

void Thread_Cancel(u64 handle)
{
    if (handle) pthread_cancel((pthread_t)handle);
}

int Thread_SetPriority(u64 handle, int level)
{
    if (!handle) return ESRCH;
    int policy = 0;
    sched_param param = {};
    int err = pthread_getschedparam((pthread_t)handle, &policy, &param);
    if (err != 0) return err;
    int priority = 0;
    // Level -1 gives 30, 0 gives 31 and 1 gives 32; level 5 keeps 0.
    if (level >= -1 && level <= 1) priority = 31 + level;
    // The values come from a host whose default policy spans them; here the
    // time-sharing policy only allows 0, the real-time ones 1..99.
    int lo = sched_get_priority_min(policy);
    int hi = sched_get_priority_max(policy);
    // Clamps only when both range queries succeeded (they return -1 on error); under the
    // time-sharing policy lo and hi are both 0, so 31 becomes 0.
    if (lo >= 0 && hi >= lo) {
        if (priority < lo) priority = lo;
        if (priority > hi) priority = hi;
    }
    param.sched_priority = priority;
    return pthread_setschedparam((pthread_t)handle, policy, &param);
}

void Thread_Sleep(int ms)
{
    if (ms <= 0) return;
    // 1500 ms splits into 1 second and 500000000 nanoseconds.
    timespec left = {ms / 1000, (long)(ms % 1000) * 1000000L};
    // nanosleep writes the unslept time back into left, so a sleep cut short by a signal resumes
    // for the remainder only.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

MUTEX* Mutex_Create()
{
    MUTEX* m = (MUTEX*)Sys_Malloc(sizeof(MUTEX));
    if (!m) return nullptr;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int err = pthread_mutex_init(&m->mutex, &attr);
    // The attribute object is not needed once the mutex is initialized.
    pthread_mutexattr_destroy(&attr);
    if (err != 0) {
        Sys_Free(m);
        return nullptr;
    }
    return m;
}

void Mutex_Destroy(MUTEX* mutex)
{
    if (!mutex) return;
    // Releases one lock level held by the calling thread before the mutex is destroyed.
    pthread_mutex_unlock(&mutex->mutex);
    pthread_mutex_destroy(&mutex->mutex);
    Sys_Free(mutex);
}

int Mutex_Lock(MUTEX* mutex)
{
    if (!mutex) return 0;
    return pthread_mutex_lock(&mutex->mutex) == 0 ? 1 : 0;
}

int Mutex_Unlock(MUTEX* mutex)
{
    if (!mutex) return 0;
    pthread_mutex_unlock(&mutex->mutex);
    return 1;
}
