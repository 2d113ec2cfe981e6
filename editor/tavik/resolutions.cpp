// Device resolutions: the factory and user records, the preference text, the
// toolbar's 'size' combo and the project size edit ("Change Resolution",
// "Stretch Template").
#include "editor/tavik/resolutions.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "controls/combo.h"
#include "controls/text_cut.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/tavik/plugin.h"
#include "foundation/xml.h"
#include "host/prefs.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "windows/window_xml.h"

DEVICE_RESOLUTIONS Tavik_Resolutions;
// Static storage for the factory records: Resolution_LinkFactory fills slot i from
// Factory_Table[i] and links it. Both arrays therefore share RESOLUTION_FACTORY_COUNT and order,
// and Resolution_DeleteUser never frees these records because their owner is the factory list.
DeviceResolution Resolution_FactoryRecords[RESOLUTION_FACTORY_COUNT];

namespace {

// One row of the built-in table: the name and the size in layout points that are copied into the
// matching static record.
struct FACTORY_ENTRY {
    const char* name;
    u32 width, height;
};

// The four iPad names end in the inch sign.
const FACTORY_ENTRY Factory_Table[RESOLUTION_FACTORY_COUNT] = {
    {"Legacy", 800, 600},       {"iPad 9.7\"", 1024, 724},       {"iPad 10.2\"", 1080, 766}, {"iPad 10.9\"", 1180, 776},
    {"iPad 12.9\"", 1366, 980}, {"iPhone 3/4", 480, 276},        {"iPhone 5/5s", 568, 276},  {"iPhone 6", 667, 331},
    {"iPhone 12", 844, 346},    {"iPhone 14 Pro Max", 932, 386}, {"Nexus 7", 960, 556},
};

// The last combo item. It carries data 0, which Resolution_OnSizeSelected reads as a null record
// and answers by opening the manager.
const char* const MANAGE_TEXT = "Manage...";

// The engine of the document's root design. When it is null, the combo functions below do nothing.
ENGINE* Resolution_Engine() { return Object_FindEngine(Editor_Document.rootDesign); }

// Compares addresses only and never reads through record, so a pointer to a record that has since
// been freed can still be tested.
bool Resolution_InList(const DEVICE_RESOLUTION_LIST* list, const DeviceResolution* record)
{
    for (const DeviceResolution* r = list->first; r; r = r->next)
        if (r == record) return true;
    return false;
}

// A linear search that returns the first record of exactly that size. Resolution_FindSize searches
// the factory list before the user list, so a user record that repeats a factory size is never
// found by size.
DeviceResolution* Resolution_FindIn(const DEVICE_RESOLUTION_LIST* list, u32 width, u32 height)
{
    for (DeviceResolution* r = list->first; r; r = r->next)
        if (r->width == width && r->height == height) return r;
    return nullptr;
}

// The combo item whose data is the record, or null.
COMBOITEM* Resolution_ItemOf(WINDOW* combo, const DeviceResolution* record)
{
    // A null record has no item. Without this check, null would be searched as data 0 and could
    // match the "Manage..." item.
    if (!record) return nullptr;
    return Combo_FindItemByData(combo, u64(uintptr_t(record)));
}

// True when any direct child of the engine's host window is an interface window; only then does a
// size change ask whether to stretch.
bool Resolution_HasInterface(ENGINE* engine)
{
    WINDOW* host = engine ? engine->hostWindow : nullptr;
    if (!Window_IsWindow(host)) return false;
    for (WINDOW* c = host->first; c; c = c->next)
        if (Window_IsClass(c, INTERFACE_TAG)) return true;
    return false;
}

// The runtime's stretch of one extent (Engine_ResizeHost): the product
// truncated toward zero.
i32 Stretched(i32 extent, double scale) { return i32(extent * scale); }

// For every window below w that the stretch would leave 0 wide or high
// (and was not before), an element giving it 1 there.
bool Stretch_FixZeros(WINDOW* w, double sx, double sy, string* out)
{
    // Depth first: a child's descendants are written before the child itself, and a false at any
    // level ends the whole walk with false.
    for (WINDOW* c = w->first; c; c = c->next) {
        if (!Stretch_FixZeros(c, sx, sy, out)) return false;
        // Example: a child 3 wide stretched by sx = 0.25 gives i32(0.75) = 0, so it needs width 1.
        // A child that is already 0 wide fails the > 0 test and is left alone.
        bool zeroW = c->rect.width > 0 && Stretched(c->rect.width, sx) == 0;
        bool zeroH = c->rect.height > 0 && Stretched(c->rect.height, sy) == 0;
        if (!zeroW && !zeroH) continue;
        if (!c->text.length && !c->id) continue; // a window no edit can name
        // Only the extent that collapses gets an attribute.
        const char* attrs = zeroW && zeroH ? "width=\"1\" height=\"1\"" : zeroW ? "width=\"1\"" : "height=\"1\"";
        if (!EditText_Element(out, c, EDIT_IDENTITY_ATTRS, nullptr, 0, attrs)) return false;
    }
    return true;
}

} // namespace

