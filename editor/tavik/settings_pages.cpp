// The plug-in's settings pages. "Tavik": most controls take effect at once
// and are stored at once; the automatic MIDI mapping reaches the runtime when
// the window closes. "OSC": the eight targets of the project, read from the
// runtime when the page is built and committed as one undoable edit on close,
// only when a target changed. A field whose text is not a valid address or
// port turns red and leaves its target as it is.
#include "editor/tavik/settings_pages.h"

#include <cstdio>
#include <cstring>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/edit.h"
#include "controls/frame.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/tavik/plugin.h"
#include "foundation/text.h"
#include "host/net.h"
#include "host/prefs.h"
#include "link/midi_tables.h"
#include "objects/canvas/canvas_object.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "windows/builder.h"
#include "windows/window.h"

namespace {

// Ids of the "Tavik" page's controls. Lookups go through Window_FindById on one page, so
// ID_LOCAL_IP sharing 100 with ID_OSC_ADDRESS causes no clash.
constexpr i32 ID_AUTOMAP = i32(FOURCC("auto"));
constexpr i32 ID_TARGET = i32(FOURCC("targ"));
constexpr i32 ID_MESSAGE = i32(FOURCC("mess"));
constexpr i32 ID_LOCAL_IP = 100;
constexpr i32 ID_SKIN = i32(FOURCC("skin"));
constexpr i32 ID_PROJECT_SKIN = i32(FOURCC("pski"));
constexpr i32 ID_RETINA = i32(FOURCC("reti"));
constexpr i32 ID_ANTIALIAS = i32(FOURCC("anti"));
// Target i's controls take base + i: address fields 100..107, ports 200..207, "My IP" buttons
// 300..307. With eight targets the ranges stay apart, and OscPageCommand gets the row back by
// subtracting the base.
constexpr i32 ID_OSC_ADDRESS = 100, ID_OSC_PORT = 200, ID_OSC_MY_IP = 300;
// "Not Connected" in the disabled device field: dark on its grey ground.
constexpr u32 STATUS_COLOR = 0x181818;
// The loops over this count read engine->oscTargets[0..7], and ApplyOscPage writes one element for
// each of them.
constexpr i32 OSC_TARGETS = 8;
constexpr COLOR INVALID_COLOR = 0x800000;
// Each message item shows the byte in hex next to Midi_StatusLongName. Its data is the byte
// itself, which ApplyTavikPage stores in automap[2] unchanged.
constexpr u32 AUTOMAP_STATUSES[] = {0xB0, 0x90};
// Used when the skin manager names no current skin, and when the chosen item gives no name.
constexpr const char* DEFAULT_SKIN = "Pixel";

// The text colour of a valid OSC field.
COLOR NormalColor = 0;

// The editor's own address; the first interface's until one is chosen.
u32 LocalIp = 0;
// Tells "not looked up yet" apart from a looked-up address of 0, so a failed interface lookup is
// not repeated on every call.
bool LocalIpKnown = false;

// The runtime of the design window (the plug-in's).
ENGINE* Engine()
{
    // Prefers the engine reached from the root design and falls back to the plug-in's own, so
    // callers still get null only when neither exists.
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return engine ? engine : TavikPlugin_Engine();
}

// Both measure with a 12-point font. BuildTavikPage derives its row height and column widths from
// them.
i32 LineHeight() { return i32(zvOskelBridge::FontMetrics(12u).lineMetrics()); }
i32 TextWidth(const char* text) { return i32(zvOskelBridge::FontMetrics(12u).measure(text).width); }

void SetFont(WINDOW* w, u32 size, u32 style)
{
    // The reference from Resource_GetFont is released once the window has been given the font; a
    // null font is still set but not released.
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, style);
    Window_SetFont(w, font);
    if (font) Resource_Release(&Resource_Manager, font);
}

void WriteFlag(const char* key, int on)
{
    // Any nonzero on is written as the single byte 1, so the preference holds only 0 or 1.
    u8 value = on ? 1 : 0;
    Mac_WritePrefData(key, &value, 1);
}

