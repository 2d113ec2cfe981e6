// Step sequencers: one class with three kinds ("StepSwitch" pulses `out`,
// "StepSlider" steps `out` through levels, "StepNote" sends MIDI notes). A
// sequencer follows one of the engine's tempo clocks; "div" divisions per four
// beats, division n plays step n modulo the step count. Notes and pulses are
// scheduled up to a look-ahead in advance with microsecond time stamps, so
// their timing does not depend on the frame rate.
#pragma once

#include "foundation/list.h"
#include "render/bridge/label_view.h"
#include "runtime/clock.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;
struct STEPEVENT;
struct STEPEVENT_LIST : list<STEPEVENT_LIST, STEPEVENT> {};

// A note start, a note end (velocity 0) or a pulse. The time is on the
// sequencer's local beat scale, kept in double so that it stays exact to the
// microsecond many hours after the clock started.
struct STEPEVENT : element<STEPEVENT_LIST, STEPEVENT> {
    i32 note = 0;
    float velocity = 0;
    i32 channel = 1;
    double time = 0;
};

enum { STEPSEQ_SWITCH = 0, STEPSEQ_SLIDER = 1, STEPSEQ_NOTE = 2 };

struct STEPSEQUENCER;

// Tells the sequencer when its clock goes back to beat 0.
class StepSequencerWatcher final : public ClockWatcher {
public:
    STEPSEQUENCER* sequencer = nullptr;
    void OnClockReset(CLOCK* clock) override;
};

struct STEPSEQUENCER : OBJECT {
    i32 kind = 0;
    i32 currentStep = 0;
    VARIABLE out, x, step, length, legato;
    VARIABLE value; // `value` (StepSwitch) or `velocity` (StepNote)
    VARIABLE swing, pitch, channel;
    i32 target = 0;
    i32 freeRun = 0;
    i32 parameterPhase = 0;
    STEPEVENT_LIST pending;  // note ends waiting for their time, ascending
    STEPEVENT_LIST outgoing; // events for the next flush, ascending
    VARIABLE ramp;
    i32 label = 0;
    zvOskelBridge::LabelView labelView;
    i32 capture = 1;
    i32 paint = 0;
    i32 stepCount = 0;
    i32 stepsAttribute = 16;
    i32 div = 0;
    i32 divAttribute = 16;
    i32 clock = 0;
    i32 colors[2] = {0x0D343F, 0x185A6D};
    COLOR drawColors[2] = {0x0D343F, 0x185A6D};
    i32 grid = 0;
    i32 gridSteps = 1;
    i32 rows = 1;
    i32 rowAttribute = 1;
    i32 barHeights[64] = {};
    u8 playing = 0;
    u8 triplet = 0;
    i64 lastScheduleTime = INT64_MIN;
    double localPosition = 0;
    double phaseOffset = 0;
    StepSequencerWatcher watcher;
    i32 noteTarget = -1; // the MIDI target that got the notes still sounding

    explicit STEPSEQUENCER(i32 kind);
    ~STEPSEQUENCER() override;
};

extern STEPSEQUENCER StepSequencer_Prototypes[3];

// Model and clock following.
void StepSequencer_Tick(OBJECT* object);
void StepSequencer_SetSteps(STEPSEQUENCER* self, i32 n);
void StepSequencer_FlushEvents(STEPSEQUENCER* self, i64 scheduleTime, i64 offset, double local, double tempo);
// Moves the watcher to clock n of the object's engine (out of every list for
// n outside 0..7).
void StepSequencer_WatchClock(STEPSEQUENCER* self, i32 n);
// StepSlider: sets the levels under its touches (before the clock is sampled).
void StepSequencer_ApplySliderTouches(STEPSEQUENCER* self);
// Sends the pending note ends at now (velocity 0) to the port that got the
// notes and returns every event to the pool.
void StepSequencer_EndNotes(STEPSEQUENCER* self);
// The output time of an event at local beat `time`; with no usable tempo the
// schedule time plus the offset.
i64 StepSequencer_OutputTime(double time, double local, double tempo, i64 scheduleTime, i64 offset);

// The event pool shared by every sequencer. It grows by 128 events when a note
// cannot take its two; each growth is counted. The limit (0 = none) caps the
// events ever made, to show what happens when growing fails.
void StepEvent_PoolGrow(u32 count);
u32 StepEvent_PoolGrowths();
// One event off the front of the pool (null when empty), and back onto it.
STEPEVENT* StepEvent_PoolTake();
void StepEvent_PoolGive(STEPEVENT* event);
extern u32 StepEvent_PoolLimit;

// Classes.
WINDOW* StepSequencer_NewSwitch();
WINDOW* StepSequencer_NewSlider();
WINDOW* StepSequencer_NewNote();
void StepSequencer_Delete(WINDOW* window);
long StepSequencer_Message(WINDOW* window, int message, long a, long b, long c);
int StepSequencer_Redraw(WINDOW* window, int width, int height);
void StepSequencer_RegisterKind0(ENGINE* engine);
void StepSequencer_RegisterKind1(ENGINE* engine);
void StepSequencer_RegisterKind2(ENGINE* engine);