// ---- Lists and preference -------------------------------------------------------------

void Resolution_LinkFactory(DEVICE_RESOLUTIONS* resolutions)
{
    if (!resolutions) return;
    for (i32 i = 0; i < RESOLUTION_FACTORY_COUNT; i++) {
        DeviceResolution* r = &Resolution_FactoryRecords[i];
        // A record that already has an owner is skipped, so a second call links nothing twice.
        if (r->owner) continue;
        r->name.Assign(Factory_Table[i].name);
        r->width = Factory_Table[i].width;
        r->height = Factory_Table[i].height;
        List_Append<DEVICE_RESOLUTION_LIST, DeviceResolution>(&resolutions->factory, r);
    }
}

int Resolution_ReadUserResolution(XML_TAG* tag, void* context, i32 event)
{
    DEVICE_RESOLUTIONS* resolutions = static_cast<DEVICE_RESOLUTIONS*>(context);
    // Only opening and self-closing tags are read. Every path, whether a record is made or not,
    // returns 0.
    if (!tag || !resolutions || (event != XML_EVENT_OPEN && event != XML_EVENT_EMPTY)) return 0;
    if (!tag->text || std::strcmp(tag->text, "UserResolution") != 0) return 0;
    // The keys are built once, on the first call that reaches here; the length test keeps them
    // from being assigned again.
    static dstring widthKey, heightKey, nameKey;
    if (!widthKey.length) {
        widthKey.Assign("width");
        heightKey.Assign("height");
        nameKey.Assign("name");
    }
    i32 width = 0, height = 0;
    // The value is read with the RESOLUTION_MIN..RESOLUTION_MAX bounds. If the read fails, width
    // is forced back to 0, so the tag is dropped below.
    if (!Xml_TakeAttrInts(&tag->attributes, &widthKey, &width, i32(RESOLUTION_MIN), i32(RESOLUTION_MAX), 0, 1))
        width = 0;
    if (!Xml_TakeAttrInts(&tag->attributes, &heightKey, &height, i32(RESOLUTION_MIN), i32(RESOLUTION_MAX), 0, 1))
        height = 0;
    dstring name(256);
    // A tag without a name attribute is dropped.
    if (!Xml_TakeAttrString(&tag->attributes, &nameKey, &name)) return 0;
    // Example: <UserResolution name="A" width="1000"/> leaves height 0, so no record is made. An
    // empty name is dropped the same way.
    if (width <= 0 || height <= 0 || !name.length) return 0;
    // The records hold 127 bytes: a longer name is cut on a character boundary.
    Resolution_AddUser(resolutions, name.text, u32(width), u32(height));
    return 0;
}

void Resolution_ReadUserResolutions(DEVICE_RESOLUTIONS* resolutions, const char* text)
{
    // Null or empty text means no parse at all. Each tag becomes a record as the callback sees it,
    // so the local document is not needed afterwards.
    if (!resolutions || !text || !*text) return;
    XML_DOCUMENT document;
    Xml_Parse(&document, text, Resolution_ReadUserResolution, resolutions);
}

