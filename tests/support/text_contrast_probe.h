// What the user reads against what is behind it, taken from the drawn frame:
// a window's subtree is drawn whole into the current GL target and, just
// before each glyph run goes down, the pixels behind its box are read back.
// The run's colour is compared with the most common colour there
// (relative-luminance contrast). An ellipsis that ends a cut text is read
// with the run's own colour. Texts of disabled controls and the static
// texts that label them are left out (they must look disabled), and so are
// those of an exempt subtree. The pictures of buttons, checkboxes, combos
// (their arrows and items' pictures, the drop-down lists' too) and menus are
// read the same way: the pixels a picture changed against the face it was
// drawn on, for enabled and disabled controls alike.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

struct WINDOW;

struct TEXT_SEEN {
    std::string text, where; // where: the caller's name for the look, then the window's text
    u32 colour, ground;      // as drawn, 0xRRGGBB
    double ratio;
    int left, top, right, bottom; // the glyphs' box on the target, before any clip
};

struct PICTURE_SEEN {
    std::string where;  // the caller's name for the look, then the control's class and text (or id)
    u32 colour, ground; // the picture's most contrasting colour and the face behind it, 0xRRGGBB
    double ratio;       // 1 when the picture changed no pixel
    bool enabled;
};

// Draws scope's subtree where it lies in its top-level window, that window's
// corner at the target's, into a target of width × height; records each
// text of a window inside scope and outside exempt, and each picture of a
// control there. The texts of the status windows are read even while they
// are disabled: a status shown in a disabled field.
void TextProbe_Look(WINDOW* scope, const std::string& where, int width, int height, WINDOW* exempt = nullptr,
                    const std::vector<WINDOW*>& status = {});
// Everything recorded since the last clear.
std::vector<TEXT_SEEN>& TextProbe_Seen();
std::vector<PICTURE_SEEN>& PictureProbe_Seen();
// The recorded texts below the minimum, one per line ("" when none).
std::string TextProbe_Unreadable(double minimum);
// The pictures of enabled controls below the minimum, one per line ("" when none).
std::string PictureProbe_Faint(double minimum);
