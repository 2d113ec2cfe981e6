// Exit tear-down of the port handlers' lists (see port_statics.h).
#include "link/port_statics.h"

#include <cstdlib>

#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"

void Ports_FreeStatics()
{
    Midi_Ports.FreeAtExit();
    KbMouse_Ports.FreeAtExit();
}

void Ports_InitStatics() { std::atexit(Ports_FreeStatics); }
