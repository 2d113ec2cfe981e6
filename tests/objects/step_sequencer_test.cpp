// Step sequencers: clock following and note timing to the microsecond on the
// test clock with frames of chosen lengths, read back from "Tavik Out 5";
// touch editing of the cells and levels.
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "link/midi_ports.h"
#include "objects/object_class.h"
#include "objects/step_sequencer.h"
#include "script/vm.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_driver.h"

namespace {

// One message read back from "Tavik Out 5", with the time stamp the port gave it; Ons and Ends
// split these on a velocity of 0, which marks a note end.
struct NOTE_MSG {
    u8 status, note, velocity;
    i64 time;
};

// An hour in microseconds, used to start notes many hours after the clock so that large times can
// be checked for drift.
constexpr i64 HOUR = 3600LL * 1000000;

// Each test starts on the fake clock at 10,000,000 µs with clock 0 at 120 BPM and the three step
// kinds registered. Engine port 5 writes to "Tavik Out 5", and reader reads the same port, so
// anything a sequencer with target 5 sends lands in sent.
class StepSequencerTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Installed before anything reads the time, so every stamp is fake-clock time.
        FakeClock_Install(10000000);
        StepSequencer_RegisterKind0(engine);
        StepSequencer_RegisterKind1(engine);
        StepSequencer_RegisterKind2(engine);
        engine->midiPorts[5].output = Midi_Ports.CreatePort(0, "Tavik Out 5", nullptr, nullptr, 0);
        // Opened on the name just created, so it receives the messages written to engine port 5.
        reader = Midi_Ports.OpenPort(0, "Tavik Out 5");
        ASSERT_NE(reader, nullptr);
        clock = &engine->clocks[0];
        Clock_SetBpm(clock, 120);
    }
    void TearDown() override
    {
        // Objects are cleared while the port is still open, because destroying a sequencer
        // mid-note sends that note's end.
        Clear();
        Clock_Stop(clock);
        Midi_Ports.ClosePort(reader);
        Midi_Ports.ClosePort(engine->midiPorts[5].output);
        engine->midiPorts[5].output = nullptr;
        // ExhaustedPoolSkipsNoteStartsOnly sets a limit; 0 here lets later tests grow the pool
        // again.
        StepEvent_PoolLimit = 0;
        ObjectTest::TearDown();
        // Removed last, after everything that may read the time.
        FakeClock_Remove();
    }
    // One frame of the given length: the clock moves on, the engine's frame
    // duration is set, every object ticks.
    void Step(i64 us)
    {
        // The time moves before the frame so the frame sees the new time; frameValue is in
        // seconds, e.g. 16000 µs becomes 0.016.
        FakeClock_Now() += us;
        Parser_SetFloat(&engine->frameValue, float(double(us) / 1e6));
        Frame();
        // Drained after every frame, so sent holds the messages in the order they were written.
        Drain();
    }
    void Drain()
    {
        u8 b[16];
        u64 t = 0;
        // ReadPort returns the byte count, and 0 ends the loop; only 3-byte messages (note starts
        // and ends) are kept.
        while (u32 n = Midi_Ports.ReadPort(reader, b, sizeof b, &t))
            if (n == 3) sent.push_back({b[0], b[1], b[2], i64(t)});
    }
    STEPSEQUENCER* Note(const std::string& attributes = "")
    {
        // Target 5 routes the notes to the port read back in sent.
        auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepNote", "target=\"5\" " + attributes, 0, 0, 400, 60));
        if (s) AllOn(s);
        return s;
    }
    static void AllOn(STEPSEQUENCER* s)
    {
        float* x = Variable_Floats(&s->x);
        // Every step is switched on, so a note plays on each grid point.
        for (u32 i = 0; i < s->x.symbol.count; i++) x[i] = 1;
    }
    // Values without an expression.
    static void SetValues(VARIABLE* v, std::initializer_list<float> values)
    {
        // The expression is cleared first so that evaluation cannot overwrite the values written
        // here.
        Variable_SetExpression(v, "");
        Variable_SetSize(v, i32(values.size()), 0);
        Variable_SetCount(v, i32(values.size()));
        float* f = Variable_Floats(v);
        for (float x : values) *f++ = x;
    }
    static void Set(VARIABLE* v, const char* expression)
    {
        Variable_SetExpression(v, expression);
        Variable_Evaluate(v);
    }
    // Frames of 8..40 ms for the duration.
    void Run(i64 duration, u32 seed = 7)
    {
        // Seeded, so the same frame lengths repeat on every run. The loop stops at the first frame
        // past the end, so it can overshoot by up to 40 ms.
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> ms(8, 40);
        for (i64 end = FakeClock_Now() + duration; FakeClock_Now() < end;) Step(i64(ms(rng)) * 1000);
    }
    std::vector<NOTE_MSG> Ons() const
    {
        std::vector<NOTE_MSG> r;
        for (const NOTE_MSG& m : sent)
            if (m.velocity) r.push_back(m);
        return r;
    }
    std::vector<NOTE_MSG> Ends() const
    {
        std::vector<NOTE_MSG> r;
        for (const NOTE_MSG& m : sent)
            if (!m.velocity) r.push_back(m);
        return r;
    }
    void* reader = nullptr;
    CLOCK* clock = nullptr;
    std::vector<NOTE_MSG> sent;
};

