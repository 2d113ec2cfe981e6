// The pages of the StepSwitch and the StepNote, one pair for both kinds: the
// rows of both are built, and the kind decides which are shown. A row binds
// only what its kind defines: a StepSwitch has no target, pitch or channel
// (their records have no owner there), so those rows stay unbound and hidden
// on it, and an edit of them never reaches a StepSwitch or the project root.
#include "editor/inspector/inspector.h"
#include "objects/step_sequencer.h"

namespace {

constexpr u32 STEP_BORDER = 0x648064;
constexpr u32 TARGET_ROW = 0x2DCB06CC, PITCH_ROW = 0x2EB2498F, VELOCITY_ROW = 0x7A9C1D53, VALUE_ROW = 0xA2F4E036,
              CHANNEL_ROW = 0xE9237440;

const char* const TargetTexts[] = {"MIDI 0", "MIDI 1", "MIDI 2", "MIDI 3", "MIDI 4", "MIDI 5", "MIDI 6", "MIDI 7"};
const i64 TargetValues[] = {0, 1, 2, 3, 4, 5, 6, 7};
const INSPECTOR_ITEMS TargetItems = {TargetTexts, TargetValues, 8};

STEPSEQUENCER* SequencerOf(EditorWindowHandle* handle)
{
    if (auto* o = Inspector_ObjectOf<STEPSEQUENCER>(handle, "StepSwitch")) return o;
    return Inspector_ObjectOf<STEPSEQUENCER>(handle, "StepNote");
}

// The row's value only on the kind that defines it.
template <typename T>
T* Only(bool defined, T* value)
{
    return defined ? value : nullptr;
}

} // namespace

int StepSwitchNote_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    STEPSEQUENCER* o = SequencerOf(handle);
    if (!o) return 1;
    const bool note = o->kind == STEPSEQ_NOTE;
    const char* const texts[] = {"Label XXX", "Target",   "Clock",      "Steps",     "Rows",
                                 "Division",  "pitch =",  "velocity =", "value =",   "channel =",
                                 "length =",  "legato =", "swing =",    "Color off", "Color on"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Combo("Target", "targ", nullptr, "target", Only(note, &o->target), 0, 7, &TargetItems).row(TARGET_ROW),
        StepSequencer_ClockRow(&o->clock),
        StepSequencer_StepsRow(&o->stepsAttribute),
        Row_Int("Rows", "jrow", "Number of rows in the object", "row", &o->rowAttribute, 1, 32),
        StepSequencer_DivisionRow(&o->divAttribute),
        Row_Expression("pitch =", "pitc", "Pitch value for each step", Only(note, &o->pitch), STEP_BORDER)
            .row(PITCH_ROW),
        Row_Expression("velocity =", "velo", "Velocity for each step", Only(note, &o->value), STEP_BORDER)
            .row(VELOCITY_ROW),
        Row_Expression("value =", "valu", "Value for each step", Only(!note, &o->value), STEP_BORDER).row(VALUE_ROW),
        Row_Expression("channel =", "chan", "Channel value for each step", Only(note, &o->channel), STEP_BORDER)
            .row(CHANNEL_ROW),
        Row_Expression("length =", "leng", "Active length of each step as a ratio of Time Division", &o->length,
                       STEP_BORDER),
        Row_Expression("legato =", "lega", "Legato 0/1 value for each step", &o->legato, STEP_BORDER),
        Row_Expression("swing =", "swin", "Sequence swing from -1 to 1", &o->swing, STEP_BORDER),
        Row_Flag("free", "Free running parameters", "If on, parameters phase is not reset on pattern's first step",
                 "free_run", &o->freeRun),
        Row_Color("Color off", "rgb0", "Color of the object in Off state", o->colors, o->drawColors, 0, 2),
        Row_Color("Color on", "rgb1", "Color of the object in On state", o->colors, o->drawColors, 1, 2),
    };
    Inspector_RowPage(frame, create, texts, 15, rows, 16, o, 1);
    for (u32 row : {TARGET_ROW, PITCH_ROW, VELOCITY_ROW, CHANNEL_ROW}) Inspector_ShowRow(frame, row, note);
    Inspector_ShowRow(frame, VALUE_ROW, !note);
    return 1;
}

int StepSwitchNote_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    STEPSEQUENCER* o = SequencerOf(handle);
    if (!o) return 1;
    // The capture checkbox of the step sequencers has no hint.
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture),
        Row_Flag("jpnt", "Paint", "Allow contiguous switch activation from cursor move", "paint", &o->paint),
    };
    Inspector_RowPage(frame, create, nullptr, 0, rows, 2, o);
    return 1;
}
