// The product plug-in's project hooks: the runtime and the connected device
// follow every new, loaded, saved and edited project; the product's
// shortcuts; the mapping panels follow the expression field being edited.
#include <cstring>
#include <vector>

#include "controls/controls.h"
#include "controls/registration.h"
#include "controls/tree.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/editor_path.h"
#include "editor/mapping/mapping.h"
#include "editor/param_binding.h"
#include "editor/tavik/commands.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/items.h"
#include "editor/tavik/project_browser.h"
#include "editor/tavik/resolutions.h"
#include "editor/tavik/settings_pages.h"
#include "foundation/keys.h"
#include "foundation/start.h"
#include "runtime/afterload.h"
#include "runtime/device_link.h"
#include "runtime/edit_refresh.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/schema.h"
#include "script/symbol.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// The document's file name without folder and extension ("" without a path).
static void Hooks_ProjectName(cstring<256>* name)
{
    const EDITOR_PATH& path = Editor_Document.projectPath;
    name->Assign(path.length ? EditorPath_FileName(path.text) : "");
    for (i32 i = i32(name->length) - 1; i > 0; i--) {
        if (name->text[i] != '.') continue;
        name->text[i] = 0;
        name->length = u32(i);
        break;
    }
}

void TavikPlugin_UpdateTitle()
{
    cstring<256> title;
    Hooks_ProjectName(&title);
    TavikPlugin_Engine()->title.Assign(title.text);
    TavikPlugin_Engine()->projectRevision = Editor_Document.history.position;
}

void TavikPlugin_UpdateTriggerRule()
{
    // The panel shows the rule's combo and hint from the runtime's value.
    if (MIDIMappingInspector* midi = Mapping_MidiInspector()) midi->updateTarget(midi->shownObject);
}

void TavikPlugin_UpdateResolution(int edited)
{
    ENGINE* engine = TavikPlugin_Engine();
    Resolution_FollowProjectSize(&Tavik_Resolutions, engine->width, engine->height, edited);
    WINDOW* main = Editor_Document.mainWindow;
    WINDOW* combo = Window_IsWindow(main) ? Window_FindById(main, int(RESOLUTION_COMBO_ID)) : nullptr;
    if (combo) Resolution_SelectProjectSize(&Tavik_Resolutions, combo);
    Zoom_Apply(&Tavik_Plugin.zoom);
}

void TavikPlugin_WriteProjectText(string* out)
{
    out->Assign("<RESET/>\n");
    WINDOW* root = Editor_Document.rootDesign;
    if (!Window_IsWindow(root)) return;
    Window_SendMessage(root, MSG_XML_WRITE_TAG, long(out), 1, 0);
    for (WINDOW* c = root->first; c; c = c->next)
        if (!Window_WriteXml(c, out, WINDOW_XML_ALL, 0, 0)) break;
    Window_SendMessage(root, MSG_XML_WRITE_TAG, long(out), 0, 0);
}

void TavikPlugin_WriteProjectHeader(string* out)
{
    ENGINE* engine = TavikPlugin_Engine();
    cstring<256> name;
    Hooks_ProjectName(&name);
    out->Assign("<PROJECT title=\"");
    ObjectXml_AppendEscaped(out, name.length ? name.text : "Untitled");
    out->AppendFormat("\" version=\"%d\" width=\"%d\" height=\"%d\"/>", int(ENGINE_DEFAULT_SCHEMA), int(engine->width),
                      int(engine->height));
}

void TavikPlugin::OnSetup(WINDOW* settings)
{
    if (Window_IsWindow(settings)) TavikPlugin_CreateSettingsPages(settings);
}

void TavikPlugin::OnNewProject()
{
    ENGINE* engine = TavikPlugin_Engine();
    // A connected device keeps its link: it is told to start afresh instead,
    // so that a project opened next reaches it whole.
    if (engine->link)
        Engine_UploadText(engine, "<RESET/>");
    else
        Engine_ResetOscSocket(engine);
    Engine_RegisterBuiltins(engine);
    TavikPlugin_UpdateTitle();
    engine->schemaVersion = ENGINE_DEFAULT_SCHEMA;
    // The size combo shows the new project's size, and the zoom is applied.
    TavikPlugin_UpdateResolution(0);
    TavikPlugin_UpdateTriggerRule();
}

void TavikPlugin::OnBeforeLoad() { TavikPlugin_Engine()->schemaVersion = 0; }

void TavikPlugin::OnAfterLoad()
{
    ENGINE* engine = TavikPlugin_Engine();
    // 1.
    Project_CheckSchema(engine);
    TavikPlugin_UpdateTriggerRule();
    // 2.
    Engine_RecompileAll(engine);
    Engine_NotifyAllChanged(engine);
    Engine_RelinkAliases(engine);
    Engine_RunLoadScripts(engine);
    Engine_ShowCurrentInterface(engine);
    TavikPlugin_UpdateTitle();
    // 3. A failed upload goes no further than the link's own report.
    if (engine->link) {
        Engine_Nop(engine);
        Sys_Pump();
        dstring text(1 << 16);
        TavikPlugin_WriteProjectText(&text);
        if (engine->link && Engine_UploadText(engine, text.text)) Engine_SendCurrentInterface(engine);
    }
    // 4.
    if (WINDOW* current = engine->currentInterface; Window_IsWindow(current)) {
        Editor_Select(current, 1);
        Engine_SelectInterface(engine, current, 0);
    }
    // 5.
    TavikPlugin_UpdateResolution(0);
}