// 120 BPM, div 16: one step is 125000 µs; every note starts on its grid point
// and ends half a division later, also many hours after the clock started.
TEST_F(StepSequencerTest, NotesLandOnTheGridToTheMicrosecond)
{
    // The same check for a clock started 0, 8 and 24 hours before the notes.
    for (i64 late : {i64(0), 8 * HOUR, 24 * HOUR}) {
        Clear();
        Drain();
        sent.clear();
        // The state is reset each round: objects cleared, leftover messages drained and dropped,
        // and the clock stopped so it restarts at start.
        Clock_Stop(clock);
        i64 start = FakeClock_Now();
        Clock_Start(clock);
        // The time jumps ahead after the clock start, so the grid lies far in the past of the
        // first frame.
        FakeClock_Now() += late;
        STEPSEQUENCER* s = Note();
        ASSERT_NE(s, nullptr);
        // Channel 10 gives status 0x90 | 9 = 0x99.
        Set(&s->channel, "10");
        Step(1000);
        AllOn(s);
        // 10 s at 8 steps per second is 80 steps; 78 leaves room for the first and last partial
        // steps.
        Run(10 * 1000000);
        std::vector<NOTE_MSG> ons = Ons(), ends = Ends();
        ASSERT_GE(ons.size(), 78u) << late;
        ASSERT_GE(ends.size(), ons.size() - 1);
        // Index of the grid point nearest the first note: adding half a step (62500) before
        // dividing by 125000 rounds to the nearest point.
        i64 first = (ons[0].time - start + 62500) / 125000;
        for (size_t k = 0; k < ons.size(); k++) {
            i64 ideal = start + (first + i64(k)) * 125000;
            EXPECT_EQ(ons[k].status, 0x99);
            EXPECT_EQ(ons[k].note, 60);
            EXPECT_EQ(ons[k].velocity, 127);
            // Timing must hold to within 1 µs even after 24 hours.
            EXPECT_LE(std::llabs(ons[k].time - ideal), 1) << "late " << late << " note " << k;
            if (k < ends.size()) {
                EXPECT_LE(std::llabs(ends[k].time - (ideal + 62500)), 1) << k;
            }
        }
    }
}

