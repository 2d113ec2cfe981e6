// Step sequencers: clock following, event scheduling and the event pool.
#include "objects/step_sequencer.h"

#include <cmath>
#include <new>

#include "foundation/clock.h"
#include "foundation/numeric.h"
#include "link/midi_ports.h"
#include "objects/object_class.h"
#include "runtime/engine.h"
#include "script/vm.h"

namespace {
// One free list shared by every sequencer; PoolMade counts the events ever allocated, checked
// against StepEvent_PoolLimit where 0 means no limit.
STEPEVENT_LIST Pool;
u32 PoolMade = 0;
u32 PoolGrowths = 0;

// Two events for one note, or none: a note start never goes without its end.
bool Pool_TakeTwo(STEPEVENT** a, STEPEVENT** b)
{
    // The pool grows by 128 when fewer than two events are free; if it still has fewer than two,
    // neither event is taken.
    if (Pool.count < 2) StepEvent_PoolGrow(128);
    if (Pool.count < 2) return false;
    *a = Pool.first;
    List_Remove<STEPEVENT_LIST, STEPEVENT>(*a);
    *b = Pool.first;
    List_Remove<STEPEVENT_LIST, STEPEVENT>(*b);
    return true;
}

void Pool_Give(STEPEVENT* e)
{
    // The event is detached from whichever list holds it before it is appended to the pool.
    List_Remove<STEPEVENT_LIST, STEPEVENT>(e);
    List_Append<STEPEVENT_LIST, STEPEVENT>(&Pool, e);
}

// Ascending time; an event equal in time to others goes after them.
void Events_Insert(STEPEVENT_LIST* list, STEPEVENT* e)
{
    // The scan runs from the tail and stops at the first event not later than e, so ties keep
    // their insertion order; an event with a NaN time matches no comparison and goes to the end.
    STEPEVENT* at = list->last;
    while (at && at->time > e->time) at = at->prev;
    if (at)
        List_InsertAfter<STEPEVENT_LIST, STEPEVENT>(list, at, e);
    else
        List_Prepend<STEPEVENT_LIST, STEPEVENT>(list, e);
}

// A modulo that is never negative, so Wrap(-1, 16) is 15; n must be positive.
i64 Wrap(i64 i, i64 n)
{
    i64 r = i % n;
    return r < 0 ? r + n : r;
}

// A step index wraps into the variable's own length, so with 4 values index 6 reads element 2; a
// variable with no floats or an empty one gives the fallback.
float Param(VARIABLE* v, i64 i, float fallback)
{
    float* f = Variable_Floats(v);
    i64 n = i64(v->symbol.count);
    if (!f || n <= 0) return fallback;
    return f[Wrap(i, n)];
}

i32 ParamInt(VARIABLE* v, i64 i, i32 fallback, i32 lo, i32 hi)
{
    float f = Param(v, i, float(fallback));
    // NaN becomes the fallback, and the result is then clamped to [lo, hi].
    i32 n = std::isnan(f) ? fallback : Mac_TruncToI32(f);
    return n < lo ? lo : n > hi ? hi : n;
}

void* Sequencer_Port(STEPSEQUENCER* self, i32 target)
{
    // Only note sequencers send MIDI, and only to ports 0..7 of the engine.
    if (self->kind != STEPSEQ_NOTE || target < 0 || target > 7 || !self->engine) return nullptr;
    return self->engine->midiPorts[target].output;
}

void Sequencer_WriteNote(void* port, const STEPEVENT* e, i64 time)
{
    float v = std::isnan(e->velocity) ? 0.0f : Mac_ClampF(e->velocity, 0.0f, 1.0f);
    // 0x8F + channel gives note-on status bytes 0x90..0x9F for channels 1..16; velocity 1.0
    // becomes 127, and an end sent with velocity 0 acts as a MIDI note-off.
    u8 bytes[3] = {u8(0x8F + e->channel), u8(e->note), u8(Mac_TruncToI32(double(v) * 127.0))};
    Midi_Ports.WritePort(port, bytes, 3, u64(time < 0 ? 0 : time));
}

// Moves the note ends due by time t to the outgoing list.
void Sequencer_DueEnds(STEPSEQUENCER* self, double t)
{
    // pending is sorted by time, so the loop stops at the first end not yet due; each due end
    // moves to outgoing with velocity 0.
    while (STEPEVENT* e = self->pending.first) {
        if (e->time > t) break;
        List_Remove<STEPEVENT_LIST, STEPEVENT>(e);
        e->velocity = 0;
        Events_Insert(&self->outgoing, e);
    }
}

// Divisions elapsed at local position l (saturating).
i64 Sequencer_Divisions(double l, i32 div) { return Mac_TruncToI64(l * double(div) * 0.25); }

bool Sequencer_Sequence(STEPSEQUENCER* self, i64 T, i64 O, bool running, double P, double B)
{
    i32 count = self->stepCount, div = self->div;
    double L = P - self->phaseOffset;
    self->localPosition = L;
    i64 n = Sequencer_Divisions(L, div);
    i32 p = self->currentStep;
    // c is the step reached now and p the step at the previous tick; the return value reports
    // whether they differ.
    i32 c = i32(n % count);
    self->currentStep = c;
    if (self->freeRun) {
        i32 d = c - p;
        // In free-run mode the parameter phase advances by the steps elapsed, wrapped: with count
        // 16, going from step 15 to step 1 adds 2.
        self->parameterPhase += d < 0 ? d + count : d;
    } else {
        self->parameterPhase = c;
    }
    // unit is the length of one step in position units, and D is where division n begins.
    double unit = 4.0 / double(div);
    double D = double(n) * unit;
    if (self->kind != STEPSEQ_SLIDER) {
        if (running) {
            double s = 0;
            float* sw = Variable_Floats(&self->swing);
            // Swing applies only with div of at least 2 and no triplet; it is clamped to ±0.99 of
            // a step and shifts odd steps only.
            if (div >= 2 && !self->triplet && sw && self->swing.symbol.count > 0 && !std::isnan(sw[0]))
                s = double(Mac_ClampF(sw[0], -0.99f, 0.99f)) * unit;
            // last = c + 1 is a sentinel whose pass only flushes the ends due by L; when the range
            // wraps, last grows by count, and Wrap maps k back to a step index.
            i64 first = self->playing ? i64(p) + 1 : p;
            i64 last = i64(c) + 1;
            if (last < first) last += count;
            i64 xCount = i64(self->x.symbol.count) > 0 ? i64(self->x.symbol.count) : 1;
            for (i64 k = first; k <= last; k++) {
                bool odd = (k % 2) != 0;
                // Step k lies last-1-k steps before D; for example, with unit 0.25, D 2.5 and last
                // 11, step 10 starts at 2.5 and step 9 at 2.25 plus swing.
                double t = k == last ? L : D - double(last - 1 - k) * unit + (odd ? s : 0.0);
                // Ends due before this start are queued first, so a note's end comes before the
                // next start of that note.
                Sequencer_DueEnds(self, t);
                if (k == last) break;
                i64 i = Wrap(k, xCount);
                // A step plays only when its x value is above 0, which excludes NaN.
                if (!(Param(&self->x, i, 0) > 0)) continue;
                // The parameter index follows parameterPhase, so outside free-run mode it equals
                // i.
                i64 q = i64(self->parameterPhase) + (i - c);
                STEPEVENT *start, *end;
                if (!Pool_TakeTwo(&start, &end)) continue; // the pool cannot grow: skip the start
                bool isNote = self->kind == STEPSEQ_NOTE;
                start->note = isNote ? ParamInt(&self->pitch, q, 60, 0, 127) : 60;
                start->channel = isNote ? ParamInt(&self->channel, q, 1, 1, 16) : 1;
                start->velocity = Param(&self->value, q, 0);
                start->time = t;
                Events_Insert(&self->outgoing, start);
                double endTime;
                // With legato and an active next step, the note lasts 1.1 steps and so overlaps
                // the next start at t + unit.
                if (Param(&self->legato, q, 0) > 0 && Param(&self->x, Wrap(k + 1, xCount), 0) > 0)
                    endTime = t + 4.4 / double(div);
                else {
                    float len = Param(&self->length, q, 1);
                    len = std::isnan(len) ? 1.0f : Mac_ClampF(len, 0.0f, 1.0f);
                    // An odd step's start includes s, so subtracting s puts its end at the unswung
                    // grid position plus len steps.
                    endTime = t + double(len) * unit - (odd ? s : 0.0);
                }
                end->note = start->note;
                end->channel = start->channel;
                end->velocity = 0;
                end->time = endTime;
                Events_Insert(&self->pending, end);
            }
            self->playing = 1;
        } else {
            self->playing = 0;
            // On stop every pending end is sent; ends with NaN times never compare as due, so the
            // loop below moves them too.
            Sequencer_DueEnds(self, INFINITY);
            while (STEPEVENT* e = self->pending.first) { // NaN times
                List_Remove<STEPEVENT_LIST, STEPEVENT>(e);
                e->velocity = 0;
                Events_Insert(&self->outgoing, e);
            }
            if (self->freeRun) self->parameterPhase = 0;
        }
        StepSequencer_FlushEvents(self, T, O, L, B);
    } else if (running) {
        float* xs = Variable_Floats(&self->x);
        i64 xCount = i64(self->x.symbol.count);
        float a = xs && xCount > 0 ? xs[Wrap(c, xCount)] : 0.0f;
        float b = xs && xCount > 0 ? xs[Wrap(i64(c) + 1, xCount)] : 0.0f;
        // With ramp on, the output interpolates from x[c] toward x[c+1]: at half a step past D
        // with div 16, (L-D)*div*0.25 is 0.5, which gives the midpoint.
        float level = Param(&self->ramp, c, 1) > 0 ? float(a + (L - D) * (b - a) * div * 0.25) : a;
        float* out = Variable_Floats(&self->out);
        if (out && (out[0] != level || std::isnan(out[0]) || std::isnan(level))) {
            out[0] = level;
            Variable_SetHeld(&self->out, 1, u64(T));
        }
        self->playing = 1;
    } else {
        self->playing = 0;
    }
    return c != p;
}
} // namespace

