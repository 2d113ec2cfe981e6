// The "/sync" exchange: the hub answers the device's four-step exchange of
// time stamps and keeps the average round trip of the last four.
//
// Stamps are the peer's own choice: differences are taken in wrapping 64-bit
// arithmetic, and a sample outside 0..60 s, or a 4-stamp message whose t2 is
// not the arrival this hub stamped for the exchange (a replay), counts as out
// of order.
#include <string.h>

#include "foundation/clock.h"
#include "link/hub.h"

namespace {

constexpr u64 LINK_SYNC_SAMPLE_MAX_US = 60000000;

// (t4 - t1) - (t3 - t2) when it lies in 0..60 s.
bool Link_SyncSample(const u64* t, i64* sample)
{
    u64 s = (t[3] - t[0]) - (t[2] - t[1]);
    if (s > LINK_SYNC_SAMPLE_MAX_US) return false;
    *sample = i64(s);
    return true;
}

} // namespace

void Peer_AddSyncSample(PEER* peer, i64 sample)
{
    peer->syncSamples[peer->sampleCount % 4] = sample;
    peer->sampleCount++;
    u32 n = peer->sampleCount < 4 ? peer->sampleCount : 4;
    i64 sum = 0;
    for (u32 i = 0; i < n; i++) sum += peer->syncSamples[i];
    peer->averageDelay = sum / i64(n);
}

void Peer_ResetSync(PEER* peer) { peer->sampleCount = 0; }

void Peer_SendSync(PEER* peer, const u64* stamps, u32 n)
{
    if (n < 1 || n > 4 || !peer->syncPort || peer->transport == 2 || !peer->owner) return;
    alignas(4) u8 message[8 + 8 + 32];
    const u8* end = message + sizeof(message);
    char tags[6] = ",";
    for (u32 i = 0; i < n; i++) tags[1 + i] = 'h';
    tags[1 + n] = 0;
    u8* p = Osc_WriteString(message, end, "/sync");
    OSC_WRITER w = {message, Osc_WriteString(p, end, tags), u32(sizeof(message))};
    for (u32 i = 0; i < n; i++) Osc_AppendInt64(&w, stamps[i]);
    Net_SendTo(Net_Context, peer->owner->udp, peer->ip, peer->syncPort, message, i32(w.cursor - message));
}

void Daemon_HandleSync(DAEMON* hub, const u8* typeTag, const u8* end, u32 ip, u32 port, u64 arrival)
{
    char tags[8] = {};
    const u8* p = Osc_ReadStringBuf(typeTag, end, tags, sizeof(tags));
    if (!p || tags[0] != ',') return;
    if (!Mutex_Lock(hub->peerMutex)) return;
    // The device may send from its sync port as well as from the port it announced.
    PEER* peer = nullptr;
    for (PEER* q = hub->peers.first; q && !peer; q = q->next)
        if (q->ip == ip && (q->port == port || (q->syncPort && q->syncPort == port))) peer = q;
    if (peer) {
        u64 t[4] = {0, 0, 0, 0};
        u32 n = 0;
        while (n < 4 && tags[1 + n] == 'h') {
            const u8* q = Osc_ReadInt64(p, end, &t[n]);
            if (!q) break;
            p = q;
            n++;
        }
        u64 now = Time_Microseconds();
        i64 sample = 0;
        if (peer->isLocal) {
            // Same clock and no exchange of its own: nothing to measure.
            peer->syncState = 4;
        } else if (n == 1) {
            peer->syncState = 3;
            peer->syncStart = arrival;
            peer->syncArrival = arrival;
            u64 answer[3] = {t[0], arrival, now};
            Peer_SendSync(peer, answer, 3);
        } else if (n == 3) {
            u64 answer[4] = {t[0], t[1], t[2], arrival};
            if (peer->syncState != 2 || !Link_SyncSample(answer, &sample))
                peer->syncState = 1;
            else {
                Peer_SendSync(peer, answer, 4);
                peer->syncStart = now;
                peer->syncState = 4;
                Peer_AddSyncSample(peer, sample);
            }
        } else if (n == 4) {
            if (peer->syncState != 3 || t[1] != peer->syncArrival || !Link_SyncSample(t, &sample))
                peer->syncState = 1;
            else {
                peer->syncState = 4;
                Peer_AddSyncSample(peer, sample);
            }
        }
    }
    Mutex_Unlock(hub->peerMutex);
}