// Connected means the engine has a link. A null engine reads as not connected, which hides the OSC
// fields and greys out the device field.
int IsConnected(const ENGINE* engine) { return engine && engine->link ? 1 : 0; }

// ---- "Tavik" ------------------------------------------------------------------------------

void FillAutomap(WINDOW* target, WINDOW* message, const ENGINE* engine)
{
    char text[32];
    // Targets "MIDI 0".."MIDI 7" carry data 0..7; "Parent" and "Project" carry their constants
    // widened through i64.
    for (i32 i = 0; i < 8; i++) {
        std::snprintf(text, sizeof text, "MIDI %d", i);
        Combo_AddItem(target, text, nullptr, u64(i), 0);
    }
    Combo_AddItem(target, "Parent", nullptr, u64(i64(TARGET_INHERIT)), 0);
    Combo_AddItem(target, "Project", nullptr, u64(i64(TARGET_DEFAULT)), 0);
    for (u32 status : AUTOMAP_STATUSES) {
        std::snprintf(text, sizeof text, "%02X - %s", status, Midi_StatusLongName(status));
        Combo_AddItem(message, text, nullptr, status, 0);
    }
    // Without an engine the combos keep their items but select nothing.
    if (!engine) return;
    // automap[1] takes the same i32 to i64 to u64 path as the item data, so a value stored by
    // ApplyTavikPage as u32 finds its item again. For data u64(i64(-1)), u32 gives 0xFFFFFFFF, i32
    // gives -1, and widening gives back the same u64.
    if (COMBOITEM* item = Combo_FindItemByData(target, u64(i64(i32(engine->automap[1]))))) ComboItem_Select(item);
    if (COMBOITEM* item = Combo_FindItemByData(message, engine->automap[2])) ComboItem_Select(item);
}

// The two combos follow the Automap checkbox: on build from the engine's state, and on every check
// change.
void EnableAutomapCombos(WINDOW* page, int on)
{
    Window_Enable(Window_FindById(page, u32(ID_TARGET)), on);
    Window_Enable(Window_FindById(page, u32(ID_MESSAGE)), on);
}

void FillLocalIp(WINDOW* combo)
{
    // This call also triggers the first-interface lookup if none has happened yet. An interface
    // that fails to read is skipped, so when the local address matches none, no item is selected.
    u32 local = TavikSetup_LocalIp();
    int count = Mac_CountNetInterfaces();
    for (int i = 0; i < count; i++) {
        NETSETTINGS net{};
        if (!Mac_GetNetInterface(i, &net)) continue;
        char text[16];
        Str_FormatIp(text, net.address);
        // The item's data is the address, which the ID_LOCAL_IP selection handler passes to
        // TavikSetup_SetLocalIp.
        COMBOITEM* item = Combo_AddItem(combo, text, nullptr, net.address, 0);
        if (item && net.address == local) ComboItem_Select(item);
    }
}

void FillSkins(WINDOW* combo, ENGINE* engine)
{
    // With no engine the combo stays empty.
    if (!engine) return;
    SKINMANAGER* skins = &engine->linkState.skins;
    cstring<64> current;
    Skin_GetCurrent(skins, &current);
    if (!current.length) current.Assign(DEFAULT_SKIN);
    i32 count = Skin_Count(skins);
    for (i32 i = 0; i < count; i++) {
        cstring<64> name;
        if (!Skin_GetName(skins, i, &name)) continue;
        // Data is index + 1, so no skin item has data 0; ChooseSkin reads the text only for data 1
        // or more. A skin whose name cannot be read is left out.
        COMBOITEM* item = Combo_AddItem(combo, name.text, nullptr, u64(i + 1), 0);
        if (item && name.CompareString(&current) == 0) ComboItem_Select(item);
    }
}

