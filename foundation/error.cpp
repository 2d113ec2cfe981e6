// The process-wide last-error text. Worker threads report failures too, so
// the text is guarded by a mutex and readers get a per-thread snapshot.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/str.h"
#include "foundation/error.h"
#include "foundation/text.h"

namespace {
struct LASTERROR {
    std::mutex lock;
    cstring<256> text;
};

// Never destroyed, so exit handlers may still report.
LASTERROR& State()
{
    static LASTERROR* s = new LASTERROR;
    return *s;
}
} // namespace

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
    LASTERROR& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.text.Assign(buffer);
    return 0;
}

const char* Sys_GetLastError()
{
    thread_local char snapshot[256];
    LASTERROR& s = State();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.text.length) return nullptr;
        std::memcpy(snapshot, s.text.text, s.text.length + 1);
    }
    return snapshot;
}