void StepEvent_PoolGrow(u32 count)
{
    for (u32 i = 0; i < count; i++) {
        // Growth stops at the limit or when allocation fails, and PoolGrowths counts the call even
        // if no event was added.
        if (StepEvent_PoolLimit && PoolMade >= StepEvent_PoolLimit) break;
        STEPEVENT* e = new (std::nothrow) STEPEVENT();
        if (!e) break;
        PoolMade++;
        List_Append<STEPEVENT_LIST, STEPEVENT>(&Pool, e);
    }
    PoolGrowths++;
}

STEPEVENT* StepEvent_PoolTake()
{
    STEPEVENT* e = Pool.first;
    if (e) List_Remove<STEPEVENT_LIST, STEPEVENT>(e);
    return e;
}

void StepEvent_PoolGive(STEPEVENT* e)
{
    if (e) Pool_Give(e);
}
u32 StepEvent_PoolGrowths() { return PoolGrowths; }
u32 StepEvent_PoolLimit = 0;

void StepSequencerWatcher::OnClockReset(CLOCK*)
{
    // After a clock reset the step grid realigns with the clock's position.
    if (sequencer) sequencer->phaseOffset = 0;
}

void StepSequencer_WatchClock(STEPSEQUENCER* self, i32 n)
{
    // The watcher leaves any earlier clock first; an n outside 0..7 leaves the sequencer watching
    // no clock.
    List_Remove<ClockWatcherList, ClockWatcher>(&self->watcher);
    if (n >= 0 && n < 8 && self->engine) Clock_AddWatcher(&self->engine->clocks[n], &self->watcher);
}