void ChooseSkin(COMBOITEM* item)
{
    ENGINE* engine = Engine();
    if (!engine || !item) return;
    cstring<COMBOITEM_TEXT_BYTES> name;
    // Without data of at least 1 the name stays empty and becomes DEFAULT_SKIN. The skin is
    // selected in the engine, saved as "PreferredSkin", and the design window is redrawn.
    if (ComboItem_GetData(item) >= 1) ComboItem_GetText(item, &name);
    if (!name.length) name.Assign(DEFAULT_SKIN);
    Skin_Select(&engine->linkState.skins, name.text);
    Mac_WritePrefString("PreferredSkin", &name);
    if (Window_IsWindow(Editor_Document.rootDesign)) Window_Invalidate(Editor_Document.rootDesign);
}

void BuildTavikPage(WINDOW* page)
{
    ENGINE* engine = Engine();
    // Rows are one line plus 8 pixels. The label column is as wide as the widest of the four
    // captions, with "Automap XXXX" sizing the automap row.
    i32 row = LineHeight() + 8;
    i32 label = 0;
    for (const char* text : {"Automap XXXX", "Local IP", "Tavik", "Skin"})
        if (TextWidth(text) > label) label = TextWidth(text);
    i32 targetWidth = 0;
    for (const char* text : {"MIDI 0", "Parent", "Project"})
        if (TextWidth(text) > targetWidth) targetWidth = TextWidth(text);
    // Read once, so the checkbox's initial state and the combos' enabled state agree.
    bool automapOn = engine && engine->automap[0];
    // Vertical stack with 8-pixel margins. The flexible custom(0) at the end takes the spare
    // height, so the fixed rows stay at the top.
    StackBuilder stack = StackBuilder::vertical(page, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
    stack
        .horizontalStack(
            0,
            [&](StackBuilder& r) {
                r.checkbox(ID_AUTOMAP, "Automap", [&](WINDOW* w) { Checkbox_SetCheck(w, automapOn); }).fixed(label);
                // Widest target text plus 64 pixels.
                r.combo(ID_TARGET).fixed(targetWidth + 64);
                r.combo(ID_MESSAGE).flexible(1);
            })
        .fixed(row);
    stack
        .horizontalStack(0,
                         [&](StackBuilder& r) {
                             r.staticText(0, "Local IP").fixed(label);
                             r.combo(ID_LOCAL_IP, FillLocalIp).flexible(1);
                         })
        .fixed(row);
    stack
        .horizontalStack(0,
                         [&](StackBuilder& r) {
                             r.staticText(0, "Tavik").fixed(label);
                             // The device field stays disabled. It shows the device address when
                             // connected; otherwise its text stays empty and the placeholder
                             // shows.
                             r.textField(0, [&](WINDOW* w) {
                                  // The page's only status: readable though the field is disabled.
                                  TextField_SetPlaceholder(w, "Not Connected");
                                  TextField_SetPlaceholderColor(w, STATUS_COLOR);
                                  if (IsConnected(engine)) {
                                      char text[16];
                                      TextField_SetText(w, Str_FormatIp(text, engine->deviceIp));
                                  } else {
                                      TextField_SetTextColor(w, 0x404040);
                                  }
                                  Window_Enable(w, 0);
                              }).flexible(1);
                         })
        .fixed(row);
    stack
        .horizontalStack(0,
                         [&](StackBuilder& r) {
                             r.staticText(0, "Skin").fixed(label);
                             r.combo(ID_SKIN, [&](WINDOW* w) { FillSkins(w, engine); }).flexible(1);
                         })
        .fixed(row);
    stack
        .horizontalStack(0,
                         [&](StackBuilder& r) {
                             // An empty cell as wide as the labels, so this checkbox lines up
                             // under the combos.
                             r.custom(0).fixed(label);
                             r.checkbox(ID_PROJECT_SKIN, "Always use Project Skin", [&](WINDOW* w) {
                                  Checkbox_SetCheck(w, engine && engine->applyProjectSkin);
                              }).flexible(3);
                         })
        .fixed(row);
    // These two rows have no label column, and their checkboxes span the full width.
    stack
        .checkbox(ID_RETINA, "Always import resources as Retina",
                  [](WINDOW* w) { Checkbox_SetCheck(w, Tavik_Plugin.importAsRetina != 0); })
        .fixed(row);
    stack
        .checkbox(ID_ANTIALIAS, "Anti-alias Canvas objects",
                  [](WINDOW* w) { Checkbox_SetCheck(w, Canvas_AntiAliasing()); })
        .fixed(row);
    stack.custom(0).flexible(1);
    // The combos are filled only after the stack has created them, because both are looked up by
    // id on the page.
    FillAutomap(Window_FindById(page, u32(ID_TARGET)), Window_FindById(page, u32(ID_MESSAGE)), engine);
    EnableAutomapCombos(page, automapOn);
}

// Runs when the page gets button 1. It writes the automap state straight into the engine: no
// undoable edit and no preference. A combo with nothing selected leaves its slot as it was.
void ApplyTavikPage(WINDOW* page)
{
    ENGINE* engine = Engine();
    WINDOW* check = Window_FindById(page, u32(ID_AUTOMAP));
    // Without an engine or the checkbox, nothing changes.
    if (!engine || !check) return;
    engine->automap[0] = Checkbox_GetCheck(check) ? 1 : 0;
    if (COMBOITEM* item = Combo_GetSelectedItem(Window_FindById(page, u32(ID_TARGET))))
        engine->automap[1] = u32(ComboItem_GetData(item));
    if (COMBOITEM* item = Combo_GetSelectedItem(Window_FindById(page, u32(ID_MESSAGE))))
        engine->automap[2] = u32(ComboItem_GetData(item));
}

long TavikPageChecked(WINDOW* page, long id, long on)
{
    ENGINE* engine = Engine();
    switch (id) {
    // Automap only enables or disables the combos here; its state reaches the engine in
    // ApplyTavikPage. The other three take effect and are saved at once.
    case ID_AUTOMAP: EnableAutomapCombos(page, int(on)); return 1;
    case ID_PROJECT_SKIN:
        if (engine) engine->applyProjectSkin = on ? 1 : 0;
        WriteFlag("ForceProjectSkin", int(on));
        return 1;
    case ID_RETINA:
        Tavik_Plugin.importAsRetina = on ? 1 : 0;
        WriteFlag("ImportAsRetina", int(on));
        return 1;
    case ID_ANTIALIAS:
        Canvas_SetAntiAliasing(int(on));
        WriteFlag("CanvasAntiAliasing", int(on));
        return 1;
    // 0 sends any other checkbox on to the class procedure.
    default: return 0;
    }
}

// ---- "OSC" ---------------------------------------------------------------------------------

// The target as the runtime's project header writes it.
void OscElement(string* out, i32 target, const char* hostName, u32 ip, u32 port)
{
    // Writes hostname when a non-empty host name is given, else ip. Equal values give identical
    // text, so ApplyOscPage can find changes by comparing strings.
    out->AppendFormat("<OSC target=\"%d\" ", target);
    if (hostName && *hostName) {
        out->Append("hostname=\"");
        ObjectXml_AppendEscaped(out, hostName);
        out->Append("\" ");
    } else {
        out->Append("ip=\"");
        out->AppendIp(ip);
        out->Append("\" ");
    }
    out->AppendFormat("port=\"%u\"/>", port);
}

void CurrentElement(string* out, const ENGINE* engine, i32 i)
{
    // The runtime's current target i in OscElement's form; the "before" text of the edit.
    const OSC_TARGET* t = &engine->oscTargets[i];
    OscElement(out, i, t->hostName.length ? t->hostName.text : nullptr, t->ip, t->port);
}

WINDOW* StaticAt(WINDOW* page, const char* text, i32 x, i32 y, i32 width, i32 height, u32 flags = 0)
{
    return Window_Create("STATIC", text, page, 0, {}, Window_MakeLayout(x, y, width, height, flags));
}

void BuildOscPage(WINDOW* page)
{
    ENGINE* engine = Engine();
    // When not connected the page holds only this message. ApplyOscPage then finds no address
    // field and does nothing.
    if (!IsConnected(engine)) {
        if (WINDOW* w = StaticAt(page, "No Tavik Connected", 15, 15, 15, 20, 3)) SetFont(w, 12, 1);
        return;
    }
    for (WINDOW* w : {StaticAt(page, "IP Address", 35, 3, 140, 20), StaticAt(page, "Port", 180, 3, 60, 20)}) {
        if (!w) continue;
        SetFont(w, 9, 0);
        Window_SetTextAlign(w, 0x30);
    }
    for (i32 i = 0; i < OSC_TARGETS; i++) {
        // Rows are 23 pixels apart from y 18, so target 7 sits at 18 + 161 = 179.
        i32 y = 18 + 23 * i;
        const OSC_TARGET* t = &engine->oscTargets[i];
        char text[32];
        std::snprintf(text, sizeof text, "%d", i);
        if (WINDOW* w = StaticAt(page, text, 10, y, 20, 20)) SetFont(w, 12, 1);
        char ip[16];
        // A stored host name is shown as it is; otherwise the address in dotted form.
        const char* address = t->hostName.length ? t->hostName.text : Str_FormatIp(ip, t->ip);
        WINDOW* field =
            Window_Create("EDIT", address, page, ID_OSC_ADDRESS + i, {}, Window_MakeLayout(35, y, 140, 20, 0));
        // The first address field's style as built is kept. CheckField writes it back to any field
        // that parses.
        if (i == 0) NormalColor = Window_GetStyle(field);
        Edit_SetMaxLength(field, OSC_HOST_FIELD_BYTES);
        Edit_SetStyle(field, EDIT_NOTIFY);
        std::snprintf(text, sizeof text, "%u", t->port);
        WINDOW* port = Window_Create("EDIT", text, page, ID_OSC_PORT + i, {}, Window_MakeLayout(180, y, 60, 20, 0));
        // Six characters fit, but OscSetup_ParsePort takes at most five digits, so a sixth digit
        // turns the field red.
        Edit_SetMaxLength(port, 6);
        Edit_SetStyle(port, EDIT_NOTIFY);
        Window_Create("BUTTON", "My IP", page, ID_OSC_MY_IP + i, {}, Window_MakeLayout(245, y, 50, 20, 0));
    }
}

// The field's text checked (the parse's answer); an invalid one shows red, a
// valid one its normal colour.
int CheckField(WINDOW* field, bool address, u32* value, string* text)
{
    *value = 0;
    // A null field returns 0 with *value 0 and leaves text untouched.
    if (!field) return 0;
    Window_GetText(field, text);
    // Returns the parser's answer: for an address 0, OSC_FIELD_ADDRESS or OSC_FIELD_HOST; for a
    // port 0 or 1. The colour is set on every check, so red clears once the text parses.
    int ok = address ? OscSetup_ParseAddress(text->text, value) : OscSetup_ParsePort(text->text, value);
    Window_SetStyle(field, ok ? NormalColor : INVALID_COLOR);
    Window_Invalidate(field);
    return ok;
}

void ApplyOscPage(WINDOW* page)
{
    ENGINE* engine = Engine();
    // Nothing to apply when the page was built without fields (no device connected).
    if (!engine || !Window_FindById(page, u32(ID_OSC_ADDRESS))) return;
    // The shared edit buffers are cleared before use, so no earlier text gets into this edit, and
    // cleared again after so none is left over.
    EditRedoText.Clear();
    EditUndoText.Clear();
    bool changed = false;
    for (i32 i = 0; i < OSC_TARGETS; i++) {
        cstring<256> before, after;
        CurrentElement(&before, engine, i);
        WINDOW* field = Window_FindById(page, u32(ID_OSC_ADDRESS + i));
        WINDOW* portField = Window_FindById(page, u32(ID_OSC_PORT + i));
        u32 ip = 0, port = 0;
        cstring<EDIT_CAPACITY + 1> address, portText;
        // A host name writes a hostname attribute. A dotted quad writes ip; empty text counts as
        // ip 0.0.0.0. The port is checked only after a valid address. If either check fails, the
        // target keeps its before text and stays as it is.
        int kind = CheckField(field, true, &ip, &address);
        if (kind && CheckField(portField, false, &port, &portText)) {
            OscElement(&after, i, kind == OSC_FIELD_HOST ? address.text : nullptr, ip, port);
        } else {
            after.AssignString(&before);
        }
        // Each target's before and after are appended, changed or not, so both texts cover all
        // eight. The commit happens only if one differs: when only target 3's port changes from
        // 8000 to 9000, the texts still hold eight elements, seven of them equal.
        if (after.CompareString(&before) != 0) changed = true;
        EditUndoText.AppendString(&before);
        EditRedoText.AppendString(&after);
    }
    if (changed) Editor_CommitAction(&Editor_Document, "Change Settings", &EditRedoText, &EditUndoText);
    EditRedoText.Clear();
    EditUndoText.Clear();
}

long OscPageCommand(WINDOW* page, int message, long id)
{
    // "My IP" on row id - 300 puts the local address into that row's address field, then re-checks
    // the field so its colour matches.
    if (message == MSG_BUTTON_PUSHED && id >= ID_OSC_MY_IP && id < ID_OSC_MY_IP + OSC_TARGETS) {
        char text[16];
        WINDOW* field = Window_FindById(page, u32(ID_OSC_ADDRESS + (id - ID_OSC_MY_IP)));
        Window_SetText(field, Str_FormatIp(text, TavikSetup_LocalIp()));
        u32 ip = 0;
        cstring<EDIT_CAPACITY + 1> check;
        CheckField(field, true, &ip, &check);
        return 1;
    }
    // Only the changed field is validated; the parsed value and text are dropped, because only the
    // colour matters until ApplyOscPage.
    if (message == MSG_TEXT_CHANGED || message == MSG_CHANGE_END) {
        u32 value = 0;
        cstring<EDIT_CAPACITY + 1> check;
        if (id >= ID_OSC_ADDRESS && id < ID_OSC_ADDRESS + OSC_TARGETS)
            CheckField(Window_FindById(page, u32(id)), true, &value, &check);
        else if (id >= ID_OSC_PORT && id < ID_OSC_PORT + OSC_TARGETS)
            CheckField(Window_FindById(page, u32(id)), false, &value, &check);
        return 1;
    }
    return 0;
}

// A frame stretched over the dock, with the page's message procedure installed as it is created.
WINDOW* NewPage(WINDOW* dock, const char* title, i32 id, WINDOW_MESSAGEPROC proc)
{
    return Window_Create(
        "FRAME", title, dock, id,
        [proc](WINDOW* page) {
            Frame_SetStyle(page, 0x80);
            Window_SetMessageProc(page, proc, 1);
        },
        Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
}

} // namespace

u32 TavikSetup_LocalIp()
{
    // Looks up the first interface once. A failed lookup leaves 0 but still counts as known.
    if (!LocalIpKnown) {
        NETSETTINGS net{};
        if (Mac_GetNetInterface(0, &net)) LocalIp = net.address;
        LocalIpKnown = true;
    }
    return LocalIp;
}

void TavikSetup_SetLocalIp(u32 ip)
{
    // Overrides the looked-up address for later calls. Nothing here writes it to preferences.
    LocalIp = ip;
    LocalIpKnown = true;
}

void TavikPlugin_CreateSettingsPages(WINDOW* dock)
{
    // Needs a live dock. The two pages are identified by their SETTINGS_PAGE ids.
    if (!Window_IsWindow(dock)) return;
    NewPage(dock, "Tavik", SETTINGS_PAGE_TAVIK, TavikSetup_Message);
    NewPage(dock, "OSC", SETTINGS_PAGE_OSC, OscSetup_Message);
}

long TavikSetup_Message(WINDOW* page, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: BuildTavikPage(page); return 1;
    case MSG_LBUTTONDOWN:
    // A click on the page itself moves focus to the page.
    case MSG_LBUTTONDBLCLK: Window_SetFocus(page, 0); return 1;
    case MSG_BUTTON_PUSHED:
        // Button 1 applies the automap state. Other buttons go on to the class procedure.
        if (a == 1) {
            ApplyTavikPage(page);
            return 1;
        }
        break;
    case MSG_ITEM_CHECKED:
        if (TavikPageChecked(page, a, c)) return 1;
        break;
    case MSG_ITEM_SELECTED:
        // The local address and the skin take effect as soon as they are selected. Target and
        // message selections are taken in, and are read only when the page is applied.
        if (a == ID_LOCAL_IP) {
            TavikSetup_SetLocalIp(u32(c));
            return 1;
        }
        if (a == ID_SKIN) {
            ChooseSkin(reinterpret_cast<COMBOITEM*>(b));
            return 1;
        }
        if (a == ID_TARGET || a == ID_MESSAGE) return 1;
        break;
    default: break;
    }
    return Window_CallClassMessage(page, message, a, b, c);
}

