// File panels through GTK 3's GtkFileChooserNative, which uses the desktop
// portal where one runs. GTK starts lazily at the first panel.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "host/gtk_start.h"
#include "host/panels.h"
#include "host/quit_signals.h"

static void Drain()
{
    // Let the closed dialog go away before the program's loop resumes.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Where the panel starts: a save panel proposes the start's name in its
// folder (the current folder when the start has none); an open panel selects
// the start's file, or opens the start when it is a folder.
static void StartAt(GtkFileChooser* chooser, int kind, const char* start)
{
    if (!start || !*start) return;
    gchar* folder = g_path_get_dirname(start);
    gchar* name = g_path_get_basename(start);
    bool absolute = g_path_is_absolute(start);
    if (kind == PANEL_SAVE) {
        if (absolute && g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
        if (!g_file_test(start, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_name(chooser, name);
    } else if (absolute && g_file_test(start, G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, start);
    } else if (absolute && g_file_test(start, G_FILE_TEST_EXISTS)) {
        gtk_file_chooser_set_filename(chooser, start);
    }
    g_free(name);
    g_free(folder);
}

// A quit signal cancels the panel: its loop would otherwise keep the
// program's own from ever seeing the signal.
static gboolean CancelOnQuit(gint, GIOCondition, gpointer native)
{
    HostQuitSignals_Drain();
    if (!HostQuitSignals_Pending()) return G_SOURCE_CONTINUE;
    // A question the panel runs in a loop of its own (before a file is
    // replaced) is answered first: its loop would hold the panel's.
    GList* windows = gtk_window_list_toplevels();
    g_list_foreach(windows, reinterpret_cast<GFunc>(g_object_ref), nullptr);
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    g_list_free_full(windows, g_object_unref);
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native));
    return G_SOURCE_CONTINUE;
}

static bool GtkRun(int kind, const char* title, const char* pattern, const char* start,
                   std::vector<std::string>* chosen)
{
    // A quit is on its way: no panel to hold it up.
    if (HostQuitSignals_Pending() || !HostGtk_Start()) return false;
    GtkFileChooserAction action = kind == PANEL_SAVE ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title, nullptr, action, kind == PANEL_SAVE ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, kind == PANEL_OPEN_MANY);
    if (kind == PANEL_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (pattern) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, pattern);
        gtk_file_filter_add_pattern(filter, pattern);
        gtk_file_chooser_add_filter(chooser, filter); // the chooser takes the reference
    }
    StartAt(chooser, kind, start);
    int quitFd = HostQuitSignals_Fd();
    guint quitWatch = quitFd >= 0 ? g_unix_fd_add(quitFd, G_IO_IN, CancelOnQuit, native) : 0;
    // A hidden panel ends the run with no response: a cancel.
    gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
    if (quitWatch) g_source_remove(quitWatch);
    bool accepted = response == GTK_RESPONSE_ACCEPT;
    if (accepted) {
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        for (GSList* f = files; f; f = f->next) {
            chosen->push_back(static_cast<const char*>(f->data));
            g_free(f->data);
        }
        g_slist_free(files);
    }
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
    g_object_unref(native);
    Drain();
    return accepted;
}

const HOSTPANEL_BACKEND* HostPanels_Gtk()
{
    static const HOSTPANEL_BACKEND gtk = {GtkRun};
    return &gtk;
}
