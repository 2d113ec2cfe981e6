// Names in log lines, and lines that come at most once a minute.
#include <cstdint>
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

constexpr u64 LOG_PERIOD_MS = 60000;

struct LOG_KEY {
    u64 since;                    // when its minute began
    u32 written;                  // lines written in that minute
    u32 held[DAEMON_LOG_TALLIES]; // lines held back in it, by tally
    std::string group;            // of its room ("": no limit)
};

std::mutex s_dueLock;
std::unordered_map<std::string, LOG_KEY> s_keys;
std::unordered_map<std::string, u32> s_groupKeys; // keys kept of each limited group

bool Holds(const LOG_KEY& k)
{
    for (u32 n : k.held)
        if (n) return true;
    return false;
}

void MoveHeld(LOG_KEY& k, u32 held[DAEMON_LOG_TALLIES])
{
    for (int i = 0; i < DAEMON_LOG_TALLIES; i++) {
        held[i] = k.held[i];
        k.held[i] = 0;
    }
}

void Hold(LOG_KEY& k, int tally)
{
    u32& count = k.held[tally > 0 && tally < DAEMON_LOG_TALLIES ? tally : 0];
    if (count < UINT32_MAX) count++;
}

// A key whose minute is over and that owes no count line is as good as
// none: it goes.
void Sweep(u64 now)
{
    for (auto i = s_keys.begin(); i != s_keys.end();) {
        if (now - i->second.since < LOG_PERIOD_MS || Holds(i->second)) {
            ++i;
            continue;
        }
        if (!i->second.group.empty()) s_groupKeys[i->second.group]--;
        i = s_keys.erase(i);
    }
}

} // namespace

const DAEMON_LOG_ROOM DAEMON_LOG_CROWD = {"crowd", 1024, ""};

void DaemonApp_ForgetLogLines()
{
    std::lock_guard<std::mutex> guard(s_dueLock);
    s_keys.clear();
    s_groupKeys.clear();
}

bool DaemonApp_LogDue(const std::string& key, u32 lines, int tally, u32 held[DAEMON_LOG_TALLIES],
                      const DAEMON_LOG_ROOM& room)
{
    std::lock_guard<std::mutex> guard(s_dueLock);
    u64 now = Time_Milliseconds();
    if (held)
        for (int i = 0; i < DAEMON_LOG_TALLIES; i++) held[i] = 0;
    auto found = s_keys.find(key);
    if (found == s_keys.end()) {
        bool limited = room.keys > 0 && !room.group.empty();
        if (limited && s_groupKeys[room.group] >= room.keys) {
            Sweep(now);
            if (s_groupKeys[room.group] >= room.keys) {
                // Still full of keys seen this minute: a crowd, not a peer.
                // Its lines are counted together, when the room says where.
                if (room.overflow.empty()) return false;
                auto [o, made] = s_keys.try_emplace(room.overflow, LOG_KEY{now, 0, {}, ""});
                if (!made && now - o->second.since >= LOG_PERIOD_MS && !Holds(o->second)) o->second.since = now;
                Hold(o->second, tally);
                return false;
            }
        }
        found = s_keys.emplace(key, LOG_KEY{now, 0, {}, limited ? room.group : ""}).first;
        if (limited) s_groupKeys[room.group]++;
    }
    LOG_KEY& k = found->second;
    if (now - k.since >= LOG_PERIOD_MS) {
        if (held) MoveHeld(k, held);
        k.since = now;
        k.written = 0;
    }
    if (k.written < lines) {
        k.written++;
        return true;
    }
    Hold(k, tally);
    return false;
}
bool DaemonApp_LogRecent(const std::string& key)
{
    std::lock_guard<std::mutex> guard(s_dueLock);
    auto found = s_keys.find(key);
    return found != s_keys.end() && found->second.written > 0 &&
           Time_Milliseconds() - found->second.since < LOG_PERIOD_MS;
}

std::vector<DAEMON_HELD_LINES> DaemonApp_TakeHeldLines(const std::string& prefix, bool all)
{
    std::vector<DAEMON_HELD_LINES> out;
    std::lock_guard<std::mutex> guard(s_dueLock);
    u64 now = Time_Milliseconds();
    for (auto& [key, k] : s_keys) {
        if (!Holds(k) || (!all && now - k.since < LOG_PERIOD_MS) || key.compare(0, prefix.size(), prefix) != 0)
            continue;
        out.push_back({key, {}});
        MoveHeld(k, out.back().held);
    }
    return out;
}
