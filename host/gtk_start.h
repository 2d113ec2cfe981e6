// GTK starts once, lazily, at the first facility that needs it.
#pragma once

// True when GTK runs (it needs a display).
bool HostGtk_Start();