void Resolution_WriteUserResolutions(DEVICE_RESOLUTIONS* resolutions, string* out)
{
    if (!resolutions) return;
    // Consumes the list: each pass takes the first record and deletes it. The list ends empty even
    // when out is null, so a null out behaves like Resolution_FreeUser.
    while (DeviceResolution* r = resolutions->user.first) {
        if (out) {
            // Escaped as the runtime's writers escape, so that any name reads back.
            out->Append("<UserResolution name=\"");
            ObjectXml_AppendEscaped(out, r->name.text ? r->name.text : "");
            out->AppendFormat("\" width=\"%d\" height=\"%d\"/>", i32(r->width), i32(r->height));
        }
        Resolution_DeleteUser(resolutions, r);
    }
}

void Resolution_Load(DEVICE_RESOLUTIONS* resolutions)
{
    // Factory records are linked first, so they precede user records in the combo and win size
    // lookups.
    Resolution_LinkFactory(resolutions);
    dstring text(1024);
    // An absent or empty preference leaves the user list untouched.
    if (Mac_ReadPrefString("UserResolutions", &text) && text.length)
        Resolution_ReadUserResolutions(resolutions, text.text);
}

void Resolution_Save(DEVICE_RESOLUTIONS* resolutions)
{
    dstring text(1024);
    // Writing frees every user record, so this must follow the last use of the user list. A second
    // Save would write an empty preference.
    Resolution_WriteUserResolutions(resolutions, &text);
    Mac_WritePrefString("UserResolutions", &text);
}

void Resolution_FreeUser(DEVICE_RESOLUTIONS* resolutions)
{
    if (!resolutions) return;
    while (DeviceResolution* r = resolutions->user.first) Resolution_DeleteUser(resolutions, r);
}

int Resolution_IsFactory(const DEVICE_RESOLUTIONS* resolutions, const DeviceResolution* record)
{
    // Decided by the owner field rather than a walk: a record counts as factory only while it is
    // linked into this factory list.
    return resolutions && record && record->owner == &resolutions->factory ? 1 : 0;
}

int Resolution_IsListed(const DEVICE_RESOLUTIONS* resolutions, const DeviceResolution* record)
{
    // Null gives 0, so callers can pass remembered or combo data without checking it first.
    if (!resolutions || !record) return 0;
    return Resolution_InList(&resolutions->factory, record) || Resolution_InList(&resolutions->user, record) ? 1 : 0;
}

DeviceResolution* Resolution_FindSize(const DEVICE_RESOLUTIONS* resolutions, u32 width, u32 height)
{
    if (!resolutions) return nullptr;
    if (DeviceResolution* r = Resolution_FindIn(&resolutions->factory, width, height)) return r;
    return Resolution_FindIn(&resolutions->user, width, height);
}

DeviceResolution* Resolution_AddUser(DEVICE_RESOLUTIONS* resolutions, const char* name, u32 width, u32 height)
{
    if (!resolutions) return nullptr;
    // The nothrow form returns null on allocation failure instead of throwing; the caller sees
    // null.
    DeviceResolution* r = new (std::nothrow) DeviceResolution();
    if (!r) return nullptr;
    Text_AssignCut(&r->name, name);
    r->width = width;
    r->height = height;
    // New records go last, so the combo and the written preference keep the order of addition.
    List_Append<DEVICE_RESOLUTION_LIST, DeviceResolution>(&resolutions->user, r);
    return r;
}

void Resolution_DeleteUser(DEVICE_RESOLUTIONS* resolutions, DeviceResolution* record)
{
    // The owner test turns a factory record, one from another DEVICE_RESOLUTIONS, or one already
    // unlinked into a no-op.
    if (!resolutions || !record || record->owner != &resolutions->user) return;
    // A later record may take the same address: the remembered one goes with its record.
    if (resolutions->remembered == record) resolutions->remembered = nullptr;
    // The record is unlinked before it is freed, so the list never holds a freed node.
    List_UnlinkNode<DEVICE_RESOLUTION_LIST, DeviceResolution>(record);
    delete record;
}

// ---- The combo --------------------------------------------------------------------------

