// What the list and tree benchmarks share: a window-system root painting into
// the tests' recording driver, the build's fonts, and the natural order as a GtkTreeModel sort
// function for their GTK anchors.
#pragma once

#include <gtk/gtk.h>

#include <cstdlib>

#include "foundation/text.h"
#include "host/bundle_fonts.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "tests/support/recording_driver.h"
#include "windows/window.h"

// A fresh window system whose 1000 x 800 root paints into the recording driver.
inline WINDOW* BenchRoot_Create()
{
    Window_Globals = WINDOWGLOBALS();
    RecordingDriver_Install(&Gfx_Driver);
    Gfx_Driver.context.viewScale = 1.0f;
    WINDOW* root = Window_NewPlain();
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;
    return root;
}

// The build's fonts as the text engine's and the resource manager's (once),
// and Tahoma 12 as the default font of new windows.
inline void BenchFonts_Use()
{
    static bool added = false;
    if (!added) {
        added = true;
        setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 0);
        Mac_InstallTextHooks();
        Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
    }
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, "tahoma", 12, 0);
    Window_SetDefaultFont(font);
    Resource_Release(&Resource_Manager, font);
}

// The root, its windows and the window system's references go.
inline void BenchRoot_Destroy(WINDOW* root)
{
    Window_DestroyChildren(root);
    delete root;
    RESOURCE_ENTRY* font = Window_Globals.defaultFont;
    Window_Globals = WINDOWGLOBALS();
    if (font) Resource_Release(&Resource_Manager, font);
}

// Column 0's texts in the order of Str_CompareNatural.
inline gint BenchGtk_Natural(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer)
{
    gchar *ta = nullptr, *tb = nullptr;
    gtk_tree_model_get(model, a, 0, &ta, -1);
    gtk_tree_model_get(model, b, 0, &tb, -1);
    gint r = Str_CompareNatural(ta, tb);
    g_free(ta);
    g_free(tb);
    return r;
}
