// The descriptor of one kind of project item (EditorObject) and the list of
// the control kinds. The editor core never tests kinds itself: it calls these
// operations on the descriptor in an item's link record.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"

struct WINDOW;
struct RESOURCE_ENTRY;
struct CURSOR;
struct EditorWindowHandle;
class EditorObject;

struct EditorObjectList : list<EditorObjectList, EditorObject> {};

class EditorObject : public element<EditorObjectList, EditorObject> {
public:
    cstring<64> className;
    cstring<64> displayName;
    u32 container = 0; // non-zero: the loader gives the kind's windows container records
    i32 defaultWidth = 60;
    i32 defaultHeight = 60;
    RESOURCE_ENTRY* icon = nullptr; // a bitmap entry of the resource manager
    u8 hidden = 0;

    explicit EditorObject(const char* windowClass = "");
    virtual ~EditorObject();
    EditorObject(const EditorObject&) = delete;
    EditorObject& operator=(const EditorObject&) = delete;

    // Releases the old icon and keeps a reference to the new one.
    void SetIcon(RESOURCE_ENTRY* bitmap);

    virtual int OnCheckName(const char* name, WINDOW* owner);
    virtual void OnCreate(const char* name, WINDOW* parent, string* redo, string* undo, i32 x, i32 y);
    virtual void OnAutoMap(void* item);
    virtual void OnDelete(void* item, string* redo, string* undo);
    virtual void OnSelect(void* item, int flag);
    virtual void OnDeselect();
    virtual void OnContextMenu(void* item, CURSOR* cursor);
    virtual void OnRename(void* item);
    virtual void OnEdit(void* item);
    virtual void OnToggleSend(void* item, int on, string* redo, string* undo);
    virtual void OnCopy(void* item, string* out);
    virtual int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag);
};

// Registers a kind at the end of the document's list (the document only unlinks it).
void EditorObject_Register(EditorObject* kind);
// The first kind whose class name equals the window class, ASCII case ignored.
EditorObject* EditorObject_FindByClass(const char* className);

// One entry of a context menu: its text ("-" a separator) and command code.
struct EDITOR_MENU_ENTRY {
    const char* text;
    u32 command;
};
// The base object menu for the current selection (single or several,
// "Group" or "UnGroup"); returns how many entries were written (at most 16).
int EditorObject_BaseMenu(EDITOR_MENU_ENTRY* entries);
