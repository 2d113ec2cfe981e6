// The engine's class table. Classes that are not built yet register nothing;
// a real class replaces its stand-in in its own line below.
#include "objects/stand_ins.h"

#include "objects/breakpoint.h"
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/gesture.h"
#include "objects/knob.h"
#include "objects/multiball.h"
#include "objects/multislider.h"
#include "objects/physics.h"
#include "objects/range.h"
#include "objects/ringarea.h"

// Both are empty, so any class name mapped to StandIn_Register has no class behind it, and the
// canvas builtins hook does nothing.
static void StandIn_Register(ENGINE*) {}
static void StandIn_RegisterCanvasBuiltins(ENGINE*) {}

// Maps each class name to its register function; the count in Objects_Table comes from the size of
// this array, so adding a row needs no other edit.
static const ENGINE_CLASS_ENTRY Objects_Classes[] = {
    {"Fader", Fader_Register},
    {"Multiball", Multiball_Register},
    {"Pads", StandIn_Register},
    {"Switches", StandIn_Register},
    {"Leds", StandIn_Register},
    {"MultiSlider", MultiSlider_Register},
    {"RingArea", RingArea_Register},
    {"SignalScope", StandIn_Register},
    {"Container", StandIn_Register},
    {"Tab", StandIn_Register},
    {"MackieDisplay", StandIn_Register},
    {"Knob", Knob_Register},
    {"CustomButton", CustomButton_Register},
    {"Range", Range_Register},
    {"Image", StandIn_Register},
    {"Breakpoint", Breakpoint_Register},
    {"StepSequencer0", StandIn_Register},
    {"StepSequencer1", StandIn_Register},
    {"StepSequencer2", StandIn_Register},
    {"Monitor", StandIn_Register},
    {"Text", StandIn_Register},
    {"Gesture", Gesture_Register},
    {"TavikMenu", StandIn_Register},
    {"Canvas", StandIn_Register},
};

// A positional initializer: the physics table builder, the class array, its count and the canvas
// builtins hook must appear in the order of the ENGINE_CLASSES fields.
static const ENGINE_CLASSES Objects_Table = {
    Physics_BuildTables,
    Objects_Classes,
    u32(sizeof Objects_Classes / sizeof Objects_Classes[0]),
    StandIn_RegisterCanvasBuiltins,
};

// Returns the address of a static table, which stays valid for the life of the program.
const ENGINE_CLASSES* Objects_EngineClasses() { return &Objects_Table; }
