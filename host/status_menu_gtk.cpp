// The status menu on the desktop: an Ayatana indicator where a StatusNotifier
// host answers on the session bus, else a small window with one button per
// entry. GLib's main context is iterated from the pump while either exists.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <vector>

#include "foundation/clock.h"
#include "host/gtk_start.h"
#include "host/pump.h"
#include "host/status_menu.h"

namespace {

AppIndicator* s_indicator;
GtkWidget* s_menu;   // the indicator's menu
GtkWidget* s_window; // the fallback window
GtkWidget* s_box;    // its buttons

bool NotifierHostAnswers()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    gboolean has = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &has);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return has;
}

void Poll()
{
    StatusMenu_WillOpen();
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

// One iteration of GLib's main context spread over a sleep of the pump: its
// descriptors and its next timeout join the sleep, and what became ready is
// dispatched after it.
std::vector<GPollFD> s_pollFds;
gint s_priority;
bool s_acquired;

void PrepareSleep(HOSTPUMP_SLEEP* sleep)
{
    GMainContext* context = g_main_context_default();
    s_acquired = g_main_context_acquire(context);
    if (!s_acquired) return;
    i64 now = Mac_GetMicroseconds();
    if (g_main_context_prepare(context, &s_priority)) sleep->until = now;
    gint timeout = -1;
    s_pollFds.resize(8);
    for (;;) {
        gint n = g_main_context_query(context, s_priority, &timeout, s_pollFds.data(), gint(s_pollFds.size()));
        bool fits = size_t(n) <= s_pollFds.size();
        s_pollFds.resize(size_t(n));
        if (fits) break;
    }
    for (const GPollFD& f : s_pollFds) sleep->fds.push_back({f.fd, short(f.events), 0});
    if (timeout >= 0 && now + i64(timeout) * 1000 < sleep->until) sleep->until = now + i64(timeout) * 1000;
}

void FinishSleep(const HOSTPUMP_SLEEP* sleep, size_t first)
{
    if (!s_acquired) return;
    s_acquired = false;
    GMainContext* context = g_main_context_default();
    for (size_t i = 0; i < s_pollFds.size(); i++) s_pollFds[i].revents = gushort(sleep->fds[first + i].revents);
    if (g_main_context_check(context, s_priority, s_pollFds.data(), gint(s_pollFds.size())))
        g_main_context_dispatch(context);
    g_main_context_release(context);
}

const HOSTPUMP_SOURCE s_source = {PrepareSleep, FinishSleep};

void Chosen(GtkWidget* widget, gpointer)
{
    StatusMenu_Choose(u32(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), "tavik-command"))));
}

// The fallback window's close button only hides it until the next show.
gboolean KeepWindow(GtkWidget* widget, GdkEvent*, gpointer)
{
    gtk_widget_hide(widget);
    return TRUE;
}

void Show(const char* imageName)
{
    if (!HostGtk_Start()) return;
    if (NotifierHostAnswers()) {
        s_indicator = app_indicator_new("tavik", imageName && *imageName ? imageName : "application-x-executable",
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
        s_menu = gtk_menu_new();
        g_object_ref_sink(s_menu);
        app_indicator_set_menu(s_indicator, GTK_MENU(s_menu));
        app_indicator_set_status(s_indicator, APP_INDICATOR_STATUS_ACTIVE);
    } else {
        s_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(s_window), "Tavik");
        gtk_window_set_resizable(GTK_WINDOW(s_window), FALSE);
        s_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
        gtk_container_set_border_width(GTK_CONTAINER(s_box), 8);
        gtk_container_add(GTK_CONTAINER(s_window), s_box);
        g_signal_connect(s_window, "delete-event", G_CALLBACK(KeepWindow), nullptr);
        gtk_widget_show_all(s_window);
    }
    HostPump_SetPoll(Poll);
    HostPump_SetSource(&s_source);
}

void Remove()
{
    HostPump_SetPoll(nullptr);
    HostPump_SetSource(nullptr);
    if (s_indicator) {
        app_indicator_set_status(s_indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(s_indicator);
        s_indicator = nullptr;
    }
    if (s_menu) {
        g_object_unref(s_menu);
        s_menu = nullptr;
    }
    if (s_window) {
        gtk_widget_destroy(s_window);
        s_window = nullptr;
        s_box = nullptr;
    }
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

void Apply(const std::vector<STATUSMENU_ENTRY>& entries)
{
    GtkWidget* container = s_menu ? s_menu : s_box;
    if (!container) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    for (const STATUSMENU_ENTRY& e : entries) {
        GtkWidget* item =
            s_menu ? gtk_menu_item_new_with_label(e.text.c_str()) : gtk_button_new_with_label(e.text.c_str());
        g_object_set_data(G_OBJECT(item), "tavik-command", GUINT_TO_POINTER(e.command));
        g_signal_connect(item, s_menu ? "activate" : "clicked", G_CALLBACK(Chosen), nullptr);
        gtk_container_add(GTK_CONTAINER(container), item);
        gtk_widget_show(item);
    }
}

} // namespace

const HOSTSTATUSMENU_BACKEND* HostStatusMenu_Gtk()
{
    static const HOSTSTATUSMENU_BACKEND gtk = {Show, Remove, Apply};
    return &gtk;
}
