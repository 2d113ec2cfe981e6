// The hub's LAN guard: own subnets from the interfaces (and the networks
// tests allow) and token buckets for answers.
#include "link/lan_guard.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "foundation/clock.h"

namespace {

constexpr u32 LINK_LINK_LOCAL = 0xA9FE0000; // 169.254/16
constexpr u32 LINK_LINK_LOCAL_MASK = 0xFFFF0000;

bool Link_IsLinkLocal(u32 ip) { return (ip & LINK_LINK_LOCAL_MASK) == LINK_LINK_LOCAL; }
bool Link_IsLoopback(u32 ip) { return (ip >> 24) == 127; }

u32 Link_Mask(u32 prefixBits)
{
    return prefixBits == 0 ? 0 : prefixBits >= 32 ? 0xFFFFFFFFu : ~0u << (32 - prefixBits);
}

void LanGuard_ReadInterfaces(LANGUARD* g)
{
    u64 now = Time_Milliseconds();
    if (g->fixed || (g->read && now - g->readMs < LANGUARD_REFRESH_MS)) return;
    g->read = true;
    g->readMs = now;
    g->ownCount = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (ifaddrs* i = list; i && g->ownCount < LANGUARD_NETS; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask || !(i->ifa_flags & IFF_UP)) continue;
        u32 ip = ntohl(((const sockaddr_in*)i->ifa_addr)->sin_addr.s_addr);
        u32 mask = ntohl(((const sockaddr_in*)i->ifa_netmask)->sin_addr.s_addr);
        g->ownAddresses[g->ownCount] = ip;
        g->own[g->ownCount++] = {ip & mask, mask, (ip & mask) | ~mask};
    }
    freeifaddrs(list);
}

bool Link_InNets(const LINKNET* nets, u32 count, u32 ip)
{
    for (u32 i = 0; i < count; i++)
        if ((ip & nets[i].mask) == nets[i].ip) return true;
    return false;
}

// Refills a bucket of rate per second up to burst (in thousandths).
void Link_Refill(u32* tokens, u64* lastMs, u64 now, u32 rate, u32 burst)
{
    u64 elapsed = now - *lastMs;
    u64 add = elapsed * rate; // thousandths: rate per 1000 ms
    u64 full = u64(burst) * 1000;
    u64 next = *tokens + (add < full ? add : full);
    *tokens = u32(next < full ? next : full);
    *lastMs = now;
}

} // namespace

void LanGuard_Init(LANGUARD* g)
{
    if (!g->mutex) g->mutex = Mutex_Create();
    g->ownCount = g->allowedCount = g->bucketCount = 0;
    g->read = g->fixed = false;
    g->totalTokens = LANGUARD_TOTAL_RATE * 1000;
    g->totalMs = Time_Milliseconds();
}

void LanGuard_Destroy(LANGUARD* g)
{
    Mutex_Destroy(g->mutex);
    g->mutex = nullptr;
}

bool LanGuard_Allow(LANGUARD* g, u32 ip, u32 prefixBits)
{
    u32 mask = Link_Mask(prefixBits);
    // A wider network that covers 169.254/16 still never lets it in:
    // LanGuard_IsLocalSource refuses link-local senders first.
    Mutex_Lock(g->mutex);
    bool ok = g->allowedCount < LANGUARD_NETS && !Link_IsLinkLocal(ip & mask);
    if (ok) g->allowed[g->allowedCount++] = {ip & mask, mask, (ip & mask) | ~mask};
    Mutex_Unlock(g->mutex);
    return ok;
}

void LanGuard_SetInterfaces(LANGUARD* g, const LINKNET* nets, const u32* addresses, u32 count)
{
    Mutex_Lock(g->mutex);
    g->ownCount = 0;
    g->fixed = count > 0;
    g->read = false;
    for (u32 i = 0; i < count && i < LANGUARD_NETS; i++) {
        g->own[i] = nets[i];
        g->ownAddresses[i] = addresses[i];
        g->ownCount++;
    }
    Mutex_Unlock(g->mutex);
}

bool LanGuard_IsLocalSource(LANGUARD* g, u32 ip)
{
    if (Link_IsLinkLocal(ip)) return false;
    if (Link_IsLoopback(ip)) return true;
    Mutex_Lock(g->mutex);
    LanGuard_ReadInterfaces(g);
    bool local = Link_InNets(g->own, g->ownCount, ip) || Link_InNets(g->allowed, g->allowedCount, ip);
    Mutex_Unlock(g->mutex);
    return local;
}

bool LanGuard_IsOwnAddress(LANGUARD* g, u32 ip)
{
    if (Link_IsLoopback(ip)) return true;
    Mutex_Lock(g->mutex);
    LanGuard_ReadInterfaces(g);
    bool own = false;
    for (u32 i = 0; i < g->ownCount; i++) own |= g->ownAddresses[i] == ip;
    Mutex_Unlock(g->mutex);
    return own;
}

bool LanGuard_MayAnswer(LANGUARD* g, u32 ip, u32 port)
{
    if (port == 0 || port > 0xFFFF || ip == 0 || ip == 0xFFFFFFFFu || (ip >> 28) >= 14) return false;
    // No other host can send with a loopback source, so no answer to one
    // can be turned against a third party: only network sources are limited.
    if (Link_IsLoopback(ip)) return true;
    Mutex_Lock(g->mutex);
    LanGuard_ReadInterfaces(g);
    bool ok = true;
    // Not a directed broadcast or the network address of a subnet we know.
    for (u32 i = 0; i < g->ownCount && ok; i++)
        if (g->own[i].mask != 0xFFFFFFFFu && g->own[i].mask != 0xFFFFFFFEu &&
            (ip == g->own[i].broadcast || ip == g->own[i].ip))
            ok = false;
    u64 now = Time_Milliseconds();
    LINKBUCKET* b = nullptr;
    if (ok) {
        for (u32 i = 0; i < g->bucketCount && !b; i++)
            if (g->buckets[i].ip == ip) b = &g->buckets[i];
        if (!b) {
            if (g->bucketCount < LANGUARD_BUCKETS)
                b = &g->buckets[g->bucketCount++];
            else {
                // The source that answered longest ago gives its bucket up.
                b = &g->buckets[0];
                for (u32 i = 1; i < LANGUARD_BUCKETS; i++)
                    if (g->buckets[i].lastMs < b->lastMs) b = &g->buckets[i];
            }
            *b = {ip, LANGUARD_SOURCE_BURST * 1000, now};
        }
        Link_Refill(&b->tokens, &b->lastMs, now, LANGUARD_SOURCE_RATE, LANGUARD_SOURCE_BURST);
        Link_Refill(&g->totalTokens, &g->totalMs, now, LANGUARD_TOTAL_RATE, LANGUARD_TOTAL_RATE);
        ok = b->tokens >= 1000 && g->totalTokens >= 1000;
        if (ok) {
            b->tokens -= 1000;
            g->totalTokens -= 1000;
        }
    }
    Mutex_Unlock(g->mutex);
    return ok;
}