TEST_F(StepSequencerTest, SwingLegatoLengthZeroAndStop)
{
    // Each case sets swing, legato and length by expression and gives, for steps 0 and 1, the
    // expected start and end offsets from that step's grid point.
    struct CASE {
        const char* swing;
        const char* legato;
        const char* length;
        i64 onOffset[2];  // steps 0 and 1 after their grid points
        i64 endOffset[2]; // note ends after the grid points of their steps
    } cases[] = {
        {"1.5", "0", "0.5", {0, 123750}, {62500, 62500}}, // 0.99 of a division late, ends unswung
        {"0", "1", "0.5", {0, 0}, {137500, 137500}},      // legato: 1.1 divisions
        {"0", "0", "0", {0, 0}, {0, 0}},                  // length 0: the note-on goes first
    };
    for (const CASE& c : cases) {
        Clear();
        Drain();
        sent.clear();
        Clock_Stop(clock);
        i64 start = FakeClock_Now();
        Clock_Start(clock);
        STEPSEQUENCER* s = Note();
        ASSERT_NE(s, nullptr);
        Set(&s->swing, c.swing);
        Set(&s->legato, c.legato);
        Set(&s->length, c.length);
        // 600 ms covers grid points 0 to 4, so at least two complete notes.
        Run(600000);
        ASSERT_GE(sent.size(), 4u);
        std::vector<NOTE_MSG> ons = Ons(), ends = Ends();
        for (int k = 0; k < 2; k++) {
            // Step k's grid point is start + k × 125000.
            EXPECT_LE(std::llabs(ons[k].time - (start + k * 125000 + c.onOffset[k])), 1)
                << c.swing << c.legato << c.length << k;
            EXPECT_LE(std::llabs(ends[k].time - (start + k * 125000 + c.endOffset[k])), 1)
                << c.swing << c.legato << c.length << k;
        }
        // With length 0 the start and end share one time, and the start must still be sent first.
        EXPECT_NE(sent[0].velocity, 0) << "the note-on comes before its end";
    }
    // A stop ends every sounding note at the next tick.
    Set(&Note()->length, "1");
    Run(300000);
    Clock_Stop(clock);
    Drain();
    size_t before = sent.size();
    Step(16000);
    std::map<int, int> sounding;
    // +1 for each start and -1 for each end per note number; a total at or below 0 means no note
    // is left sounding after the stop.
    for (const NOTE_MSG& m : sent) sounding[m.note] += m.velocity ? 1 : -1;
    EXPECT_GT(sent.size(), before);
    for (auto& [note, n] : sounding) EXPECT_LE(n, 0) << note;
}

TEST_F(StepSequencerTest, FreeRunCyclesTheVelocities)
{
    Clock_Start(clock);
    STEPSEQUENCER* s = Note("steps=\"8\" free_run=\"1\"");
    ASSERT_NE(s, nullptr);
    // Three values over eight steps: in free run the velocities cycle by their own count rather
    // than by the step.
    SetValues(&s->value, {1.0f, 0.5f, 0.25f});
    Run(2000000);
    std::vector<NOTE_MSG> ons = Ons();
    // 2 s at 8 steps per second is 16 notes; 12 leaves slack.
    ASSERT_GE(ons.size(), 12u);
    // The values scaled to 127 and cut to whole numbers: 0.5 gives 63.5, which becomes 63, and
    // 0.25 gives 31.75, which becomes 31.
    const u8 cycle[3] = {127, 63, 31};
    u8 first = ons[0].velocity;
    // Where the cycle starts is read from the first note instead of being assumed.
    int offset = first == 127 ? 0 : first == 63 ? 1 : 2;
    for (size_t k = 0; k < ons.size(); k++) EXPECT_EQ(ons[k].velocity, cycle[(k + offset) % 3]) << k;
}

TEST_F(StepSequencerTest, StepSwitchPulsesAndStepSliderRamps)
{
    Clock_Start(clock);
    auto* sw = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "", 0, 0, 400, 60));
    ASSERT_NE(sw, nullptr);
    // A frame with no time passing, so the object is set up before its values are written.
    Step(0);
    Variable_Floats(&sw->x)[0] = 1;
    Set(&sw->value, "0.7");
    Set(&sw->length, "0.5");
    // Look-ahead 0: output times equal the tick times.
    Parser_SetFloat(&engine->frameValue, 0);
    // Stopping and starting restarts the clock at the current time, so the next frame plays step
    // 0.
    Clock_Stop(clock);
    Frame();
    Clock_Start(clock);
    Frame();
    EXPECT_FLOAT_EQ(Value(&sw->out), 0.7f);
    // 62500 µs is half of the 125000 µs step; with length 0.5 the pulse has ended.
    FakeClock_Now() += 62500;
    Frame();
    EXPECT_FLOAT_EQ(Value(&sw->out), 0.0f);

    auto* sl = static_cast<STEPSEQUENCER*>(FromXml("StepSlider", "", 0, 100, 400, 60));
    ASSERT_NE(sl, nullptr);
    Frame();
    float* x = Variable_Floats(&sl->x);
    x[2] = 0.2f;
    x[3] = 0.6f;
    // Only step 2 ramps, from its level 0.2 toward step 3's 0.6.
    SetValues(&sl->ramp, {0, 0, 1, 0});
    Clock_Stop(clock);
    Frame();
    Clock_Start(clock);
    // 2.5 steps in is halfway through step 2, so the ramp is at 0.2 + 0.5 × (0.6 − 0.2) = 0.4.
    FakeClock_Now() += 2 * 125000 + 62500;
    Frame();
    EXPECT_NEAR(Value(&sl->out), 0.4f, 1e-5f);
}

