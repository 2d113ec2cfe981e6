// The process-wide last-error text. Worker threads report failures too, so
// the text is guarded by a mutex and readers get a per-thread snapshot.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "foundation/str.h"
#include "foundation/error.h"
#include "foundation/text.h"

namespace {
// The text is made at start-up and freed at exit by Base_InitGlobals, or on
// first use. The lock is never destroyed, so exit handlers and late worker
// threads may still report.
std::mutex& Lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}
cstring<256>* g_lastError; // guarded by Lock()

// The text, made when missing; the caller holds the lock.
cstring<256>* Text()
{
    if (!g_lastError) g_lastError = new cstring<256>;
    return g_lastError;
}
} // namespace

void Sys_InitLastError(int create)
{
    cstring<256>* gone = nullptr;
    {
        std::lock_guard<std::mutex> g(Lock());
        if (create)
            Text();
        else
            std::swap(gone, g_lastError);
    }
    delete gone;
}

int Sys_SetLastError(const char* format, ...)
{
    char buffer[256];
    buffer[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        Str_FormatV(buffer, sizeof buffer, format, args); // numbers never follow the process locale
        va_end(args);
    }
    std::lock_guard<std::mutex> g(Lock());
    Text()->Assign(buffer);
    return 0;
}

const char* Sys_GetLastError()
{
    thread_local char snapshot[256];
    std::lock_guard<std::mutex> g(Lock());
    if (!g_lastError || !g_lastError->length) return nullptr;
    std::memcpy(snapshot, g_lastError->text, g_lastError->length + 1);
    return snapshot;
}
