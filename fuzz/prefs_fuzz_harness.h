// The preferences-file reader under arbitrary bytes: what it reads is written
// and read again unchanged, and the "WindowV2" value it holds places the main
// window inside the (headless) display.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "foundation/base.h"
#include "host/display.h"
#include "host/prefs.h"
#include "host/window_frame.h"

namespace prefs_fuzz {

inline void Check(bool ok)
{
    if (!ok) abort();
}

inline void Run(const u8* data, size_t size)
{
    std::vector<PREF_ENTRY> entries;
    Prefs_Parse(reinterpret_cast<const char*>(data), size, &entries);
    std::string again = Prefs_Format(entries);
    std::vector<PREF_ENTRY> back;
    Check(Prefs_Parse(again.data(), again.size(), &back));
    Check(back.size() == entries.size());
    for (size_t i = 0; i < back.size(); i++)
        Check(back[i].key == entries[i].key && back[i].type == entries[i].type && back[i].value == entries[i].value);

    HostDisplay_SetHeadless(1440, 900, 1);
    for (const PREF_ENTRY& e : entries) {
        if (e.key != "WindowV2" || e.type != PREF_DATA) continue;
        WINDOWLAYOUT out;
        HOSTDISPLAY d;
        Check(HostDisplay_Get(0, &d));
        for (int preferred : {0, 800}) {
            if (!WindowFrame_Initial(e.value.data(), e.value.size(), &out, preferred, preferred / 2, 600, 360))
                continue;
            // Always on the display's visible frame, never below the minimum.
            Check(out.width >= 1 && out.height >= 1);
            Check(out.x >= d.visibleX && i64(out.x) + out.width <= i64(d.visibleX) + d.visibleWidth);
            Check(out.y >= d.visibleY && i64(out.y) + out.height <= i64(d.visibleY) + d.visibleHeight);
            Check(out.width >= out.minWidth && out.height >= out.minHeight);
        }
    }
}

} // namespace prefs_fuzz
