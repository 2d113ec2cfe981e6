// Tempo clocks.
#include "runtime/clock.h"

#include <cmath>

#include "foundation/clock.h"
#include "foundation/numeric.h"

// Zero makes every clock follow incoming MIDI clock messages; any other value runs them from the
// system time. It is shared by all clocks.
static i32 s_syncMode = 1;

ClockWatcher::~ClockWatcher() { List_Remove<ClockWatcherList, ClockWatcher>(this); }

// A time of 0 stands for now, so 0 cannot be passed as a real time.
static i64 Clock_Now(i64 time) { return time ? time : i64(Time_Microseconds()); }

static bool Clock_Internal() { return s_syncMode != 0; }

// Gives beats at microsecond time t, with tempo in beats per minute over 60,000,000 microseconds
// per minute. For example, at 120 bpm, 500,000 microseconds after the anchor adds 1 beat. A synced
// clock counts instead from its last received tick.
static double Clock_PositionAt(const CLOCK* c, i64 t)
{
    if (!c->running) return c->position;
    if (Clock_Internal()) return c->anchorPosition + double(t - c->anchorTime) * c->tempo / 60000000.0;
    return c->position + double(t - c->lastTickTime) * c->tempo / 60000000.0;
}

static void Clock_TellWatchers(CLOCK* c)
{
    for (ClockWatcher* w = c->watchers.first; w;) {
        ClockWatcher* next = w->next; // a watcher may unlink itself
        w->OnClockReset(c);
        w = next;
    }
}

static void Clock_ClearMeasurement(CLOCK* c)
{
    c->measureCount = 0;
    c->historyCount = 0;
    c->measureStart = 0;
}

// Stops the clock until two further clock ticks arrive (see the countdown in Clock_MidiInput).
static void Clock_SyncReset(CLOCK* c)
{
    c->running = 0;
    c->syncCountdown = 2;
    Clock_ClearMeasurement(c);
}

// Position 0 from now.
static void Clock_ToZero(CLOCK* c)
{
    c->position = 0;
    c->anchorPosition = 0;
    c->anchorTime = Clock_Now(0);
}

// One tick at time t into the tempo measurement: every 25 ticks one tempo over
// the 24 tick intervals (one beat) between the first and the last.
static void Clock_Measure(CLOCK* c, i64 t)
{
    if (c->measureCount == 0) {
        c->measureStart = t;
        c->measureCount = 1;
        return;
    }
    if (c->measureCount++ != 24) return;
    c->measureCount = 0;
    // A measurement whose end is not after its start is dropped, which avoids a zero or negative
    // divisor.
    if (t <= c->measureStart) return;
    c->tempoHistory[c->historyCount % 4] = float(60000000.0 / double(t - c->measureStart));
    c->historyCount++;
    u32 n = c->historyCount < 4 ? c->historyCount : 4;
    float sum = 0;
    for (u32 i = 0; i < n; i++) sum += c->tempoHistory[i];
    c->tempo = sum / float(n);
}

void Clock_Construct(CLOCK* c)
{
    c->tempo = 120;
    c->tickCount = 0;
    c->syncCountdown = 2;
    c->lastTickTime = 0;
    c->offset = 0;
    c->anchorPosition = 0;
    c->position = 0;
    c->tickDivisor = 4;
    c->running = 0;
    c->anchorTime = 0;
    c->measureCount = 0;
    c->measureStart = 0;
    for (float& t : c->tempoHistory) t = 0;
    c->historyCount = 0;
    c->watchers = ClockWatcherList();
}

float Clock_GetBeats(CLOCK* c) { return float(Clock_PositionAt(c, Clock_Now(0))); }

float Clock_GetBeatsAt(CLOCK* c, i64 time) { return float(Clock_PositionAt(c, Clock_Now(time))); }

double Clock_GetPositionAt(CLOCK* c, i64 time) { return Clock_PositionAt(c, Clock_Now(time)); }

float Clock_GetBpm(CLOCK* c) { return c->tempo; }

u8 Clock_IsRunning(CLOCK* c) { return c->running; }

i64 Clock_GetOffset(CLOCK* c) { return c->offset; }

void Clock_SetOffset(CLOCK* c, i64 offset)
{
    if (offset < -CLOCK_OFFSET_LIMIT) offset = -CLOCK_OFFSET_LIMIT;
    if (offset > CLOCK_OFFSET_LIMIT) offset = CLOCK_OFFSET_LIMIT;
    c->offset = offset;
}

