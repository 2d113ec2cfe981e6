// Which page builders serve which window class.
#include <cstring>

#include "editor/inspector/inspector.h"

namespace {

// Each class name maps to its Properties and Behavior builders, and classes without a Behavior
// page get Inspector_NoPanel. StepSwitch and StepNote share one pair of builders, and SurfaceLCD
// is served by the MackieDisplay builder.
const INSPECTOR_PAGES Pages[] = {
    {"Fader", Fader_UpdatePropertiesInspector, Fader_UpdateBehaviorInspector},
    {"Knob", Knob_UpdatePropertiesInspector, Knob_UpdateBehaviorInspector},
    {"Range", Range_UpdatePropertiesInspector, Range_UpdateBehaviorInspector},
    {"Text", Text_UpdatePropertiesInspector, Inspector_NoPanel},
    {"Container", Container_UpdatePropertiesInspector, Inspector_NoPanel},
    {"TavikMenu", TavikMenu_UpdatePropertiesInspector, Inspector_NoPanel},
    {"Image", Image_UpdatePropertiesInspector, Inspector_NoPanel},
    {"Canvas", Canvas_UpdatePropertiesInspector, Canvas_UpdateBehaviorInspector},
    {"Multiball", Multiball_UpdatePropertiesInspector, Multiball_UpdateBehaviorInspector},
    {"MultiSlider", MultiSlider_UpdatePropertiesInspector, MultiSlider_UpdateBehaviorInspector},
    {"RingArea", RingArea_UpdatePropertiesInspector, RingArea_UpdateBehaviorInspector},
    {"Pads", Pads_UpdatePropertiesInspector, Pads_UpdateBehaviorInspector},
    {"Switches", Switches_UpdatePropertiesInspector, Switches_UpdateBehaviorInspector},
    {"CustomButton", CustomButton_UpdatePropertiesInspector, CustomButton_UpdateBehaviorInspector},
    {"Breakpoint", Breakpoint_UpdatePropertiesInspector, Breakpoint_UpdateBehaviorInspector},
    {"StepSlider", StepSlider_UpdatePropertiesInspector, StepSlider_UpdateBehaviorInspector},
    {"StepSwitch", StepSwitchNote_UpdatePropertiesInspector, StepSwitchNote_UpdateBehaviorInspector},
    {"StepNote", StepSwitchNote_UpdatePropertiesInspector, StepSwitchNote_UpdateBehaviorInspector},
    {"Monitor", Monitor_UpdatePropertiesInspector, Inspector_NoPanel},
    {"SurfaceLCD", MackieDisplay_UpdatePropertiesInspector, Inspector_NoPanel},
    {"Leds", Leds_UpdatePropertiesInspector, Inspector_NoPanel},
    {"SignalScope", SignalScope_UpdatePropertiesInspector, SignalScope_UpdateBehaviorInspector},
    {"Gesture", Gesture_UpdatePropertiesInspector, Gesture_UpdateBehaviorInspector},
};

} // namespace

// A linear scan compares names exactly and case-sensitively, and the first matching entry wins. It
// returns nullptr for a null name or an unknown class.
const INSPECTOR_PAGES* Inspector_PagesOf(const char* className)
{
    for (const INSPECTOR_PAGES& p : Pages)
        if (className && std::strcmp(p.className, className) == 0) return &p;
    return nullptr;
}
