// The window log: message names and a dump of the window tree on stderr.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "windows/window.h"

namespace {
struct MESSAGENAME {
    int number;
    const char* name;
};

// The argument is stringized, so each entry's name is the constant's own spelling:
// MSGNAME(MSG_SIZE) gives {MSG_SIZE, "MSG_SIZE"}.
#define MSGNAME(m)                                                                                                     \
    {                                                                                                                  \
        m, #m                                                                                                          \
    }
// The table is searched linearly in this order. If two constants share a number, the one listed
// first is the name reported.
const MESSAGENAME kNames[] = {
    MSGNAME(MSG_CREATE),
    MSGNAME(MSG_DESTROY),
    MSGNAME(MSG_MOVE),
    MSGNAME(MSG_SIZE),
    MSGNAME(MSG_SETTEXT),
    MSGNAME(MSG_GETTEXT),
    MSGNAME(MSG_SETFOCUS),
    MSGNAME(MSG_HIGHLIGHT),
    MSGNAME(MSG_CARET),
    MSGNAME(MSG_TIMER),
    MSGNAME(MSG_SETFONT),
    MSGNAME(MSG_SIZEAUTO),
    MSGNAME(MSG_CLOSE),
    MSGNAME(MSG_COMMAND),
    MSGNAME(MSG_SHOW),
    MSGNAME(MSG_INIT),
    MSGNAME(MSG_GET_INIT),
    MSGNAME(MSG_GET_CONFIG),
    MSGNAME(MSG_XML_READ),
    MSGNAME(MSG_XML_WRITE),
    MSGNAME(MSG_XML_READ_TAG),
    MSGNAME(MSG_XML_WRITE_TAG),
    MSGNAME(MSG_MOUSEMOVE),
    MSGNAME(MSG_LBUTTONDOWN),
    MSGNAME(MSG_LBUTTONDBLCLK),
    MSGNAME(MSG_LBUTTONTRPLCLK),
    MSGNAME(MSG_LBUTTONUP),
    MSGNAME(MSG_MBUTTONDOWN),
    MSGNAME(MSG_MBUTTONUP),
    MSGNAME(MSG_RBUTTONDOWN),
    MSGNAME(MSG_RBUTTONUP),
    MSGNAME(MSG_VWHEELDOWN),
    MSGNAME(MSG_VWHEELUP),
    MSGNAME(MSG_VWHEELLEFT),
    MSGNAME(MSG_VWHEELRIGHT),
    MSGNAME(MSG_MOUSEENTER),
    MSGNAME(MSG_MOUSELEAVE),
    MSGNAME(MSG_MOUSE_HIT),
    MSGNAME(MSG_KEYDOWN),
    MSGNAME(MSG_KEYUP),
    MSGNAME(MSG_CHAR),
    MSGNAME(MSG_SETHINT),
    MSGNAME(MSG_GETHINT),
    MSGNAME(MSG_TEXT_CHANGED),
    MSGNAME(MSG_TEXTPOS_CHANGED),
    MSGNAME(MSG_ROW_SELECTED),
    MSGNAME(MSG_ROW_DLBCLICKED),
    MSGNAME(MSG_COLUMN_SELECTED),
    MSGNAME(MSG_COLUMN_DLBCLICKED),
    MSGNAME(MSG_ITEM_DELETE),
    MSGNAME(MSG_ITEM_SELECTED),
    MSGNAME(MSG_ITEM_OPENED),
    MSGNAME(MSG_ITEM_CHECKED),
    MSGNAME(MSG_ITEM_MENU),
    MSGNAME(MSG_ITEM_DRAGGED),
    MSGNAME(MSG_ITEM_DRAGENTER),
    MSGNAME(MSG_ITEM_DRAGLEAVE),
    MSGNAME(MSG_ITEM_DRAGDROP),
    MSGNAME(MSG_BUTTON_PUSHED),
    MSGNAME(MSG_POS_CHANGED),
    MSGNAME(MSG_CHANGE_BEGIN),
    MSGNAME(MSG_CHANGE_END),
    MSGNAME(MSG_CHANGE_CANCEL),
    MSGNAME(MSG_HSCROLL_SET),
    MSGNAME(MSG_HSCROLL_LEFT),
    MSGNAME(MSG_HSCROLL_RIGHT),
    MSGNAME(MSG_VSCROLL_SET),
    MSGNAME(MSG_VSCROLL_UP),
    MSGNAME(MSG_VSCROLL_DOWN),
    MSGNAME(MSG_CONTENT_MOVED),
    MSGNAME(MSG_DOCUMENT_OPEN),
    MSGNAME(MSG_DOCUMENT_DROP),
    MSGNAME(MSG_DRAG_ENTER),
    MSGNAME(MSG_DRAG_MOVE),
    MSGNAME(MSG_DRAG_LEAVE),
    MSGNAME(MSG_DRAG_DROP),
    MSGNAME(MSG_OSWINDOW_MESSAGE),
};
#undef MSGNAME

// kMaxDepth bounds every parent-chain walk, the recursion depth and the indentation of the dump.
const int kMaxDepth = 256;
// kMaxNodes bounds how many nodes the dump prints.
const int kMaxNodes = 4096;
} // namespace