i64 StepSequencer_OutputTime(double time, double local, double tempo, i64 T, i64 O)
{
    // A tempo that is zero, negative or not finite schedules at T + O; otherwise the position
    // difference becomes microseconds, so at 120 bpm half a beat ahead is 250000 µs after T + O.
    if (!(tempo > 0) || !std::isfinite(tempo)) return T + O;
    double te = (time - local) / (tempo / 60000000.0) + double(T) + double(O);
    return Mac_TruncToI64(te);
}

void StepSequencer_FlushEvents(STEPSEQUENCER* self, i64 T, i64 O, double L, double B)
{
    if (!self->outgoing.first) return;
    void* port = Sequencer_Port(self, self->target);
    if (port) {
        // noteTarget records the port that received notes, so StepSequencer_EndNotes can silence
        // that port later.
        self->noteTarget = self->target;
        while (STEPEVENT* e = self->outgoing.first) {
            Sequencer_WriteNote(port, e, StepSequencer_OutputTime(e->time, L, B, T, O));
            Pool_Give(e);
        }
        return;
    }
    // Without a port the events are consumed, and only a switch sequencer outputs the loudest
    // velocity at that event's time; if every velocity is 0, it outputs 0 at the first event's
    // time.
    float best = 0;
    i64 bestTime = StepSequencer_OutputTime(self->outgoing.first->time, L, B, T, O);
    while (STEPEVENT* e = self->outgoing.first) {
        float v = std::isnan(e->velocity) ? 0.0f : Mac_ClampF(e->velocity, 0.0f, 1.0f);
        if (v > best) {
            best = v;
            bestTime = StepSequencer_OutputTime(e->time, L, B, T, O);
        }
        Pool_Give(e);
    }
    if (self->kind != STEPSEQ_SWITCH) return;
    float* out = Variable_Floats(&self->out);
    if (out && out[0] != best) {
        out[0] = best;
        Variable_SetHeld(&self->out, 1, u64(bestTime));
    }
}

