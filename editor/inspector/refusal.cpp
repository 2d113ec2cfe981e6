// Refused input: nothing is committed, the field shows the object's value
// again (its caller puts it back), gets the error border and opens the
// reason at once as its hint. The next commit or refresh clears it.
#include <cctype>
#include <cstdlib>
#include <vector>

#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "windows/hint.h"
#include "windows/window.h"

namespace {

// One entry per refused control: the border and hint it had before its first refusal, which
// Inspector_ClearRefusals puts back.
struct REFUSAL {
    WINDOW* control;
    u32 border;
    cstring<256> hint;
};

std::vector<REFUSAL>& Refusals()
{
    static std::vector<REFUSAL> list;
    return list;
}

void Open(WINDOW* control, const char* text)
{
    cstring<256> s;
    s.Assign(text);
    Window_ShowHint(control, &s);
}

} // namespace

// Accepts optional blanks, one optional sign, digits with at most one point, then optional blanks,
// and nothing else. "12.5 " gives 12.5, while "1e3", "." and "-" fail. At most 64 characters are
// copied, so the number and its terminator fit the 72-byte buffer. out may be null to only test
// the text.
bool Inspector_ParseNumber(const char* text, double* out)
{
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    if (*p == '+' || *p == '-') p++;
    int digits = 0, points = 0;
    for (; *p; p++) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits++;
        else if (*p == '.' && !points)
            points++;
        else
            break;
    }
    const char* end = p;
    while (*p == ' ' || *p == '\t') p++;
    if (!digits || *p || end - start > 64) return false;
    char buffer[72];
    int n = int(end - start);
    for (int i = 0; i < n; i++) buffer[i] = start[i];
    buffer[n] = 0;
    if (out) *out = std::strtod(buffer, nullptr);
    return true;
}

void Inspector_Refuse(WINDOW* control, const char* reason)
{
    if (!Window_IsWindow(control)) return;
    // A second refusal before a clear keeps the state saved by the first, so clearing restores
    // what the control had before any refusal.
    if (!Inspector_IsRefused(control)) {
        REFUSAL r{control, 0, {}};
        r.hint.AssignString(&control->hint);
        if (Inspector_IsClass(control, "TEXTFIELD")) {
            r.border = TextField_GetBorderColor(control);
            TextField_SetBorderColor(control, INSPECTOR_ERROR_COLOR);
        }
        // Controls that are not text fields are recorded with border 0, and clearing never applies
        // that border to them.
        Refusals().push_back(r);
    }
    Window_SetHint(control, reason);
    Open(control, reason);
}

void Inspector_Note(WINDOW* control, const char* text)
{
    if (Window_IsWindow(control) && text && *text) Open(control, text);
}

namespace {
WINDOW* g_noteControl = nullptr;
cstring<96> g_note;
} // namespace

// A single slot: a later call replaces the earlier note, and a null text stores an empty note.
void Inspector_SetPendingNote(WINDOW* control, const char* text)
{
    g_noteControl = control;
    g_note.Assign(text ? text : "");
}

void Inspector_ShowPendingNote()
{
    // The slot is emptied before showing, so each note shows at most once. An empty note shows
    // nothing because Inspector_Note skips it.
    WINDOW* control = g_noteControl;
    g_noteControl = nullptr;
    if (Window_IsWindow(control)) Inspector_Note(control, g_note.text);
}

void Inspector_ClearRefusals()
{
    // The list is swapped out before restoring, so it is empty afterwards. Any refusal raised
    // during the loop goes into the new list rather than the one being walked.
    std::vector<REFUSAL> list;
    list.swap(Refusals());
    for (REFUSAL& r : list) {
        if (!Window_IsWindow(r.control)) continue;
        if (Inspector_IsClass(r.control, "TEXTFIELD")) TextField_SetBorderColor(r.control, r.border);
        Window_SetHint(r.control, r.hint.text);
        // Closes the open hint only when it still belongs to this control.
        if (Window_Globals.hintTarget == r.control) Window_ShowHint(nullptr, nullptr);
    }
}

bool Inspector_IsRefused(WINDOW* control)
{
    for (const REFUSAL& r : Refusals())
        if (r.control == control) return true;
    return false;
}
