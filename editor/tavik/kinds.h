// The product's object kinds: the window kinds (interfaces, tabs, aliases),
// TavikObject, the behaviour every control kind shares (names, creation,
// automatic MIDI mapping, deletion with its aliases, selection bringing the
// interface and tabs forward, context menus, the send flag), the 23
// control-kind descriptors with their default sizes, resources and the
// script-help entries. The descriptors are global singletons that live for
// the run; TavikKinds_Register puts the control kinds into the document's kind
// list and the creation palette's groups.
#pragma once

#include "editor/editor_object.h"

struct ProjectResource;

class InterfaceObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    int OnCheckName(const char* name, WINDOW* owner) override;
    void OnCreate(const char* name, WINDOW* parent, string* redo, string* undo, i32 x, i32 y) override;
    void OnSelect(void* item, int flag) override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag) override;
};

class TabObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    int OnCheckName(const char* name, WINDOW* owner) override;
    void OnCreate(const char* name, WINDOW* parent, string* redo, string* undo, i32 x, i32 y) override;
    void OnSelect(void* item, int flag) override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag) override;
};

class AliasObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    int OnCheckName(const char* name, WINDOW* owner) override;
    void OnCreate(const char* name, WINDOW* parent, string* redo, string* undo, i32 x, i32 y) override;
    void OnSelect(void* item, int flag) override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    // The target's pages.
    int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag) override;
};

class TavikObject : public EditorObject {
public:
    explicit TavikObject(const char* windowClass = "", i32 width = 60, i32 height = 60, u8 hiddenKind = 0);
    int OnCheckName(const char* name, WINDOW* owner) override;
    void OnCreate(const char* name, WINDOW* parent, string* redo, string* undo, i32 x, i32 y) override;
    void OnAutoMap(void* item) override;
    void OnDelete(void* item, string* redo, string* undo) override;
    void OnSelect(void* item, int flag) override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    void OnToggleSend(void* item, int on, string* redo, string* undo) override;
    int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag) override;
};

class ContainerObject : public TavikObject {
public:
    using TavikObject::TavikObject;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag) override;
};

// Project resources: the item is the ProjectResource.
class ResourceObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    void OnDelete(void* item, string* redo, string* undo) override;
    void OnSelect(void* item, int flag) override;
    void OnDeselect() override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    void OnEdit(void* item) override;
};

// Entries of the script-language help: selecting, menus and copying do nothing.
class ParserHelpObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    void OnSelect(void* item, int flag) override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    void OnCopy(void* item, string* out) override;
};

// The non-control kind descriptors (the expression, custom MIDI and script
// kinds are in items.h), each 60 by 60.
extern TavikObject Tavik_ObjectKind;
extern InterfaceObject Tavik_InterfaceKind;
extern TabObject Tavik_TabKind;
extern AliasObject Tavik_AliasKind;
extern ParserHelpObject Tavik_ParserHelpKind;
extern ResourceObject Tavik_ResourceKind;

// One class per control kind; each fills its inspector pages.
#define TAVIK_CONTROL_KIND(Class)                                                                                      \
    class Class : public TavikObject {                                                                                 \
    public:                                                                                                            \
        using TavikObject::TavikObject;                                                                                \
        int OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag) override;                      \
    }
TAVIK_CONTROL_KIND(BreakpointObject);
TAVIK_CONTROL_KIND(CanvasObject);
TAVIK_CONTROL_KIND(CustomButtonObject);
TAVIK_CONTROL_KIND(FaderObject);
TAVIK_CONTROL_KIND(ImageObject);
TAVIK_CONTROL_KIND(KnobObject);
TAVIK_CONTROL_KIND(LedsObject);
TAVIK_CONTROL_KIND(TavikMenuObject);
TAVIK_CONTROL_KIND(MonitorObject);
TAVIK_CONTROL_KIND(MultiballObject);
TAVIK_CONTROL_KIND(MultiSliderObject);
TAVIK_CONTROL_KIND(PadsObject);
TAVIK_CONTROL_KIND(RangeObject);
TAVIK_CONTROL_KIND(RingAreaObject);
TAVIK_CONTROL_KIND(SignalScopeObject);
TAVIK_CONTROL_KIND(StepNoteObject);
TAVIK_CONTROL_KIND(StepSliderObject);
TAVIK_CONTROL_KIND(StepSwitchObject);
TAVIK_CONTROL_KIND(MackieDisplayObject);
TAVIK_CONTROL_KIND(SwitchesObject);
TAVIK_CONTROL_KIND(TextObject);
TAVIK_CONTROL_KIND(GestureObject);
#undef TAVIK_CONTROL_KIND

// The palette groups (category numbers of the creation table).
enum : i32 {
    PALETTE_CONTINUOUS = 0,
    PALETTE_DISCRETE = 1,
    PALETTE_DISPLAY = 2,
    PALETTE_GRAPHICS = 3,
    PALETTE_SEQUENCER = 4,
    PALETTE_UTILITY = 5,
    PALETTE_NONE = -1, // not offered (Gesture)
};

// One control kind as it is registered.
struct TAVIK_KIND_ENTRY {
    TavikObject* kind;
    const char* className;
    const char* displayName; // null: shown by its class name
    const char* icon;        // null: none
    i32 group;
    u8 behaviorPage; // 0: the kind has no "Behavior" page
};
constexpr int TAVIK_CONTROL_KINDS = 23;
// The control kinds in registration order, Gesture last.
extern const TAVIK_KIND_ENTRY TavikKinds_Table[TAVIK_CONTROL_KINDS];

// The descriptor of the kind by exact class name, or null.
TavikObject* TavikKinds_Find(const char* className);

// The kind registration of the plug-in's start: "Interface" as the display
// name of the interface kind (when given); then each control kind, in table
// order, gets its class and display name and its icon, joins the document's
// kind list and its palette group. Gesture joins the list last, hidden, in no
// group. Registering twice does nothing more.
void TavikKinds_Register(EditorObject* interfaceKind);
// Takes the control kinds out of the document's list and palette groups and
// drops their icons (before the resource manager goes away).
void TavikKinds_Unregister();

// The menus of the window kinds (entries and their count, at most 24): the
// base menu, with "Create Alias" for one control object; a container's
// tab entries; an interface's; a tab's with "Bring Up"/"Bring Down".
int TavikKinds_ObjectMenu(WINDOW* window, EDITOR_MENU_ENTRY* entries);
int TavikKinds_ContainerMenu(WINDOW* window, EDITOR_MENU_ENTRY* entries);
int TavikKinds_InterfaceMenu(EDITOR_MENU_ENTRY* entries);
int TavikKinds_TabMenu(EDITOR_MENU_ENTRY* entries);

// The interface holding window becomes the runtime's current one (sent to
// the device when it changed); with tabs, every tab passed on the way up is
// shown in its container.
void TavikKinds_BringForward(WINDOW* window, int showTabs);
