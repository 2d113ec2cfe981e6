// The StepSlider's two pages: label, clock, steps, division, the ramp of each
// step and colour; grid and capture. The Clock, Steps and Division rows serve
// the other step sequencers too.
#include "editor/inspector/inspector.h"
#include "objects/step_sequencer.h"

namespace {

// Border colour of the ramp expression row.
constexpr u32 STEP_BORDER = 0x648064;
// Width of the grid step field, the same 48 the Range page passes.
constexpr i32 GRID_FIELD_WIDTH = 48;

const char* const ClockTexts[] = {"Clock 0", "Clock 1", "Clock 2", "Clock 3",
                                  "Clock 4", "Clock 5", "Clock 6", "Clock 7"};
// The clock values match the combo range 0..7 one to one.
const i64 ClockValues[] = {0, 1, 2, 3, 4, 5, 6, 7};
const INSPECTOR_ITEMS ClockItems = {ClockTexts, ClockValues, 8};
const char* const DivisionTexts[] = {"1/1",  "1/2",  "1/3",  "1/4",  "1/6",  "1/8",
                                     "1/12", "1/16", "1/24", "1/32", "1/48", "1/64"};
// Each division value is the denominator shown in its text; for example, "1/16" stores 16.
const i64 DivisionValues[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
const INSPECTOR_ITEMS DivisionItems = {DivisionTexts, DivisionValues, 12};

} // namespace

// The StepSwitch and StepNote pages reuse these three row builders, so a change here alters all
// three step sequencers.
INSPECTOR_ROW StepSequencer_ClockRow(i32* clock)
{
    return Row_Combo("Clock", "cloc", nullptr, "clock", clock, 0, 7, &ClockItems);
}

// Steps are limited to 1..64.
INSPECTOR_ROW StepSequencer_StepsRow(i32* steps) { return Row_Int("Steps", "step", nullptr, "steps", steps, 1, 64); }

INSPECTOR_ROW StepSequencer_DivisionRow(i32* div)
{
    return Row_Combo("Division", "div ", nullptr, "div", div, 1, 256, &DivisionItems);
}

int StepSlider_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    // Only a StepSlider is accepted here; StepSwitch and StepNote have their own lookup.
    STEPSEQUENCER* o = Inspector_ObjectOf<STEPSEQUENCER>(handle, "StepSlider");
    if (!o) return 1;
    const char* const texts[] = {"Label XXX", "Clock", "Steps", "Division", "ramp =", "Color"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        StepSequencer_ClockRow(&o->clock),
        StepSequencer_StepsRow(&o->stepsAttribute),
        StepSequencer_DivisionRow(&o->divAttribute),
        Row_Expression("ramp =", "ramp", "Ramp value for each step", &o->ramp, STEP_BORDER),
        Row_Color("Color", "rgb0", "Color of the object", o->colors, o->drawColors, 0, 1),
    };
    Inspector_RowPage(frame, create, texts, 6, rows, 6, o, 1);
    return 1;
}

int StepSlider_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    STEPSEQUENCER* o = Inspector_ObjectOf<STEPSEQUENCER>(handle, "StepSlider");
    if (!o) return 1;
    const char* const texts[] = {"grid = XXX", "Capture XXX"};
    // The capture checkbox of the step sequencers has no hint.
    const INSPECTOR_ROW rows[] = {
        Row_Custom([o](StackBuilder& b, const INSPECTOR_METRICS& m) {
            Inspector_GridRow(b, m, "grid =", &o->grid, &o->gridSteps, o, GRID_FIELD_WIDTH);
        }),
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture),
    };
    Inspector_RowPage(frame, create, texts, 2, rows, 2, o, 1);
    // The grid's checkbox and step field are refreshed from grid bit 0 and gridSteps on every
    // call.
    Inspector_CheckById(frame, FOURCC("jgro"), o->grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), o->gridSteps);
    return 1;
}
