// Who the hub listens to and how often it answers: datagrams and connections
// are taken only from loopback and this computer's own subnets (never from
// 169.254/16); answers go only to unicast sources
// with a non-zero port, at most 20 a second per network source (bursts of 40)
// and 200 a second in all; loopback sources, which no other host can forge,
// are not limited. A datagram query earns far more bytes than it costs, so a
// forged source must not turn the hub into an amplifier.
//
// The guard has its own lock, taken after every hub lock.
#pragma once

#include "foundation/base.h"
#include "foundation/thread.h"

struct LINKNET {
    u32 ip, mask;  // network address bits and mask (host order)
    u32 broadcast; // the network's broadcast address
};

struct LINKBUCKET {
    u32 ip;
    u32 tokens; // answers left, in thousandths
    u64 lastMs;
};

constexpr u32 LANGUARD_NETS = 32;
constexpr u32 LANGUARD_BUCKETS = 64;
constexpr u32 LANGUARD_SOURCE_RATE = 20; // answers a second per source
constexpr u32 LANGUARD_SOURCE_BURST = 40;
constexpr u32 LANGUARD_TOTAL_RATE = 200;  // answers a second in all
constexpr u64 LANGUARD_REFRESH_MS = 1000; // interfaces are read again after this

struct LANGUARD {
    MUTEX* mutex = nullptr;
    LINKNET own[LANGUARD_NETS] = {}; // this computer's subnets
    u32 ownAddresses[LANGUARD_NETS] = {};
    u32 ownCount = 0;
    u64 readMs = 0;
    bool read = false;
    bool fixed = false;                  // the interfaces were given, not read
    LINKNET allowed[LANGUARD_NETS] = {}; // extra networks (only tests add any)
    u32 allowedCount = 0;
    LINKBUCKET buckets[LANGUARD_BUCKETS] = {};
    u32 bucketCount = 0;
    u32 totalTokens = 0;
    u64 totalMs = 0;
};

void LanGuard_Init(LANGUARD* g);
void LanGuard_Destroy(LANGUARD* g);
// Allows one more network (ip/prefix bits); false when the table is full or
// the network lies in 169.254/16. The programs allow none: no setting adds
// networks, so only tests widen the guard.
bool LanGuard_Allow(LANGUARD* g, u32 ip, u32 prefixBits);
// Uses these interfaces instead of the computer's own (tests); count 0 goes
// back to reading them.
void LanGuard_SetInterfaces(LANGUARD* g, const LINKNET* nets, const u32* addresses, u32 count);
// Loopback, an own subnet or a network a test allowed; never 169.254/16.
bool LanGuard_IsLocalSource(LANGUARD* g, u32 ip);
// Loopback or one of this computer's own addresses.
bool LanGuard_IsOwnAddress(LANGUARD* g, u32 ip);
// True when an answer may go to ip:port now: a unicast address with a
// non-zero port, loopback or within the rate limits (which this answer then
// uses).
bool LanGuard_MayAnswer(LANGUARD* g, u32 ip, u32 port);