void TavikPlugin::OnSave()
{
    ENGINE* engine = TavikPlugin_Engine();
    TavikPlugin_UpdateTitle();
    if (!engine->link) return;
    dstring header(512);
    TavikPlugin_WriteProjectHeader(&header);
    Engine_UploadText(engine, header.text);
}

u32 TavikPlugin_CommitToRuntime(ENGINE* engine, const char* text)
{
    // What the edit touched, taken before the upload can pump events.
    const ENGINE_EDITED* items = nullptr;
    u32 count = 0;
    bool known = Editor_GetEditedWindows(&items, &count) != 0;
    std::vector<ENGINE_EDITED> edited(items, items + count);
    // 1, 2. The device refusing the text refuses the edit.
    TavikPlugin_UpdateTriggerRule();
    if (engine->link && !Engine_UploadText(engine, text ? text : "")) return 0;
    // 3. Only what the edit touched is reported and compiled again (and code
    // elsewhere that its names concern); without that list, everything.
    if (known) {
        Engine_RefreshEdited(engine, edited.data(), u32(edited.size()));
    } else {
        Engine_NotifyAllChanged(engine);
        Engine_RecompileAll(engine);
        Engine_RelinkAliases(engine);
        Engine_RunLoadScripts(engine);
    }
    Engine_ShowCurrentInterface(engine);
    Engine_SendCurrentInterface(engine);
    // 4.
    TavikPlugin_UpdateTitle();
    TavikPlugin_UpdateResolution(1);
    return 1;
}

u32 TavikPlugin::OnAction(const char* text) { return TavikPlugin_CommitToRuntime(TavikPlugin_Engine(), text); }

void TavikPlugin::OnReserved() {}

namespace {

enum : u8 { KEY_SHIFT = 1, KEY_COMMAND = 2, KEY_ALT = 4 };

// A shortcut: the key, the modifiers that must be down and those that must
// be up (the rest do not matter), and its command.
struct HOOK_SHORTCUT {
    long key;
    u8 down, up;
    u32 command;
};

const HOOK_SHORTCUT Hook_Shortcuts[] = {
    {'I', KEY_COMMAND | KEY_SHIFT, KEY_ALT, FOURCC("nint")}, {'E', KEY_COMMAND | KEY_SHIFT, KEY_ALT, FOURCC("nexp")},
    {'M', KEY_COMMAND | KEY_SHIFT, KEY_ALT, FOURCC("nmid")}, {'X', KEY_COMMAND | KEY_SHIFT, KEY_ALT, FOURCC("nscr")},
    {'C', KEY_ALT, KEY_COMMAND | KEY_SHIFT, FOURCC("conn")}, {'R', KEY_COMMAND, KEY_SHIFT | KEY_ALT, FOURCC("sync")},
    {'A', KEY_COMMAND | KEY_SHIFT, KEY_ALT, FOURCC("alis")}, {'R', KEY_COMMAND | KEY_SHIFT, KEY_ALT, FOURCC("nres")},
    {'M', KEY_ALT, KEY_COMMAND | KEY_SHIFT, FOURCC("mmap")},
};

constexpr long KEY_F5 = 277;

u8 Hook_Modifiers()
{
    return u8((Sys_IsKeyDown(1) ? KEY_SHIFT : 0) | (Sys_IsKeyDown(2) ? KEY_COMMAND : 0) |
              (Sys_IsKeyDown(4) ? KEY_ALT : 0));
}

} // namespace

u32 TavikPlugin::OnKeyDown(long key, long)
{
    // The zoom keys come first, as in the table of shortcuts.
    if (Zoom_HandleKey(&zoom, key)) return 1;
    u8 held = Hook_Modifiers();
    if (key == KEY_F5 && held == 0) {
        ENGINE* engine = TavikPlugin_Engine();
        if (engine->synchroTarget.mode == 0) Engine_SendSynchro(engine, 1);
        return 1;
    }
    for (const HOOK_SHORTCUT& s : Hook_Shortcuts)
        if (s.key == key && (held & s.down) == s.down && !(held & s.up)) return OnButtonPushed(i64(s.command));
    return 0;
}

i64 TavikPlugin::OnInspectorMessage(WINDOW* inspector, int message, long a, long, long)
{
    if (message != MSG_CHANGE_BEGIN || !Window_IsWindow(inspector) || !a) return 0;
    EDITOR_DOCUMENT* d = &Editor_Document;
    WINDOW* field = Window_FindById(inspector, int(a));
    if (!Window_IsClass(field, FOURCC("_WED")) || Inspector_GetBindingTag(d, field) != FOURCC("exp ")) return 0;
    VARIABLE* expression = static_cast<VARIABLE*>(Inspector_GetBindingValue(d, field));
    if (!expression) return 0;
    Mapping_SelectVariable(expression);
    // The expression's item in the project tree, or no selection there.
    if (WINDOW* tree = d->projectTree; Window_IsWindow(tree)) {
        if (TREEITEM* item = ProjectBrowser_ItemOf(expression))
            TreeView_SelectItem(item, 1);
        else
            TreeView_ClearSelection(tree);
    }
    return 0;
}

COLOR TavikPlugin::ExpressionTextColor(const TavikPlugin* plugin, const CODE_BLOCK* block)
{
    if (block && !Parser_CodeIsValid(block))
        return plugin && plugin->expressionErrorColor ? plugin->expressionErrorColor : 0x7F2C2C;
    return block && Parser_HasCode(block) ? 0x18187E : 0;
}

// The inspectors' form.
u32 TavikPlugin_ExpressionTextColor(const CODE_BLOCK* code)
{
    return TavikPlugin::ExpressionTextColor(&Tavik_Plugin, code);
}
