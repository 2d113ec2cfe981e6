// The engine's class table: every object class in registration order.
#include "objects/engine_classes.h"

#include "objects/canvas/canvas_builtins.h"
#include "objects/canvas/canvas_object.h"
#include "objects/breakpoint.h"
#include "objects/gesture.h"
#include "objects/multiball.h"
#include "objects/multislider.h"
#include "objects/ringarea.h"
#include "objects/container.h"
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/image.h"
#include "objects/knob.h"
#include "objects/leds.h"
#include "objects/menu.h"
#include "objects/monitor.h"
#include "objects/pads.h"
#include "objects/physics.h"
#include "objects/range.h"
#include "objects/step_sequencer.h"
#include "objects/signal_scope.h"
#include "objects/surface_lcd.h"
#include "objects/switches.h"
#include "objects/text_object.h"

// Each entry pairs a class name with the function that registers it, and the order is kept. The
// step sequencer appears three times, once per kind under its own name, and Container comes just
// before Tab.
static const ENGINE_CLASS_ENTRY Objects_Classes[] = {
    {"Fader", Fader_Register},
    {"Multiball", Multiball_Register},
    {"Pads", Pads_Register},
    {"Switches", Switches_Register},
    {"Leds", Leds_Register},
    {"MultiSlider", MultiSlider_Register},
    {"RingArea", RingArea_Register},
    {"SignalScope", SignalScope_Register},
    {"Container", Container_Register},
    {"Tab", Tab_Register},
    {"MackieDisplay", MackieDisplay_Register},
    {"Knob", Knob_Register},
    {"CustomButton", CustomButton_Register},
    {"Range", Range_Register},
    {"Image", Image_Register},
    {"Breakpoint", Breakpoint_Register},
    {"StepSequencer0", StepSequencer_RegisterKind0},
    {"StepSequencer1", StepSequencer_RegisterKind1},
    {"StepSequencer2", StepSequencer_RegisterKind2},
    {"Monitor", Monitor_Register},
    {"Text", Text_Register},
    {"Gesture", Gesture_Register},
    {"TavikMenu", TavikMenu_Register},
    {"Canvas", Canvas_Register},
};

// The physics table builder, the class list, its count and the canvas built-ins. The count is
// derived from the array size, so adding an entry needs no other change.
static const ENGINE_CLASSES Objects_Table = {
    Physics_BuildTables,
    Objects_Classes,
    u32(sizeof Objects_Classes / sizeof Objects_Classes[0]),
    Canvas_RegisterBuiltins,
};

// Returns the same static table on each call.
const ENGINE_CLASSES* Objects_EngineClasses() { return &Objects_Table; }