void StepSequencer_EndNotes(STEPSEQUENCER* self)
{
    // Each pending end is sent at once as a note-off on the port that received notes, and outgoing
    // events not yet sent are discarded.
    void* port = Sequencer_Port(self, self->noteTarget);
    i64 now = i64(Time_Microseconds());
    while (STEPEVENT* e = self->pending.first) {
        if (port) {
            e->velocity = 0;
            Sequencer_WriteNote(port, e, now);
        }
        Pool_Give(e);
    }
    while (STEPEVENT* e = self->outgoing.first) Pool_Give(e);
}

void StepSequencer_SetSteps(STEPSEQUENCER* self, i32 n)
{
    // The step count is clamped to 1..64; while playing, phaseOffset shifts so the step sequence
    // continues: from 16 steps to 32 at position 5 with div 16, step 4 becomes d = 20, the offset
    // grows by 4, and position 1 gives step 4 again.
    n = n < 1 ? 1 : n > 64 ? 64 : n;
    if (self->playing && self->div > 0) {
        i64 d = Sequencer_Divisions(self->localPosition, self->div) % n;
        self->phaseOffset += double(d - self->currentStep) * 4.0 / double(self->div);
    }
    self->stepCount = n;
    self->stepsAttribute = n;
    Variable_SetSize(&self->x, n, 0);
    Variable_SetCount(&self->x, n);
    if (self->kind != STEPSEQ_SLIDER) {
        Variable_SetSize(&self->value, n, 0);
        Variable_SetSize(&self->length, n, 0);
        Variable_SetSize(&self->legato, n, 0);
    }
    if (self->kind == STEPSEQ_NOTE) {
        Variable_SetSize(&self->pitch, n, 0);
        Variable_SetSize(&self->channel, n, 0);
    }
    if (self->kind == STEPSEQ_SLIDER) Variable_SetSize(&self->ramp, n, 0);
    Object_Invalidate(self);
}

void StepSequencer_Tick(OBJECT* object)
{
    STEPSEQUENCER* self = static_cast<STEPSEQUENCER*>(object);
    // Before the attributes were first applied there is nothing to divide by.
    if (self->stepCount <= 0 || self->div <= 0) return;
    ENGINE* engine = self->engine;
    // A note target that changed leaves no note sounding on the old one.
    if (self->kind == STEPSEQ_NOTE && self->noteTarget >= 0 && self->noteTarget != self->target && self->pending.first)
        StepSequencer_EndNotes(self);
    double d = engine ? double(Parser_ToFloat(&engine->frameValue)) : 0.0;
    // The lookahead is derived from the engine's frame value and clamped to 0..1 s; a frame value
    // of 0.016 gives 60000 µs.
    i64 ahead = Mac_TruncToI64(d * 60000.0 / 0.016);
    ahead = ahead < 0 ? 0 : ahead > 1000000 ? 1000000 : ahead;
    i64 T = i64(Time_Microseconds()) + ahead;
    // The schedule time never moves backwards, so events already sent are not followed by earlier
    // ones.
    if (T < self->lastScheduleTime) T = self->lastScheduleTime;
    self->lastScheduleTime = T;

    // x is resized to the step count before sequencing, so Sequencer_Sequence reads one value per
    // step.
    Variable_SetCount(&self->x, self->stepCount);
    if (self->kind == STEPSEQ_SLIDER) StepSequencer_ApplySliderTouches(self);

    double P = 0, B = 0;
    bool R = false;
    i64 O = 0;
    if (self->clock >= 0 && self->clock < 8 && engine) {
        CLOCK* clock = &engine->clocks[self->clock];
        P = Clock_GetPositionAt(clock, T);
        B = Clock_GetBpm(clock);
        R = Clock_IsRunning(clock) != 0;
        O = Clock_GetOffset(clock);
    }
    bool changed = Sequencer_Sequence(self, T, O, R, P, B);

    bool dirty = changed;
    float* step = Variable_Floats(&self->step);
    // The step variable is rewritten only when it differs from the current step or is NaN.
    if (step && (std::isnan(step[0]) || Mac_TruncToI64(step[0]) != self->currentStep)) {
        step[0] = float(self->currentStep);
        Variable_SetHeld(&self->step, 1, 0);
        dirty = true;
    }
    if (self->kind == STEPSEQ_SLIDER) {
        float* xs = Variable_Floats(&self->x);
        for (i32 i = 0; xs && i < self->stepCount && i < 64; i++) {
            // Slider bar heights are cached in pixels, and only a changed height marks the object
            // for redraw.
            i32 h = Mac_TruncToI32(double(xs[i]) * double(self->rect.height));
            if (h != self->barHeights[i]) {
                self->barHeights[i] = h;
                dirty = true;
            }
        }
    }
    if (dirty) Object_Invalidate(self);
}
