// Window classes that take part in the window-tree XML dialect, a small tree
// of them, and one run of Window_ReadXml over arbitrary bytes; shared by the
// fuzz target, the test that replays its saved corpus and the dialect's tests.
//
//   "Panel"    accepts pasted children (auto ids)
//   "Knob"     writes a value attribute and POINT child elements; a pasted
//              POINT leaves its own undo text
//   "Fragile"  destroys itself when read with a "die" attribute, when handed
//              a KILL element, or when written with user word 2 set to 1;
//              any other value there is a window it destroys when written
#pragma once

#include <cstddef>
#include <cstring>
#include <set>
#include <string>

#include "foundation/str.h"
#include "foundation/xml.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace window_xml_fuzz {

inline WINDOW PanelClass, KnobClass, FragileClass;

inline WINDOW* NewInstance()
{
    WINDOW* w = new WINDOW();
    // The prototype's procedures answer for the instance.
    if (w) w->Message = nullptr;
    return w;
}

inline const string* Name(const char* text)
{
    static thread_local cstring<32> name;
    name.Assign(text);
    return &name;
}

inline long Panel_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message != MSG_CREATE) return 0;
    Window_SetAutoId(window, 1);
    return 1;
}

// User word 0: the value; word 1: how many POINT elements it holds.
inline long Knob_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_CREATE: return 1;
    case MSG_XML_WRITE: reinterpret_cast<string*>(a)->AppendFormat("value=\"%d\"", int(window->userData[0])); return 0;
    case MSG_XML_READ: {
        i32 v = 0;
        XML_TAG* tag = reinterpret_cast<XML_TAG*>(a);
        if (Xml_TakeAttrInts(&tag->attributes, Name("value"), &v, -1000000, 1000000, 0, 1))
            window->userData[0] = u64(u32(v));
        return 0;
    }
    case MSG_XML_WRITE_TAG:
        for (u64 i = 0; i < window->userData[1]; i++) reinterpret_cast<string*>(a)->Append("<POINT/>\n");
        return 0;
    case MSG_XML_READ_TAG: {
        XML_TAG* tag = reinterpret_cast<XML_TAG*>(a);
        if (std::strcmp(tag->text, "POINT") != 0) return 0;
        if (u32(b) & WINDOW_XML_READ_IN_DELETE) {
            if (window->userData[1]) window->userData[1]--;
            return 1;
        }
        // A cap keeps replayed inputs small.
        if (window->userData[1] < 64) window->userData[1]++;
        if (c) reinterpret_cast<string*>(c)->Append("<POINT/>\n");
        return 1;
    }
    default: return 0;
    }
}

inline long Fragile_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_CREATE: return 1;
    case MSG_XML_READ: {
        XML_TAG* tag = reinterpret_cast<XML_TAG*>(a);
        if (Xml_TakeAttrString(&tag->attributes, Name("die"), nullptr)) Window_Destroy(window);
        return 0;
    }
    case MSG_XML_READ_TAG:
        if (std::strcmp(reinterpret_cast<XML_TAG*>(a)->text, "KILL") == 0) Window_Destroy(window);
        return 0;
    case MSG_XML_WRITE:
        if (window->userData[2] == 1)
            Window_Destroy(window);
        else if (window->userData[2])
            Window_Destroy(reinterpret_cast<WINDOW*>(window->userData[2]));
        return 0;
    default: return 0;
    }
}

inline void RegisterClass(WINDOW* prototype, const char* name, u32 tag, WINDOW_MESSAGEPROC message)
{
    if (prototype->owner) return;
    prototype->text.Assign(name);
    prototype->New = NewInstance;
    prototype->Message = message;
    prototype->Redraw = nullptr;
    Window_RegisterClass(prototype, tag);
}

