// Tempo clocks: a beat position (one beat = a quarter note) that advances with
// time at a tempo in BPM, can be started, paused, stopped and rewound, or
// instead follows MIDI clock received on a MIDI input port. The engine holds
// eight; times are microseconds of Time_Microseconds, and a time argument of 0
// means now.
//
// One sync mode is shared by all clocks: 1 internal (the start value), the
// clock runs on its own tempo; 0 MIDI clock, it follows received ticks (24 per
// beat) and measures the tempo from them.
//
// A clock holds no lock: every call, Clock_MidiInput included, belongs to the
// main thread (the engine queues MIDI input and feeds it here with the
// reception time).
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct CLOCK;
struct ClockWatcherList;

// Told when its clock's position is set back to beat 0. A watcher belongs to
// at most one clock and leaves the clock's list by unlinking itself (also when
// it is destroyed); the clock never removes or frees watchers.
class ClockWatcher : public element<ClockWatcherList, ClockWatcher> {
public:
    virtual void OnClockReset(CLOCK* clock) = 0;
    virtual ~ClockWatcher();
};

struct ClockWatcherList : list<ClockWatcherList, ClockWatcher> {};

struct CLOCK {
    float tempo;       // BPM; in MIDI-clock sync the measured tempo
    u32 tickCount;     // MIDI ticks since the last start or song position
    i32 syncCountdown; // ticks still needed before a MIDI-synced clock runs
    i64 lastTickTime;  // time of the last MIDI tick
    i64 offset;        // output offset for the clock's followers, -100000..100000 µs
    // Positions are kept in double: a float beat position moves in steps of
    // about 2 ms after eight hours at 120 BPM.
    double anchorPosition; // beats at anchorTime (internal sync)
    double position;       // last computed position in beats
    i32 tickDivisor;       // 4: Clock_GetMidiTicks counts six per beat in internal sync
    u8 running;            // the clock advances
    i64 anchorTime;        // time from which a running clock advances (internal sync)
    u32 measureCount;      // ticks in the open tempo measurement window; 0 = none open
    i64 measureStart;      // time of the tick that opened the window
    float tempoHistory[4]; // the last four measured tempos, indexed by historyCount % 4
    u32 historyCount;      // tempos measured since the last measurement reset
    ClockWatcherList watchers;
};

constexpr i64 CLOCK_OFFSET_LIMIT = 100000;

// Tempo 120, stopped at beat 0, sync countdown 2, tick divisor 4, no watchers.
void Clock_Construct(CLOCK* clock);
// Position at now / at time; stores nothing.
float Clock_GetBeats(CLOCK* clock);
float Clock_GetBeatsAt(CLOCK* clock, i64 time);
// The same in full precision, for followers that time their output by it.
double Clock_GetPositionAt(CLOCK* clock, i64 time);
float Clock_GetBpm(CLOCK* clock);
u8 Clock_IsRunning(CLOCK* clock);
i64 Clock_GetOffset(CLOCK* clock);
// Stores the offset clamped to -100000..100000.
void Clock_SetOffset(CLOCK* clock, i64 offset);

// Internal sync only (nothing in MIDI-clock sync):
// Stores the tempo; a running clock is re-anchored first so the position is
// continuous. A tempo that is not a finite number is ignored.
void Clock_SetBpm(CLOCK* clock, float bpm);
// A stopped clock runs on from its position.
void Clock_Start(CLOCK* clock);
// A running clock keeps its position at now and stops; watchers are not told.
void Clock_Pause(CLOCK* clock);
// Stops at beat 0 and tells the watchers.
void Clock_Stop(CLOCK* clock);

// In either sync mode: back to beat 0 from now, watchers told; the running
// flag stays.
void Clock_Rewind(CLOCK* clock);
// Internal sync: Clock_Stop; then, in either mode, Clock_Rewind; then, in
// MIDI-clock sync, the tempo measurement is cleared.
void Clock_Restart(CLOCK* clock);
// MIDI-clock sync: the tick count. Internal sync: the position at now is
// stored and the result is trunc(position * 24 / tick divisor), six per beat
// (saturating; NaN gives 0).
i32 Clock_GetMidiTicks(CLOCK* clock);
// MIDI-clock sync only: takes song position (F2), timing tick (F8), start
// (FA), continue (FB) and stop (FC) received at time; true when taken. Any
// other message, a song position without its two data bytes, and every
// message in internal sync give false and change nothing.
bool Clock_MidiInput(CLOCK* clock, const u8* bytes, u32 count, i64 time);
// MIDI-clock sync only: without a tick for more than 500000 µs, or for more
// than one beat at the tempo, the clock stops and needs two ticks to run again.
// (A tempo so small that one beat does not fit in 64 bits saturates.)
void Clock_CheckSyncTimeout(CLOCK* clock);
// Appends a watcher that is in no list.
void Clock_AddWatcher(CLOCK* clock, ClockWatcher* watcher);

i32 Clock_GetSyncMode();
// Stores the mode; true when it differed from the stored one.
bool Clock_SetSyncMode(i32 mode);