// Returns null for any number not in the table. Window_LogMessage then prints the number instead.
const char* Window_MessageName(int message)
{
    for (const MESSAGENAME& m : kNames)
        if (m.number == message) return m.name;
    return nullptr;
}

// Writes straight to stderr without adding a newline. The callers end their lines themselves.
void Window_LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

void Window_LogHeader(const char* file, const char* function, int line)
{
    time_t now = time(nullptr);
    struct tm t = {};
    // localtime_r is the POSIX reentrant form and fills t with the local time.
    localtime_r(&now, &t);
    const char* name = "";
    if (file) {
        const char* slash = strrchr(file, '/');
        const char* back = strrchr(file, '\\');
        // Whichever separator occurs later in the string ends the directory part. "src/win\\a.cpp"
        // yields "a.cpp", and a name without separators is used whole.
        const char* last = slash > back ? slash : back;
        name = last ? last + 1 : file;
    }
    Window_LogPrintf("[WINLOG] %02d:%02d:%02d %s > %s [%d]: ", t.tm_hour, t.tm_min, t.tm_sec, name,
                     function ? function : "", line);
}

void Window_LogMessage(int message, const char* file, int line, const char* function)
{
    Window_LogHeader(file, function, line);
    // An unknown number is printed in hex and decimal, for example message 291 as "message=0x0123
    // (291)".
    if (const char* name = Window_MessageName(message))
        Window_LogPrintf("%s\n", name);
    else
        Window_LogPrintf("message=0x%04X (%d)\n", unsigned(message), message);
}

void Window_DumpTree(WINDOW* window, const char* file, int line, const char* function)
{
    // A stale or foreign pointer is refused like everywhere else: its links may be freed memory.
    if (window && !Window_IsWindow(window)) return;
    Window_LogHeader(file, function, line);
    if (!window) {
        Window_LogPrintf("Window tree: <null>\n");
        return;
    }
    WINDOW* root = window;
    // More than kMaxDepth steps to the top aborts before anything of the tree is printed.
    for (int steps = 0; root->owner; steps++) {
        if (steps >= kMaxDepth) {
            Window_LogPrintf("Window tree: abort - parent chain too deep while locating root\n");
            return;
        }
        root = root->owner;
    }
    int depth = 0;
    // targetDepth is the number of ancestors of window, capped at kMaxDepth.
    for (WINDOW* w = window->owner; w && depth < kMaxDepth; w = w->owner) depth++;
    Window_LogPrintf("Window tree (root=%p, target=%p, targetDepth=%d)\n", static_cast<void*>(root),
                     static_cast<void*>(window), depth);
    int counter = 0;
    // The dump always starts at the root, so the target shows in place among all its relatives.
    Window_DumpTreeNode(root, 0, window, &counter);
}

void Window_DumpTreeNode(WINDOW* window, int depth, WINDOW* target, int* counter)
{
    if (!window) return;
    // The counter is shared across the whole recursion. Once kMaxNodes nodes have been counted,
    // each further node reached prints the abort line in place of itself and its children are not
    // visited.
    int seen = (*counter)++;
    // Indentation stops at kMaxDepth + 1 levels, so the abort line of a too-deep node is still
    // indented.
    for (int i = 0; i < depth && i <= kMaxDepth; i++) Window_LogPrintf("    ");
    if (seen >= kMaxNodes) {
        Window_LogPrintf("[!] abort: window tree too large\n");
        return;
    }
    if (depth > kMaxDepth) {
        Window_LogPrintf("[!] abort: window tree too deep\n");
        return;
    }
    // Class name and text are read from the fields directly, so no message is sent to the window
    // while dumping.
    const char* klass = window->klass && window->klass->text.text ? window->klass->text.text : "";
    Window_LogPrintf("- wnd=%p parent=%p first=%p next=%p control=%u flags=0x%04X class=\"%s\" text=\"%s\" "
                     "rect=(%d,%d,%d,%d)%s\n",
                     static_cast<void*>(window), static_cast<void*>(window->owner), static_cast<void*>(window->first),
                     static_cast<void*>(window->next), window->id, window->flags, klass,
                     window->text.text ? window->text.text : "", window->rect.x, window->rect.y, window->rect.width,
                     window->rect.height, window == target ? " >>> TARGET <<<" : "");
    // Children are visited in list order, one level deeper, each printed before its own children.
    for (WINDOW* c = window->first; c; c = c->next) Window_DumpTreeNode(c, depth + 1, target, counter);
}