// Before the tempo changes, a running clock is re-anchored at its current position, so the
// position does not jump. In sync mode the tempo comes only from measurement, so the call is
// ignored.
void Clock_SetBpm(CLOCK* c, float bpm)
{
    if (!Clock_Internal() || !std::isfinite(bpm)) return;
    if (c->running) {
        i64 now = Clock_Now(0);
        c->position = Clock_PositionAt(c, now);
        c->anchorPosition = c->position;
        c->anchorTime = now;
    }
    c->tempo = bpm;
}

void Clock_Start(CLOCK* c)
{
    if (!Clock_Internal() || c->running) return;
    c->anchorPosition = c->position;
    c->anchorTime = Clock_Now(0);
    c->running = 1;
}

void Clock_Pause(CLOCK* c)
{
    if (!Clock_Internal()) return;
    // Freezes the extrapolated position so that Clock_Start resumes from it.
    if (c->running) c->position = Clock_PositionAt(c, Clock_Now(0));
    c->running = 0;
}

void Clock_Stop(CLOCK* c)
{
    if (!Clock_Internal()) return;
    c->running = 0;
    Clock_ToZero(c);
    Clock_TellWatchers(c);
}

void Clock_Rewind(CLOCK* c)
{
    Clock_ToZero(c);
    Clock_TellWatchers(c);
}

void Clock_Restart(CLOCK* c)
{
    if (Clock_Internal()) Clock_Stop(c);
    Clock_Rewind(c);
    // In sync mode no tempo measurement survives a restart.
    if (!Clock_Internal()) Clock_ClearMeasurement(c);
}

// Sync mode returns the received tick count. Internal mode gives 24 ticks per beat divided by
// tickDivisor, so 2 beats with divisor 4 give 12. It also stores the current position.
i32 Clock_GetMidiTicks(CLOCK* c)
{
    if (!Clock_Internal()) return i32(c->tickCount);
    c->position = Clock_PositionAt(c, Clock_Now(0));
    return Mac_TruncToI32(c->position * 24.0 / double(c->tickDivisor));
}

bool Clock_MidiInput(CLOCK* c, const u8* bytes, u32 count, i64 time)
{
    // Only a synced clock consumes MIDI real-time and song-position bytes. The result says whether
    // the message was handled.
    if (Clock_Internal() || !bytes || count == 0) return false;
    switch (bytes[0]) {
    case 0xF2: {
        if (count < 3) return false;
        // Song position counts sixteenths as a 14-bit value, each worth 6 ticks. For example, v =
        // 8 gives 48 ticks and 2 beats.
        u32 v = u32(bytes[1] & 0x7F) | (u32(bytes[2] & 0x7F) << 7);
        c->tickCount = v * 6;
        c->position = double(v) / 4.0;
        return true;
    }
    case 0xF8: {
        // Running starts on the second tick after a reset. The position is taken before the
        // increment, so tick n sits at n/24 beats.
        if (!c->running && c->syncCountdown > 0 && --c->syncCountdown == 0) c->running = 1;
        c->position = double(c->tickCount) / 24.0;
        c->tickCount++;
        c->lastTickTime = Clock_Now(time);
        Clock_Measure(c, c->lastTickTime);
        return true;
    }
    case 0xFA:
        c->position = 0;
        c->tickCount = 0;
        return true;
    case 0xFB: return true;
    case 0xFC: Clock_SyncReset(c); return true;
    default: return false;
    }
}

void Clock_CheckSyncTimeout(CLOCK* c)
{
    if (Clock_Internal()) return;
    i64 d = Clock_Now(0) - c->lastTickTime;
    // A clock is late after half a second without ticks, or after one beat at the measured tempo
    // if that is shorter. At 240 bpm that is 250,000 microseconds.
    bool late = d > 500000;
    if (!late && c->tempo > 0) late = d > Mac_TruncToI64(1.0 / (double(c->tempo) / 60000000.0));
    if (late) Clock_SyncReset(c);
}

void Clock_AddWatcher(CLOCK* c, ClockWatcher* w) { List_Append<ClockWatcherList, ClockWatcher>(&c->watchers, w); }

i32 Clock_GetSyncMode() { return s_syncMode; }

// Returns whether the mode changed.
bool Clock_SetSyncMode(i32 mode)
{
    if (mode == s_syncMode) return false;
    s_syncMode = mode;
    return true;
}
