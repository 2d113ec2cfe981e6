// Threads and recursive mutexes over POSIX threads.
//
// A thread handle is the pthread_t widened to 64 bits; 0 means none. A mutex
// handle is a heap pthread mutex of the recursive type, so a thread that holds
// one may call code that locks it again. Every function accepts a null handle
// and then does nothing (results as noted).
#pragma once

#include "foundation/base.h"

typedef void* (*THREAD_START)(void* argument);

struct MUTEX;

// Starts start(argument) on a new thread with default attributes; 0 on failure.
u64 Thread_Create(THREAD_START start, void* argument);
// Waits for the thread; the low 32 bits of its exit value (0 for handle 0).
u32 Thread_Join(u64 handle);
// Asks the thread to stop at its next cancellation point.
void Thread_Cancel(u64 handle);
// Keeps the thread's scheduling policy and sets its priority: 30, 31 or 32 for
// level -1, 0 or 1, 0 for any other level. The value is clamped into the
// policy's range (the time-sharing policy only has priority 0). Returns the
// result of pthread_setschedparam (0 on success, an errno value otherwise).
int Thread_SetPriority(u64 handle, int level);
// Sleeps ms milliseconds (nothing for ms <= 0).
void Thread_Sleep(int ms);

// A recursive mutex, or null when it cannot be made.
MUTEX* Mutex_Create();
// Unlocks, destroys and frees the mutex.
void Mutex_Destroy(MUTEX* mutex);
// 1 when locked, 0 on error or for null.
int Mutex_Lock(MUTEX* mutex);
// Unlocks; 1 (0 for null).
int Mutex_Unlock(MUTEX* mutex);
