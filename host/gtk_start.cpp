// Starting GTK on first use.
#include <gtk/gtk.h>

#include "host/gtk_start.h"

bool HostGtk_Start()
{
    static bool tried, ready;
    if (!tried) {
        tried = true;
        ready = gtk_init_check(nullptr, nullptr);
    }
    return ready;
}
