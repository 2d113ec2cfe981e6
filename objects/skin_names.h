// The skin images and style files that the object classes look up by name,
// with the logical size of each image as the bundle's skin draws it. Each
// class acquires its images in the order of its list here; the first one
// that is missing leaves the class unregistered. A skin may replace any image
// with one of another size: the classes take their layout from the sizes of
// the images they find, not from this table.
#pragma once

#include "foundation/base.h"

struct SKIN_IMAGE {
    const char* name; // resource name, without scale suffix and extension
    u16 width;        // logical size; an @2x file has twice as many pixels
    u16 height;
};

// Fader.
inline constexpr SKIN_IMAGE Skin_FaderImages[] = {
    {"object/fader_bar_bottom", 40, 20},   {"object/fader_bar_lower", 40, 8},   {"object/fader_bar_lower_flat", 40, 8},
    {"object/fader_bar_top", 40, 20},      {"object/fader_bar_upper", 40, 8},   {"object/fader_button_corner", 16, 16},
    {"object/fader_button_left", 16, 32},  {"object/hfader_left", 20, 8},       {"object/hfader_left_full", 8, 8},
    {"object/hfader_right", 20, 8},        {"object/hfader_right_full", 8, 8},  {"object/hfader_upper", 8, 20},
    {"object/hfader_upper_flat", 8, 20},   {"object/hfader_upper_full", 8, 20}, {"object/hfader_upper_left", 20, 20},
    {"object/hfader_upper_right", 20, 20},
};

// Multiball.
inline constexpr SKIN_IMAGE Skin_MultiballImages[] = {
    {"object/area_button", 40, 40},        {"object/area_corner", 12, 12},
    {"object/area_arrow_upleft", 16, 16},  {"object/area_arrow_up", 16, 16},
    {"object/area_arrow_upright", 16, 16}, {"object/area_arrow_left", 16, 16},
    {"object/area_arrow_right", 16, 16},   {"object/area_arrow_downleft", 16, 16},
    {"object/area_arrow_down", 16, 16},    {"object/area_arrow_downright", 16, 16},
};

// RingArea: the ball and an attraction point.
inline constexpr SKIN_IMAGE Skin_RingAreaImages[] = {{"object/area_button", 40, 40},
                                                     {"object/area_button_small", 16, 16}};
// Breakpoint: the frame and a point.
inline constexpr SKIN_IMAGE Skin_BreakpointImages[] = {{"object/area_corner", 12, 12},
                                                       {"object/area_button_small", 16, 16}};
// SignalScope: the background.
inline constexpr SKIN_IMAGE Skin_SignalScopeImages[] = {{"object/area_corner", 12, 12}};
// Leds: one LED, drawn at its natural size.
inline constexpr SKIN_IMAGE Skin_LedsImages[] = {{"object/led", 8, 8}};
// MultiSlider, Range and StepSlider: a slider seen from the top (horizontal) and from the left (vertical).
inline constexpr SKIN_IMAGE Skin_MultiSliderImages[] = {{"object/multislider_top", 8, 4},
                                                        {"object/multislider_left", 4, 8}};
// Pads, StepSwitch and StepNote: a pad's corner.
inline constexpr SKIN_IMAGE Skin_PadsImages[] = {{"object/pads_corner", 12, 12}};
// Switches: the frame size is the width of the first.
inline constexpr SKIN_IMAGE Skin_SwitchesImages[] = {
    {"object/switch_upperleft", 8, 8},
    {"object/switch_left", 8, 8},
    {"object/switch_lowerleft_1", 8, 8},
    {"object/switch_lowerleft_0", 8, 8},
};

// Container and Tab: the frame and the tab-bar pieces (upper pieces 40 high,
// lower pieces the separator height).
inline constexpr SKIN_IMAGE Skin_ContainerImages[] = {
    {"object/container_corner", 16, 16},
    {"object/container_tabs_corneroff", 12, 40},
    {"object/container_tabs_corneron", 12, 40},
    {"object/container_tabs_corneroff_flip", 12, 40},
    {"object/container_tabs_corneron_flip", 12, 40},
    {"object/container_tabs_middlecorneroff", 12, 8},
    {"object/container_tabs_middlecorneron", 12, 8},
    {"object/container_tabs_middlecorneroff_flip", 12, 8},
    {"object/container_tabs_middlecorneron_flip", 12, 8},
    {"object/container_tabs_middleoff_middleoff", 8, 8},
    {"object/container_tabs_middleoff_middleon", 8, 8},
    {"object/container_tabs_middleon_middleoff", 8, 8},
    {"object/container_tabs_corneroff_corneroff", 8, 40},
    {"object/container_tabs_corneroff_corneron", 8, 40},
    {"object/container_tabs_corneron_corneroff", 8, 40},
};
// Gesture: the background.
inline constexpr SKIN_IMAGE Skin_GestureImages[] = {{"object/container_corner", 16, 16}};

// CustomButton: the background corner, then for each pictogram name its
// 64-pixel and its 32-pixel image ("object/button_" name "64" / "32").
inline constexpr SKIN_IMAGE Skin_ButtonCorner = {"object/button_corner", 12, 12};
inline constexpr const char* Skin_PictogramNames[] = {
    "square",      "round",        "circle",         "pause",      "right",     "up",
    "forward",     "end",          "power",          "cross",      "expand",    "expandhorizontal",
    "filtershelf", "filterlopass", "filterbandpass", "filterpeak", "foldright", "foldup",
    "maximize",    "minimize",     "refresh",        "wavesine",   "wavetri",   "wavesaw",
    "wavesquare",  "waveranda",    "waverandb",      "mixer",      "channel",   "sends",
    "plugins",
};
constexpr u32 SKIN_PICTOGRAM_COUNT = sizeof(Skin_PictogramNames) / sizeof(Skin_PictogramNames[0]);
constexpr u16 SKIN_PICTOGRAM_LARGE = 64;
constexpr u16 SKIN_PICTOGRAM_SMALL = 32;

// Style files: XML whose "style" element names the look of the images that
// the Knob and the RingArea compute themselves.
inline constexpr const char* Skin_KnobStyleFile = "object/knob.xml";
inline constexpr const char* Skin_RingAreaStyleFile = "object/ringarea.xml";
