// The standard open, open-several and save panels. Each runs modally (the
// program's frame loop waits meanwhile) and answers 1 when something was
// chosen, else 0 with the results untouched. Paths are UTF-8. The result's
// text on entry is where the panel starts: the file selected (open) or the
// folder and name proposed (save). A filter
// beginning with "." (".vdml") restricts the panel to that file type; any
// other value allows every file. The description is not used.
#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"

int Mac_OpenFileDialog(const char* title, string* result, const char* description, const char* filter);
// The chosen paths in an array from new[] that the caller deletes with delete[].
int Mac_OpenFilesDialog(const char* title, dstring** paths, int* count, const char* description, const char* filter);
int Mac_SaveFileDialog(const char* title, string* result, const char* description, const char* filter);

enum {
    PANEL_OPEN = 1,
    PANEL_OPEN_MANY = 2,
    PANEL_SAVE = 3,
};

struct HOSTPANEL_BACKEND {
    // Runs one panel; true with the chosen paths, false when it was cancelled.
    // pattern is the glob of the filter ("*.vdml") or null; start is the
    // path the panel starts at ("" for none).
    bool (*run)(int kind, const char* title, const char* pattern, const char* start, std::vector<std::string>* chosen);
};

// Installs a backend; null goes back to the headless one.
void HostPanels_SetBackend(const HOSTPANEL_BACKEND* backend);
// GTK 3's GtkFileChooserNative; GTK starts at the first panel.
const HOSTPANEL_BACKEND* HostPanels_Gtk();

// The headless backend answers from a script the tests queue: each answer is
// the paths of one panel, or a cancel. With no answer queued a panel is
// cancelled.
void HostPanels_QueueAnswer(const std::vector<std::string>& paths);
void HostPanels_QueueCancel();
void HostPanels_ClearAnswers();
// What the last panel was asked: kind, title, pattern and start ("" for none).
struct HOSTPANEL_REQUEST {
    int kind;
    std::string title;
    std::string pattern;
    std::string start;
};
const HOSTPANEL_REQUEST& HostPanels_LastRequest();
