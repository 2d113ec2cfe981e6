// The skin images the standard controls acquire at registration, with the
// logical size of each as the bundle's toolkit skin draws it. A skin may
// bring other sizes: the controls lay out from the images they find.
#pragma once

#include "foundation/base.h"

struct CONTROL_SKIN_IMAGE {
    const char* name; // resource name, without scale suffix and extension
    u16 width;        // logical size; an @2x file has twice as many pixels
    u16 height;
};

// FRAME, in loading order. The reduce and enlarge icons are as wide as the
// close icon: the hover zones use its width for all three.
inline constexpr CONTROL_SKIN_IMAGE Skin_FrameImages[] = {
    {"api/frame_icon_close_on", 12, 12}, {"api/frame_icon_close", 12, 12},      {"api/frame_icon_reduce_on", 12, 12},
    {"api/frame_icon_reduce", 12, 12},   {"api/frame_icon_enlarge_on", 12, 12}, {"api/frame_icon_enlarge", 12, 12},
    {"api/frame_resize", 12, 12},        {"api/frame_titlecorner", 8, 8},       {"api/frame_titlecorner_off", 8, 8},
    {"api/frame_topcorner", 8, 8},       {"api/frame_topborder", 8, 8},         {"api/frame_bottomcorner", 8, 8},
};

// Scroll bars, in loading order. The thumbs are the top (left) half of a
// symmetric strip; the bar is as thick as "api/scroll_v_up" is wide.
inline constexpr CONTROL_SKIN_IMAGE Skin_ScrollBarImages[] = {
    {"api/scroll_v_upper", 12, 12}, {"api/scroll_v_lower", 12, 12}, {"api/scroll_v_up", 12, 6},
    {"api/scroll_v_center", 12, 8}, {"api/scroll_h_upper", 12, 12}, {"api/scroll_h_lower", 12, 12},
    {"api/scroll_h_up", 6, 12},     {"api/scroll_h_center", 8, 12},
};

// The edit corner (EDIT, BUTTON, COMBO, KEYREC) and the button and checkbox
// pieces.
inline constexpr CONTROL_SKIN_IMAGE Skin_EditCorner = {"api/edit_corner", 4, 4};
inline constexpr CONTROL_SKIN_IMAGE Skin_ButtonImages[] = {
    {"api/edit_corner", 4, 4}, {"api/button_top", 8, 8}, {"api/button_bottom", 8, 8}};
inline constexpr CONTROL_SKIN_IMAGE Skin_CheckboxImages[] = {
    {"api/checkbox_box", 4, 4}, {"api/checkbox_small_tick", 8, 8}, {"api/checkbox_tick", 12, 12}};
