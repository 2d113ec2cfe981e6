// What the list and tree benchmarks share: a window-system root painting into
// the tests' recording driver, and the natural order as a GtkTreeModel sort
// function for their GTK anchors.
#pragma once

#include <gtk/gtk.h>

#include "foundation/text.h"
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

// The root, its windows and the window system's references go.
inline void BenchRoot_Destroy(WINDOW* root)
{
    Window_DestroyChildren(root);
    delete root;
    Window_Globals = WINDOWGLOBALS();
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