TEST_F(StepSequencerTest, PitchAndChannelAreClamped)
{
    Clock_Start(clock);
    STEPSEQUENCER* s = Note();
    ASSERT_NE(s, nullptr);
    // Out-of-range pitch 200 must come out as 127, and channel 17 as channel 16, status 0x90 | 15
    // = 0x9F.
    Set(&s->pitch, "200");
    Set(&s->channel, "17");
    Run(300000);
    ASSERT_FALSE(sent.empty());
    for (const NOTE_MSG& m : sent) {
        EXPECT_EQ(m.status, 0x9F);
        EXPECT_EQ(m.note, 127);
    }
}

TEST_F(StepSequencerTest, DestroyingMidNoteEndsTheNote)
{
    Clock_Start(clock);
    // One step of full length, so after 8 ms the note has started and not yet ended.
    STEPSEQUENCER* s = Note("steps=\"1\"");
    ASSERT_NE(s, nullptr);
    Set(&s->length, "1");
    Step(8000);
    ASSERT_EQ(Ons().size(), 1u);
    ASSERT_EQ(Ends().size(), 0u);
    Clear();
    Drain();
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0].note, 60);
    // The end caused by destruction is stamped with the current time, not a later grid point.
    EXPECT_EQ(Ends()[0].time, FakeClock_Now());
}

TEST_F(StepSequencerTest, ChangingTheTargetEndsTheNotesOnTheOldPort)
{
    Clock_Start(clock);
    STEPSEQUENCER* s = Note("steps=\"1\"");
    ASSERT_NE(s, nullptr);
    Set(&s->length, "1");
    Step(8000);
    ASSERT_EQ(Ons().size(), 1u);
    // The note was started on port 5; its end must still go to port 5, where the reader sees it.
    s->target = 6;
    Step(8000);
    ASSERT_EQ(Ends().size(), 1u);
}

// Growing the pool fails: notes are skipped whole, never an end alone.
TEST_F(StepSequencerTest, ExhaustedPoolSkipsNoteStartsOnly)
{
    // A limit of 1 stops the pool from growing; all free events are taken, then 11 are given back,
    // so exactly 11 can be used.
    StepEvent_PoolLimit = 1; // nothing more can be made
    std::vector<STEPEVENT*> taken;
    while (STEPEVENT* e = StepEvent_PoolTake()) taken.push_back(e);
    for (int i = 0; i < 11; i++) StepEvent_PoolGive(taken.back()), taken.pop_back();
    Clock_Start(clock);
    // At 120 BPM, div 256 is a step of 7812.5 µs, 128 steps per second, so 64 sequencers could
    // start at most 64 × 128 notes in the one-second run.
    for (int i = 0; i < 64; i++) ASSERT_NE(Note("steps=\"64\" div=\"256\""), nullptr);
    Run(1000000);
    Clock_Stop(clock);
    Step(16000);
    std::map<int, int> sounding;
    for (const NOTE_MSG& m : sent) sounding[m.note] += m.velocity ? 1 : -1;
    EXPECT_FALSE(sent.empty());
    // Each note number ends exactly as often as it starts: a start with no event is skipped
    // together with its end.
    for (auto& [note, n] : sounding) EXPECT_EQ(n, 0);
    EXPECT_LT(Ons().size(), 64u * 128u); // starts were skipped
    // The withheld events go back so later tests get a full pool.
    for (STEPEVENT* e : taken) StepEvent_PoolGive(e);
}