inline void RegisterClasses()
{
    RegisterClass(&PanelClass, "Panel", FOURCC("PANL"), Panel_Message);
    RegisterClass(&KnobClass, "Knob", FOURCC("KNOB"), Knob_Message);
    RegisterClass(&FragileClass, "Fragile", FOURCC("FRAG"), Fragile_Message);
}

// The tree every fuzz run starts from, read below the root.
inline const char* const Tree =
    "<VDML>\n"
    "<WINDOW class=\"Panel\" text=\"Host\" x=\"0\" y=\"0\" width=\"800\" height=\"600\" id=\"1\">\n"
    "<WINDOW class=\"Panel\" text=\"A\" x=\"10\" y=\"10\" width=\"100\" height=\"50\" id=\"1\" group=\"1\">\n"
    "<WINDOW class=\"Knob\" text=\"A1\" x=\"5\" y=\"5\" width=\"20\" height=\"20\" value=\"3\">\n"
    "<POINT/>\n"
    "</WINDOW>\n"
    "</WINDOW>\n"
    "<WINDOW class=\"Knob\" text=\"B\" x=\"200\" y=\"10\" width=\"40\" height=\"40\" id=\"7\" state=\"49\"/>\n"
    "<WINDOW class=\"Fragile\" text=\"F\" x=\"0\" y=\"300\" width=\"10\" height=\"10\" id=\"3\" group=\"2\"/>\n"
    "<WINDOW class=\"\" text=\"D\" x=\"300\" y=\"300\" width=\"90\" height=\"90\">\n"
    "<WINDOW class=\"\" text=\"D1\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>\n"
    "</WINDOW>\n"
    "</WINDOW>\n"
    "</VDML>\n";

// Every window is live and linked both ways; a broken link stops the run.
inline void CheckTree(WINDOW* parent)
{
    u32 count = 0;
    for (WINDOW* c = parent->first; c; c = c->next) {
        if (!Window_IsWindow(c) || c->owner != parent || (c->next ? c->next->prev != c : parent->last != c))
            __builtin_trap();
        CheckTree(c);
        count++;
    }
    if (count != parent->count) __builtin_trap();
}

// Decides whether a text holds only edits whose inverse the reader writes
// itself: renames, re-numbering and pastes, reached through WINDOW elements
// that only name windows. Deleting, moving, re-styling, class elements on
// existing windows and the like are undone by the editor, not by the read.
struct UNDOABLE {
    bool undoable = true;
    int copyDepth = 0;
    int pasteNesting = 0;  // elements open inside a COPY
    int namingWindows = 0; // WINDOW elements outside any COPY
};

inline int Undoable_Tag(XML_TAG* tag, void* context, i32 event)
{
    UNDOABLE* u = static_cast<UNDOABLE*>(context);
    const char* name = tag->text ? tag->text : "";
    bool opens = event == XML_EVENT_OPEN || event == XML_EVENT_EMPTY;
    bool closes = event == XML_EVENT_CLOSE || event == XML_EVENT_EMPTY;
    bool isCopy = std::strcmp(name, "COPY") == 0;
    bool structural =
        isCopy || std::strcmp(name, "VDML") == 0 || std::strcmp(name, "RENAME") == 0 || std::strcmp(name, "SETID") == 0;
    if (opens) {
        if (std::strcmp(name, "DELETE") == 0) u->undoable = false;
        if (!u->copyDepth && !structural) {
            if (std::strcmp(name, "WINDOW") != 0) u->undoable = false;
            // A WINDOW element outside a paste only names a window.
            for (const XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next)
                if (std::strcmp(a->text, "class") != 0 && std::strcmp(a->text, "text") != 0 &&
                    std::strcmp(a->text, "id") != 0)
                    u->undoable = false;
            u->namingWindows++;
        }
        // KILL handed to an existing window destroys it.
        if (u->copyDepth && !u->pasteNesting && std::strcmp(name, "KILL") == 0) u->undoable = false;
        if (u->copyDepth && !isCopy) u->pasteNesting++;
        if (isCopy) u->copyDepth++;
    }
    if (closes) {
        if (isCopy && u->copyDepth) u->copyDepth--;
        if (u->copyDepth && !isCopy && u->pasteNesting) u->pasteNesting--;
        delete tag;
    }
    return 0;
}