void Resolution_SelectProjectSize(DEVICE_RESOLUTIONS* resolutions, WINDOW* combo)
{
    ENGINE* engine = Resolution_Engine();
    if (!engine || !Combo_Cast(combo)) return;
    // Factory records win ties. If a user record is also 800 x 600, the "Legacy" factory item is
    // the one selected.
    DeviceResolution* match = Resolution_FindSize(resolutions, engine->width, engine->height);
    if (COMBOITEM* item = Resolution_ItemOf(combo, match)) {
        ComboItem_Select(item);
        return;
    }
    // No record has the project's size: the field shows the size itself, and
    // with no item selected every item can be chosen (choosing the selected
    // item sends nothing).
    char text[48];
    // Example: a 1000 x 800 project shows "1000 x 800". 48 bytes hold two 10-digit values and the
    // separator.
    Resolution_SizeText(engine->width, engine->height, text, sizeof text);
    Combo_ClearSelection(combo);
    Window_SetText(combo, text);
}

void Resolution_FollowProjectSize(DEVICE_RESOLUTIONS* resolutions, u32 width, u32 height, int edited)
{
    if (!resolutions) return;
    // changed is taken before the stored size is overwritten. The size is noted on every call, so
    // each call sees only the change since the previous call.
    bool changed = width != resolutions->followedWidth || height != resolutions->followedHeight;
    resolutions->followedWidth = width;
    resolutions->followedHeight = height;
    // A new or loaded project (edited 0), or an edit that kept the size, leaves remembered as it
    // is.
    if (!edited || !changed) return;
    // A record just chosen or edited in the dialog has the new size and stays.
    const DeviceResolution* r = resolutions->remembered;
    if (Resolution_IsListed(resolutions, r) && r->width == width && r->height == height) return;
    // Can set remembered to null when no record has the new size. Example: remembered is a user
    // record "A" of 1000 x 800 and an undo returns to 800 x 600; the "Legacy" factory record is
    // remembered instead.
    resolutions->remembered = Resolution_FindSize(resolutions, width, height);
}

void Resolution_SizeText(u32 width, u32 height, char* out, size_t size)
{
    // snprintf truncates to size and always ends with a terminator. A null or zero-size buffer
    // gets nothing.
    if (out && size) std::snprintf(out, size, "%u x %u", width, height);
}

void Resolution_FillCombo(DEVICE_RESOLUTIONS* resolutions, WINDOW* combo)
{
    if (!resolutions || !Combo_Cast(combo)) return;
    Combo_Clear(combo);
    // The lists' order, not the text order.
    Combo_SetCompareCallback(combo, nullptr);
    for (const DEVICE_RESOLUTION_LIST* list : {&resolutions->factory, &resolutions->user})
        for (DeviceResolution* r = list->first; r; r = r->next)
            Combo_AddItem(combo, r->name.text, nullptr, u64(uintptr_t(r)), 0);
    Combo_AddItem(combo, MANAGE_TEXT, nullptr, 0, 0);
    // The selection is made only after every item exists.
    Resolution_SelectProjectSize(resolutions, combo);
}

int Resolution_OnSizeSelected(DEVICE_RESOLUTIONS* resolutions, COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    ENGINE* engine = Resolution_Engine();
    if (!resolutions || !item || !engine) return 1;
    WINDOW* combo = item->combo;
    // Data 0 marks "Manage..."; any other value is an address stored by Resolution_FillCombo.
    auto* chosen = reinterpret_cast<DeviceResolution*>(uintptr_t(ComboItem_GetData(item)));
    if (chosen) {
        // A record that left the lists after the combo was filled is ignored rather than read.
        if (!Resolution_IsListed(resolutions, chosen)) return 1;
        // It is remembered before the change, so when the edit is followed, the record already has
        // the new size and stays remembered.
        resolutions->remembered = chosen;
        if (chosen->width != engine->width || chosen->height != engine->height)
            Resolution_ChangeProjectSize(resolutions, combo, chosen);
        return 1;
    }
    // The dialog can add, edit or delete records, so anything read from the combo before this call
    // may now be stale.
    Resolution_RunManager(resolutions, Editor_Document.mainWindow);
    // The combo may have been destroyed while the dialog ran; in that case nothing is refilled or
    // applied.
    if (!Window_IsWindow(combo)) return 1;
    // Refilling also selects the record of the project size when one exists, which the branch
    // below reads.
    Resolution_FillCombo(resolutions, combo);
    const DeviceResolution* target = nullptr;
    if (Resolution_IsListed(resolutions, resolutions->remembered)) {
        target = resolutions->remembered;
        if (COMBOITEM* remembered = Resolution_ItemOf(combo, target)) ComboItem_Select(remembered);
    } else if (COMBOITEM* selected = Combo_GetSelectedItem(combo)) {
        target = reinterpret_cast<const DeviceResolution*>(uintptr_t(ComboItem_GetData(selected)));
    } else {
        // No record has the project's size: the first entry is applied.
        target = resolutions->factory.first ? resolutions->factory.first : resolutions->user.first;
        if (COMBOITEM* first = Resolution_ItemOf(combo, target)) ComboItem_Select(first);
    }
    // Only a differing size commits an edit. A selected item never differs, since it was selected
    // for the project size. The first entry always differs, because no record matched.
    if (target && (target->width != engine->width || target->height != engine->height))
        Resolution_ChangeProjectSize(resolutions, combo, target);
    return 1;
}