TEST_F(StepSequencerTest, PoolGrowsWhenEmpty)
{
    std::vector<STEPEVENT*> taken;
    while (STEPEVENT* e = StepEvent_PoolTake()) taken.push_back(e);
    u32 growths = StepEvent_PoolGrowths();
    Clock_Start(clock);
    ASSERT_NE(Note(), nullptr);
    Step(16000);
    EXPECT_EQ(StepEvent_PoolGrowths(), growths + 1);
    EXPECT_EQ(Ons().size(), 1u);
    for (STEPEVENT* e : taken) StepEvent_PoolGive(e);
}

// Before the attributes are applied the step count and div are 0.
TEST_F(StepSequencerTest, TickBeforeAttributesDoesNothing)
{
    STEPSEQUENCER* s = Note();
    ASSERT_NE(s, nullptr);
    // Either a step count of 0 or a div of 0 alone has to keep every frame silent.
    s->stepCount = 0;
    Clock_Start(clock);
    Step(16000);
    s->stepCount = 16;
    s->div = 0;
    Step(16000);
    EXPECT_TRUE(sent.empty());
}

TEST_F(StepSequencerTest, OutputTimeWithoutTempo)
{
    struct {
        double tempo;
        i64 expected;
    } cases[] = {{0, 1000 + 50}, {-5, 1050}, {NAN, 1050}, {INFINITY, 1050}, {120, 1000 + 50 + 500000}};
    // With tempo 120 the result adds 500000 µs, one beat at 120 BPM, to 1000 + 50; zero, negative,
    // NaN and infinite tempos drop that term and leave 1050.
    for (auto& c : cases) EXPECT_EQ(StepSequencer_OutputTime(2.0, 1.0, c.tempo, 1000, 50), c.expected) << c.tempo;
}

TEST_F(StepSequencerTest, WatcherFollowsTheClockAttribute)
{
    Clock_Start(&engine->clocks[3]);
    STEPSEQUENCER* s = Note("clock=\"3\"");
    ASSERT_NE(s, nullptr);
    // clock="3" puts the sequencer's watcher on clock 3's list.
    EXPECT_EQ(s->watcher.owner, &engine->clocks[3].watchers);
    s->phaseOffset = 2;
    Clock_Rewind(&engine->clocks[0]);
    // Rewinding another clock leaves the phase offset alone; only rewinding its own clock resets
    // it to 0.
    EXPECT_EQ(s->phaseOffset, 2);
    Clock_Rewind(&engine->clocks[3]);
    EXPECT_EQ(s->phaseOffset, 0);
    Clock_Stop(&engine->clocks[3]);
}

TEST_F(StepSequencerTest, StepsAndRows)
{
    struct {
        const char* attributes;
        i32 steps, rows, width, height;
    } cases[] = {
        {"steps=\"100\"", 64, 1, 64 * 24, 24}, {"steps=\"0\"", 1, 1, 24, 24},     {"row=\"2\"", 16, 2, 192, 48},
        {"row=\"40\"", 16, 16, 24, 16 * 24},   {"row=\"0\"", 16, 1, 16 * 24, 24},
    };
    for (auto& c : cases) {
        auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", c.attributes, 0, 0, 10, 10));
        ASSERT_NE(s, nullptr) << c.attributes;
        EXPECT_EQ(s->stepCount, c.steps) << c.attributes;
        EXPECT_EQ(s->rows, c.rows) << c.attributes;
        EXPECT_EQ(s->rect.width, c.width) << c.attributes;
        EXPECT_EQ(s->rect.height, c.height) << c.attributes;
    }
}