// The number of WINDOW elements outside pastes when the text holds only
// edits the reader can undo, else -1.
inline int UndoableEdits(const char* text)
{
    UNDOABLE u;
    XML_DOCUMENT document;
    if (!Xml_Parse(&document, text, Undoable_Tag, &u) || !u.undoable) return -1;
    return u.namingWindows;
}

inline void CollectWindows(WINDOW* parent, std::set<WINDOW*>* out)
{
    for (WINDOW* c = parent->first; c; c = c->next) {
        out->insert(c);
        CollectWindows(c, out);
    }
}

inline std::string WriteTree(WINDOW* root)
{
    dstring out(4096);
    for (WINDOW* w = root->first; w; w = w->next)
        if (!Window_WriteXml(w, &out, WINDOW_XML_ALL, 0, 0)) break;
    return out.text ? out.text : "";
}

// The windows that existed before the read and were matched by it.
struct MATCHES {
    const std::set<WINDOW*>* before;
    int matched;
};

// One run: a fresh root and tree, the input applied with an undo text, then
// the undo text applied and the tree written. The first byte picks the read
// parent, the read flags and the offsets. When the input holds only edits the
// reader undoes itself, every WINDOW element outside a paste matched an
// existing window and the read accepted it, the undo gives back the tree byte
// for byte.
inline void Run(const u8* data, size_t size)
{
    RegisterClasses();
    WINDOWGLOBALS saved = Window_Globals;
    Window_Globals = WINDOWGLOBALS();
    WINDOW* root = Window_NewPlain();
    if (!root) return;
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;

    Window_ReadXml(nullptr, Tree, nullptr, nullptr, nullptr, 0, 0, 0);
    WINDOW* host = root->first;
    u8 options = size ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    WINDOW* parent = (options & 1) ? nullptr : host;
    u32 flags = (options & 2) ? u32(WINDOW_XML_READ_PASTE) : 0u;
    int dx = (options & 4) ? -7 : 0, dy = (options & 4) ? 11 : 0;

    int calls = 0;
    auto count = [](WINDOW* window, void* context, int kind) { ++*static_cast<int*>(context); };
    // Pastes with the paste flag but outside a COPY leave no undo text.
    int naming = flags ? -1 : UndoableEdits(text.c_str());
    std::string start = naming >= 0 ? WriteTree(root) : std::string();
    std::set<WINDOW*> before;
    if (naming >= 0) CollectWindows(root, &before);
    MATCHES matches = {&before, 0};
    auto match = [](WINDOW* window, void* context, int kind) {
        MATCHES* m = static_cast<MATCHES*>(context);
        if (kind == 0 && m->before->count(window)) m->matched++;
    };
    dstring undo(256);
    int accepted = Window_ReadXml(parent, text.c_str(), match, &matches, &undo, flags, dx, dy);
    CheckTree(root);
    // Every undo text is one the parser reads to its end.
    XML_DOCUMENT document;
    if (!Xml_Parse(&document, undo.text, nullptr, nullptr)) __builtin_trap();
    bool undone = Window_IsWindow(parent) || !parent;
    if (undone) Window_ReadXml(parent, undo.text, count, &calls, nullptr, 0, 0, 0);
    CheckTree(root);

    std::string end = WriteTree(root);
    // An accepted edit whose undo did not give the tree back acted on the
    // wrong window or created one.
    if (accepted && undone && naming >= 0 && matches.matched == naming && end != start) __builtin_trap();

    Window_DestroyChildren(root);
    delete root;
    Window_Globals = saved;
}

} // namespace window_xml_fuzz
