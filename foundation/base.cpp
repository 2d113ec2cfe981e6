// Four-character codes, and the start and end of the process-wide globals.
#include "foundation/base.h"
#include "foundation/error.h"
#include "foundation/xml.h"

#include <cstdlib>

static_assert(FOURCC("_WND") == 0x5F574E44u, "first character in the top byte");

static void Base_FreeGlobals() { Base_InitGlobals(0); }

void Base_InitGlobals(int create)
{
    static bool freeAtExit = false; // the exit handler is registered once
    Xml_InitBuffers(create);
    Sys_InitLastError(create);
    if (create && !freeAtExit) {
        freeAtExit = true;
        std::atexit(Base_FreeGlobals);
    }
}