int Resolution_WriteStretchRedo(ENGINE* engine, u32 width, u32 height, string* out)
{
    if (!engine || !out) return 0;
    // The PROJECT element leads the redo text; any size-1 elements follow it.
    out->AppendFormat("<PROJECT width=\"%d\" height=\"%d\" stretch=\"1\"/>", i32(width), i32(height));
    // The runtime's factors; a device computes the same.
    double sx = engine->width ? double(width) / double(engine->width) : 1.0;
    double sy = engine->height ? double(height) / double(engine->height) : 1.0;
    WINDOW* host = engine->hostWindow;
    // With no host window, the text is just the PROJECT element, and the result is success.
    if (!Window_IsWindow(host)) return 1;
    for (WINDOW* c = host->first; c; c = c->next)
        if (Window_IsClass(c, INTERFACE_TAG) && !Stretch_FixZeros(c, sx, sy, out)) return 0;
    return 1;
}

int Resolution_ChangeProjectSize(DEVICE_RESOLUTIONS* resolutions, WINDOW* combo, const DeviceResolution* record)
{
    ENGINE* engine = Resolution_Engine();
    if (!engine || !record) return 0;
    u32 width = record->width, height = record->height;
    dstring redo(256), undo(4096);
    const char* label = "Change Resolution";
    // Without an interface there is nothing to stretch, so the plain change is made without
    // asking.
    int answer = ALERT_NO;
    if (Resolution_HasInterface(engine))
        answer = Editor_Alert("Change Resolution",
                              "Would you like to automatically stretch all objects in current template ?",
                              ALERT_YES | ALERT_NO | ALERT_CANCEL);
    if (answer == ALERT_YES) {
        label = "Stretch Template";
        // The size-1 elements are computed from the current extents, so this must run before
        // anything is committed.
        if (!Resolution_WriteStretchRedo(engine, width, height, &redo)) {
            Editor_ShowError();
            return 0;
        }
        // The undo restores the old size and then rewrites every interface window in full, so
        // undoing a stretch brings back each object's exact old geometry rather than dividing by
        // the factors.
        undo.AppendFormat("<PROJECT width=\"%d\" height=\"%d\"/>", i32(engine->width), i32(engine->height));
        for (WINDOW* c = engine->hostWindow->first; c; c = c->next)
            if (Window_IsClass(c, INTERFACE_TAG)) Window_WriteXml(c, &undo, WINDOW_XML_ALL, 0, 0);
    } else if (answer == ALERT_NO) {
        redo.AppendFormat("<PROJECT width=\"%d\" height=\"%d\"/>", i32(width), i32(height));
        undo.AppendFormat("<PROJECT width=\"%d\" height=\"%d\"/>", i32(engine->width), i32(engine->height));
    } else {
        // Cancel: the combo shows the project size again.
        Resolution_SelectProjectSize(resolutions, combo);
        return 0;
    }
    // Both texts must complete; if either fails, nothing is committed.
    if (!EditText_Complete(&redo) || !EditText_Complete(&undo)) {
        Editor_ShowError("Not enough memory for the edit");
        return 0;
    }
    Editor_CommitAction(&Editor_Document, label, &redo, &undo);
    Zoom_Apply(&Tavik_Plugin.zoom);
    return 1;
}