TEST_F(StepSequencerTest, CellsToggleAndPaint)
{
    // Two rows of 8 cells, 24 pixels each; steps 0..7 on top and 8..15 below.
    auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "row=\"2\" paint=\"1\"", 0, 0, 192, 48));
    ASSERT_NE(s, nullptr);
    Frame();
    float* x = Variable_Floats(&s->x);
    CURSOR* t = Down(5, 40); // the lower-left cell
    EXPECT_EQ(x[8], 1.0f);
    // One move along the row sets every cell it crosses, 9 to 11.
    Move(t, 5 + 24 * 3, 40); // along the row: 9, 10, 11
    for (int i = 8; i <= 11; i++) EXPECT_EQ(x[i], 1.0f) << i;
    Move(t, 5 + 24 * 5, 10); // into the other row: only step 5
    EXPECT_EQ(x[5], 1.0f);
    EXPECT_EQ(x[4], 0.0f);
    EXPECT_EQ(x[12], 0.0f);
    Up(t);
    // A new press on a cell that is on turns it off.
    t = Down(5, 40); // toggles back
    EXPECT_EQ(x[8], 0.0f);
    Up(t);
}

TEST_F(StepSequencerTest, LabelStripTogglesNothing)
{
    // The label strip takes the top of the object, so a press at y 2 is over no cell.
    auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "label=\"1\"", 0, 0, 384, 60));
    ASSERT_NE(s, nullptr);
    Frame();
    float* x = Variable_Floats(&s->x);
    CURSOR* t = Down(5, 2);
    for (u32 i = 0; i < 16; i++) EXPECT_EQ(x[i], 0.0f);
    Up(t);
}

TEST_F(StepSequencerTest, SliderLevelsAndGrid)
{
    struct {
        const char* attributes;
        int y;
        float level;
    } cases[] = {
        {"", 0, 1.0f},
        {"", 99, 0.0f},
        {"grid=\"1\" grid_steps=\"5\"", 99 - 30, 0.5f},  // 0.3 -> 0.5
        {"grid=\"1\" grid_steps=\"5\"", 99 - 20, 0.25f}, // 0.2 -> 0.25
    };
    for (auto& c : cases) {
        Clear();
        auto* s = static_cast<STEPSEQUENCER*>(
            FromXml("StepSlider", "steps=\"8\" " + std::string(c.attributes), 0, 0, 200, 100));
        ASSERT_NE(s, nullptr);
        Frame();
        CURSOR* t = Down(10, c.y);
        Frame();
        EXPECT_NEAR(Value(&s->x, 0), c.level, 1e-5f) << c.attributes << " y " << c.y;
        Up(t);
    }
    // A fast swipe sets every step between the two points.
    Clear();
    auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSlider", "steps=\"8\"", 0, 0, 200, 100));
    Frame();
    // One move from bottom-left to top-right must still give every step in between a value, each
    // higher than the last.
    CURSOR* t = Down(10, 99);
    Move(t, 190, 0);
    Frame();
    for (int i = 1; i < 8; i++) EXPECT_GT(Value(&s->x, i), Value(&s->x, i - 1)) << i;
    Up(t);
}

