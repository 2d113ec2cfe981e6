// Names in log lines, and lines that come at most once a minute.
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "daemon/daemon.h"
#include "foundation/clock.h"

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at p (no
// overlong forms, no surrogates, nothing above U+10FFFF); 0 when there is none.
int Utf8SequenceLength(const unsigned char* p)
{
    unsigned char c = p[0];
    int n;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else
        return 0;
    if (p[1] < low || p[1] > high) return 0;
    // A NUL ends the range check at once: it is no continuation byte.
    for (int i = 2; i < n; i++)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

} // namespace

std::string DaemonApp_LogText(const char* text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned char c = *p;
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            p++;
            continue;
        }
        if (int n = c >= 0x80 ? Utf8SequenceLength(p) : 0) {
            out.append(reinterpret_cast<const char*>(p), size_t(n));
            p += n;
            continue;
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        p++;
    }
    return out;
}

namespace {

std::mutex s_dueLock;
std::unordered_map<std::string, u64> s_lastLine; // key -> when its line was written

} // namespace

void DaemonApp_ForgetLogLines()
{
    std::lock_guard<std::mutex> guard(s_dueLock);
    s_lastLine.clear();
}

bool DaemonApp_LogDue(const std::string& key)
{
    constexpr u64 PERIOD_MS = 60000;
    constexpr size_t KEYS = 1024;
    std::unordered_map<std::string, u64>& last = s_lastLine;
    std::lock_guard<std::mutex> guard(s_dueLock);
    u64 now = Time_Milliseconds();
    auto found = last.find(key);
    if (found != last.end()) {
        if (now - found->second < PERIOD_MS) return false;
        found->second = now;
        return true;
    }
    if (last.size() >= KEYS) {
        for (auto i = last.begin(); i != last.end();) i = now - i->second >= PERIOD_MS ? last.erase(i) : std::next(i);
        // Still full of keys seen this minute: a crowd, not a peer; it is not
        // worth a line each.
        if (last.size() >= KEYS) return false;
    }
    last.emplace(key, now);
    return true;
}
