#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>

#include "foundation/clock.h"
#include "foundation/os.h"
#include "foundation/thread.h"

namespace {

TEST(Thread, JoinGivesTheLowWordOfTheExitValue)
{
    u64 t = Thread_Create([](void* arg) -> void* { return (void*)((uintptr_t)arg + 0x100000000ull); }, (void*)7);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(Thread_Join(t), 7u);
    EXPECT_EQ(Thread_Create(nullptr, nullptr), 0u);
    // The null handle is refused everywhere instead of crashing in pthreads.
    EXPECT_EQ(Thread_Join(0), 0u);
    Thread_Cancel(0);
    EXPECT_NE(Thread_SetPriority(0, 0), 0);
}

TEST(Thread, CancelStopsAWaitingThread)
{
    // pause() is the cancellation point; frames with instrumented locals are
    // kept off the unwound stack, which the address sanitizer cannot follow.
    u64 t = Thread_Create(
        [](void*) -> void* {
            for (;;) pause();
        },
        nullptr);
    ASSERT_NE(t, 0u);
    Thread_Cancel(t);
    EXPECT_EQ(Thread_Join(t), (u32)(uintptr_t)PTHREAD_CANCELED);
}

int PriorityOf(u64 t)
{
    int policy;
    sched_param p;
    pthread_getschedparam((pthread_t)t, &policy, &p);
    return p.sched_priority;
}

void* WaitForFlag(void* arg)
{
    while (!((std::atomic<bool>*)arg)->load()) Thread_Sleep(1);
    return nullptr;
}

TEST(Thread, PriorityLevelsWithinThePolicy)
{
    std::atomic<bool> stop{false};
    u64 t = Thread_Create(WaitForFlag, &stop);
    ASSERT_NE(t, 0u);
    // Time-sharing threads only have priority 0, so every level lands there.
    for (int level : {-1, 0, 1, 15}) {
        EXPECT_EQ(Thread_SetPriority(t, level), 0) << level;
        EXPECT_EQ(PriorityOf(t), 0) << level;
    }
    // Under a real-time policy the levels map to 30, 31, 32 and others to the
    // lowest priority the policy has.
    sched_param fifo = {1};
    if (pthread_setschedparam((pthread_t)t, SCHED_FIFO, &fifo) == 0) {
        struct {
            int level, priority;
        } cases[] = {{-1, 30}, {0, 31}, {1, 32}, {15, 1}};
        for (auto c : cases) {
            EXPECT_EQ(Thread_SetPriority(t, c.level), 0) << c.level;
            EXPECT_EQ(PriorityOf(t), c.priority) << c.level;
        }
    }
    stop = true;
    Thread_Join(t);
}

TEST(Thread, SleepWaitsAtLeastTheTime)
{
    u64 start = Time_Milliseconds();
    Thread_Sleep(20);
    EXPECT_GE(Time_Milliseconds() - start, 20u);
}

struct Shared {
    MUTEX* mutex;
    int counter;
};

void* CountUnderLock(void* arg)
{
    Shared* s = (Shared*)arg;
    for (int i = 0; i < 20000; i++) {
        Mutex_Lock(s->mutex);
        Mutex_Lock(s->mutex); // the owner may lock again
        s->counter++;
        Mutex_Unlock(s->mutex);
        Mutex_Unlock(s->mutex);
    }
    return nullptr;
}

TEST(Mutex, RecursiveAndExclusive)
{
    Shared s = {Mutex_Create(), 0};
    ASSERT_NE(s.mutex, nullptr);
    u64 a = Thread_Create(CountUnderLock, &s);
    u64 b = Thread_Create(CountUnderLock, &s);
    Thread_Join(a);
    Thread_Join(b);
    EXPECT_EQ(s.counter, 40000);
    Mutex_Destroy(s.mutex);

    EXPECT_EQ(Mutex_Lock(nullptr), 0);
    EXPECT_EQ(Mutex_Unlock(nullptr), 0);
    Mutex_Destroy(nullptr);
}

} // namespace
