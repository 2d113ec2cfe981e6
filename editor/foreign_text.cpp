// The checks run the XML parser once over the text, keeping only a stack of
// element roles; tags are dropped as they close.
#include "editor/foreign_text.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/xml.h"
#include "runtime/schema.h"
#include "windows/window_xml.h"

namespace {

enum ROLE : u8 {
    ROLE_TOP,    // the text itself
    ROLE_VDML,   // the framing element
    ROLE_WINDOW, // a window
    ROLE_RECORD, // a root record or a class child, and anything inside
    ROLE_EDIT,   // COPY, RENAME or SETID (invertible edits)
};

constexpr int MAX_LEVELS = WINDOW_XML_MAX_DEPTH;

struct CHECK {
    EDITOR_TEXT_CHECK kind;
    int depth = 0;
    ROLE roles[MAX_LEVELS + 2] = {};
    int editDepth = 0; // open COPY/RENAME/SETID elements
    int modules = 0;
    int windows = 0; // open WINDOW elements
    u32 version = 0; // the version a reader of the file would be at
    bool sawVdml = false;
    char reason[200] = {};
};

ROLE RoleAt(const CHECK* c, int depth) { return depth <= MAX_LEVELS ? c->roles[depth] : ROLE_RECORD; }

bool Is(const XML_TAG* tag, const char* name) { return std::strcmp(tag->text, name) == 0; }

bool IsEditElement(const XML_TAG* t) { return Is(t, "DELETE") || Is(t, "COPY") || Is(t, "RENAME") || Is(t, "SETID"); }
bool IsPeerCommand(const XML_TAG* t) { return Is(t, "RESET") || Is(t, "DOWNLOAD") || Is(t, "SYNCHRO"); }
bool IsRootRecord(const XML_TAG* t)
{
    return Is(t, "VARIABLE") || Is(t, "PARAM") || Is(t, "FUNCTION") || Is(t, "MIDIOUT") || Is(t, "SCRIPT") ||
           Is(t, "RESOURCE");
}

void Refuse(CHECK* c, const XML_TAG* tag, const char* why)
{
    if (!c->reason[0]) std::snprintf(c->reason, sizeof c->reason, "%s: %.64s", why, tag->text);
}

bool OnlyIdentity(const XML_TAG* tag)
{
    for (XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next) {
        const char* n = static_cast<const mstring*>(a)->text;
        if (std::strcmp(n, "class") && std::strcmp(n, "text") && std::strcmp(n, "id")) return false;
    }
    return true;
}

// The role of a new element under the current one, or refuses it.
ROLE Classify(CHECK* c, const XML_TAG* tag)
{
    ROLE parent = RoleAt(c, c->depth);
    if (IsPeerCommand(tag)) {
        Refuse(c, tag, "The text holds a command for a device");
        return ROLE_RECORD;
    }
    switch (c->kind) {
    case EDITOR_TEXT_PROJECT:
        // Anything else framed at the top is another kind of file: reading it
        // would give an empty project that a save then writes over it.
        if (parent == ROLE_TOP && !Is(tag, "VDML") && !c->reason[0])
            std::snprintf(c->reason, sizeof c->reason, "It is not a project: its root element is <%.64s>, not <VDML>",
                          tag->text);
        if (IsEditElement(tag)) Refuse(c, tag, "The file holds an edit element");
        if (Is(tag, "VDML")) {
            c->sawVdml = true;
            return ROLE_VDML;
        }
        return Is(tag, "WINDOW") ? ROLE_WINDOW : ROLE_RECORD;
    case EDITOR_TEXT_PASTE:
        if (IsEditElement(tag)) {
            Refuse(c, tag, "The text holds an edit element");
            return ROLE_RECORD;
        }
        if (Is(tag, "VDML")) {
            if (parent != ROLE_TOP) Refuse(c, tag, "Misplaced element");
            return ROLE_VDML;
        }
        if (Is(tag, "MODULE")) {
            if ((parent != ROLE_TOP && parent != ROLE_VDML) || ++c->modules > 1) Refuse(c, tag, "Misplaced element");
            return ROLE_RECORD;
        }
        if (Is(tag, "WINDOW")) {
            if (parent == ROLE_RECORD) Refuse(c, tag, "Misplaced element");
            return ROLE_WINDOW;
        }
        if ((parent == ROLE_TOP || parent == ROLE_VDML) && !IsRootRecord(tag))
            Refuse(c, tag, "The text holds an unknown element");
        return ROLE_RECORD;
    case EDITOR_TEXT_INVERTIBLE:
        if (Is(tag, "DELETE")) {
            Refuse(c, tag, "Edit cannot be undone");
            return ROLE_RECORD;
        }
        if (c->editDepth) return Is(tag, "WINDOW") ? ROLE_WINDOW : ROLE_RECORD;
        if (Is(tag, "COPY") || Is(tag, "RENAME") || Is(tag, "SETID")) return ROLE_EDIT;
        if (Is(tag, "VDML")) return ROLE_VDML;
        if (Is(tag, "MODULE")) return ROLE_RECORD;
        if (!Is(tag, "WINDOW") || !OnlyIdentity(tag)) Refuse(c, tag, "Edit cannot be undone");
        return ROLE_WINDOW;
    }
    return ROLE_RECORD;
}

int OnTag(XML_TAG* tag, void* context, i32 event)
{
    CHECK* c = static_cast<CHECK*>(context);
    if (Is(tag, "WINDOW")) {
        if (event == XML_EVENT_OPEN) c->windows++;
        if (event == XML_EVENT_CLOSE && c->windows) c->windows--;
    } else if (c->kind == EDITOR_TEXT_PROJECT && Is(tag, "PROJECT") && event != XML_EVENT_CLOSE && !c->windows) {
        // An old header of a file turns the escapes off for the rest of it as
        // the reader does, so that both see the same elements.
        c->version = Project_TakeVersion(tag, c->version);
    }
    if (event == XML_EVENT_CLOSE) {
        if (c->depth > 0) {
            if (RoleAt(c, c->depth) == ROLE_EDIT) c->editDepth--;
            c->depth--;
        }
        tag->~XML_TAG();
        XML_TAG::operator delete(tag);
        return 0;
    }
    ROLE role = Classify(c, tag);
    if (event == XML_EVENT_OPEN) {
        if (c->depth >= MAX_LEVELS) {
            Refuse(c, tag, "The text is nested deeper than 256 levels");
            c->depth++; // counted, not stored
            return 0;
        }
        c->roles[++c->depth] = role;
        if (role == ROLE_EDIT) c->editDepth++;
        return 0;
    }
    tag->~XML_TAG();
    XML_TAG::operator delete(tag);
    return 0;
}

} // namespace

int EditorText_Check(const char* text, u64 length, EDITOR_TEXT_CHECK kind)
{
    if (!text) {
        Sys_SetLastError("There is no text");
        return 0;
    }
    if (std::strlen(text) != length) {
        Sys_SetLastError("The text holds a NUL byte");
        return 0;
    }
    CHECK* c = new CHECK();
    c->kind = kind;
    int parsed;
    {
        XML_DOCUMENT document;
        parsed = Xml_Parse(&document, text, OnTag, c);
    }
    int ok = 0;
    if (!parsed) {
        // The parser's reason is in the last error.
    } else if (c->reason[0]) {
        Sys_SetLastError("%s", c->reason);
    } else if (c->depth != 0) {
        Sys_SetLastError("The text ends inside an open element");
    } else if (kind == EDITOR_TEXT_PROJECT && !c->sawVdml) {
        Sys_SetLastError(length ? "It is not a project: it holds no <VDML> element" : "The file is empty");
    } else if (kind != EDITOR_TEXT_INVERTIBLE) {
        // A project is read from version 0 (the version before its header).
        i32 module = -1;
        ok = Schema_CheckText(text, &module, 0);
    } else {
        ok = 1;
    }
    delete c;
    return ok;
}