long OscSetup_Message(WINDOW* page, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: BuildOscPage(page); return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(page, 0); return 1;
    case MSG_BUTTON_PUSHED:
        // Button 1 commits the targets. Any other button may be a row's "My IP".
        if (a == 1) {
            ApplyOscPage(page);
            return 1;
        }
        if (OscPageCommand(page, message, a)) return 1;
        break;
    case MSG_TEXT_CHANGED:
    case MSG_CHANGE_END:
        if (OscPageCommand(page, message, a)) return 1;
        break;
    default: break;
    }
    return Window_CallClassMessage(page, message, a, b, c);
}

// ---- Field checks ----------------------------------------------------------------------------

int OscSetup_ParseAddress(const char* text, u32* ip)
{
    *ip = 0;
    // Null text is rejected. Empty text counts as address 0.0.0.0.
    if (!text) return 0;
    if (!*text) return OSC_FIELD_ADDRESS;
    // A strict dotted quad: four decimal parts 0..255.
    u32 parts[4] = {};
    // digits counts the digits of the current part. A fourth digit clears quad but the scan goes
    // on.
    int count = 0, digits = 0;
    bool quad = true;
    for (const char* p = text;; p++) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > 3) quad = false;
            // The index is clamped to 3 so trailing digits cannot write past parts. In
            // "1.2.3.4.5", the '5' makes parts[3] 45, then the end fails count < 4 and quad is
            // cleared.
            parts[count < 4 ? count : 3] = parts[count < 4 ? count : 3] * 10 + u32(*p - '0');
            continue;
        }
        // A separator needs digits before it, so "1..2" and ".1" fail. The end of the text counts
        // as the last separator.
        if ((*p == '.' || *p == 0) && digits > 0 && count < 4) {
            count++;
            digits = 0;
            if (*p == 0) break;
            continue;
        }
        // Any other character stops the scan; the text may still pass as a host name.
        quad = false;
        break;
    }
    if (quad && count == 4 && parts[0] <= 255 && parts[1] <= 255 && parts[2] <= 255 && parts[3] <= 255) {
        *ip = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
        return OSC_FIELD_ADDRESS;
    }
    // A host name: letters, digits, '-' and '.', not all digits and dots.
    i32 length = i32(std::strlen(text));
    // Host names longer than the field's 63 bytes are rejected.
    if (length > OSC_HOST_FIELD_BYTES) return 0;
    bool letter = false;
    for (const char* p = text; *p; p++) {
        char ch = *p;
        bool alpha = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (!alpha && !(ch >= '0' && ch <= '9') && ch != '-' && ch != '.') return 0;
        // A letter or '-' is needed: "1.2.3" returns 0, "my-host.local" returns OSC_FIELD_HOST
        // with *ip left at 0.
        if (alpha || ch == '-') letter = true;
    }
    return letter ? OSC_FIELD_HOST : 0;
}

int OscSetup_ParsePort(const char* text, u32* port)
{
    *port = 0;
    if (!text) return 0;
    // Empty text is accepted as port 0.
    if (!*text) return 1;
    u32 value = 0;
    int digits = 0;
    for (const char* p = text; *p; p++) {
        // A non-digit or a sixth digit rejects the text. "08000" passes as 8000, while "65536" has
        // five digits but fails the range check below.
        if (*p < '0' || *p > '9' || ++digits > 5) return 0;
        value = value * 10 + u32(*p - '0');
    }
    if (value > 65535) return 0;
    *port = value;
    return 1;
}
