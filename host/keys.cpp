// The key-name table: 1-269, printable characters naming themselves.
#include "host/keys.h"

const char* Mac_GetKeyName(int code)
{
    // One two-byte text per printable character.
    static char printable[128][2];
    static const bool filled = [] {
        for (int c = 33; c < 127; c++) printable[c][0] = char(c);
        return true;
    }();
    (void)filled;
    switch (code) {
    case 1: return "Shift";
    case 2: return "Ctrl"; // the Command key is Ctrl on this system
    case 4: return "Alt";
    case 13: return "Return";
    case 32: return "Space";
    case 257: return "Back";
    case 258: return "Tab";
    case 259: return "Escape";
    case 260: return "Previous";
    case 261: return "Next";
    case 262: return "End";
    case 263: return "Begin";
    case 264: return "Left";
    case 265: return "Up";
    case 266: return "Right";
    case 267: return "Down";
    case 268: return "Insert";
    case 269: return "Delete";
    default: break;
    }
    if (code >= 33 && code <= 126 && code != 36 && code != 64 && code != 96) return printable[code];
    return "";
}