// Cells of a two-row StepSwitch: current step bright, steps on in the second
// colour, off in the first; a StepSlider's bars and grid lines.
TEST_F(StepSequencerTest, DrawsCellsBarsAndGridLines)
{
    auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "row=\"2\"", 0, 0, 192, 48));
    ASSERT_NE(s, nullptr);
    Frame();
    Variable_Floats(&s->x)[9] = 1;
    s->currentStep = 2;
    RecordingDriver_Clear();
    // Called directly with the object's size, so the log holds only this object's drawing: one
    // tiled bitmap per cell.
    StepSequencer_Redraw(s, 192, 48);
    std::vector<std::string> log = RecordingDriver_Log();
    ASSERT_EQ(log.size(), 16u);
    auto cell = [&](int i, const char* where, const char* color) {
        EXPECT_EQ(log[i].rfind(std::string("DrawBitmapTiled(") + where, 0), 0u) << log[i];
        EXPECT_NE(log[i].find(std::string(color) + ",3)"), std::string::npos) << log[i];
    };
    cell(0, "0,0,", ",24,24,0x0D343F");   // off
    // Step 2 sits at x 48 (2 × 24); adding 128 to each channel of 0x0D343F gives 0x8DB4BF.
    cell(2, "48,0,", ",24,24,0x8DB4BF");  // current, off: first colour + 128
    // Step 9 is column 1 of the lower row, at (24, 24).
    cell(9, "24,24,", ",24,24,0x185A6D"); // on with value 1: second colour
    auto* sl =
        static_cast<STEPSEQUENCER*>(FromXml("StepSlider", "steps=\"4\" grid=\"1\" grid_steps=\"5\"", 0, 100, 100, 100));
    ASSERT_NE(sl, nullptr);
    float* x = Variable_Floats(&sl->x);
    x[1] = 0.5f;
    Frame();
    RecordingDriver_Clear();
    StepSequencer_Redraw(sl, 100, 100);
    log = RecordingDriver_Log();
    // Four bars at two calls each, then three grid lines for grid_steps 5.
    ASSERT_EQ(log.size(), 8u + 3u);
    // Bars are 25 pixels wide (100 / 4), and x[1] = 0.5 gives a bar 50 pixels high.
    EXPECT_NE(log[3].find(",25,50,0x185A6D,4)"), std::string::npos) << log[3]; // step 1's bar
    // The grid lines are drawn from the bottom up: 75 first, 25 last.
    EXPECT_EQ(log[8], "DrawLine(0,75,100,75,0x011E31)");
    EXPECT_EQ(log[10], "DrawLine(0,25,100,25,0x011E31)");
}

TEST_F(StepSequencerTest, CaptureDecidesWhetherASlidingTouchToggles)
{
    for (int capture : {1, 0}) {
        Clear();
        auto* s = static_cast<STEPSEQUENCER*>(
            FromXml("StepSwitch", "capture=\"" + std::to_string(capture) + "\"", 100, 100, 384, 24));
        ASSERT_NE(s, nullptr);
        Frame();
        // The press starts outside the object, then slides onto step 0; with capture the slide
        // toggles nothing, without it step 0 turns on.
        CURSOR* t = Down(50, 50); // outside, then onto step 0
        Move(t, 105, 110);
        EXPECT_EQ(Value(&s->x, 0), capture ? 0.0f : 1.0f) << capture;
        Up(t);
    }
}

TEST_F(StepSequencerTest, WithoutPaintDraggingChangesNothing)
{
    auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "", 0, 0, 384, 24));
    ASSERT_NE(s, nullptr);
    Frame();
    // Without paint only the first press toggles; moving across steps 4 and 12 leaves them off.
    CURSOR* t = Down(5, 10);
    Move(t, 100, 10);
    Move(t, 300, 10);
    float* x = Variable_Floats(&s->x);
    EXPECT_EQ(x[0], 1.0f);
    for (int i = 1; i < 16; i++) EXPECT_EQ(x[i], 0.0f) << i;
    Up(t);
}

TEST_F(StepSequencerTest, AttributesRoundTripAndThePhaseIsReadOnly)
{
    STEPSEQUENCER* s = Note("steps=\"8\" div=\"12\" free_run=\"1\" row=\"2\" paint=\"1\" clock=\"2\"");
    ASSERT_NE(s, nullptr);
    // Div 12 is a triplet division, so the triplet flag is set from the attribute.
    EXPECT_EQ(s->triplet, 1);
    std::string attributes = Attributes(s);
    EXPECT_NE(attributes.find("clock=\"2\""), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("target=\"5\""), std::string::npos) << attributes;
    EXPECT_EQ(attributes.find("parameters_phase"), std::string::npos) << attributes;
    EXPECT_EQ(attributes.find("grid"), std::string::npos) << attributes;
    SCRIPT_VALUE v[4] = {};
    i32 n = 4;
    s->parameterPhase = 5;
    // parameters_phase is read through the attribute accessor but never written out with the
    // attributes.
    ASSERT_TRUE(Object_GetAttributeValue(s, "parameters_phase", v, &n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Parser_ToInt(&v[0]), 5);
    std::string xml = WindowXml(s);
    Clear();
    ASSERT_TRUE(Read(xml));
    // The saved XML read back into a new object must give the same attribute string.
    EXPECT_EQ(Attributes(static_cast<OBJECT*>(Parent()->last)), attributes);
}

} // namespace
