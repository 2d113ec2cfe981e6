// What the commands ask of the project items: the resource the panels show,
// the help entry selected in the project tree, the MIDI panel.
#include "controls/tree.h"
#include "editor/editor_document.h"
#include "editor/tavik/commands_local.h"
#include "editor/tavik/items.h"
#include "editor/tavik/kinds.h"
#include "editor/tavik/plugin.h"

void TavikCommand_ClearResourceSelection() { Mapping_SelectResource(nullptr); }

ProjectResource* TavikCommand_SelectedResource() { return Mapping_Selection.resource; }

// The MIDI panel comes with the plug-in's docks.
void TavikCommand_ShowMidiPanel() {}

void TavikCommand_EditResource()
{
    if (ProjectResource* resource = Mapping_Selection.resource) Tavik_ResourceKind.OnEdit(resource);
}

void TavikCommand_Help()
{
    // A help entry's item carries the help kind and, as its data, the entry's text.
    TREEITEM* item = TreeView_GetSelectedItem(Editor_Document.projectTree, 0);
    if (!item || TreeView_GetItemCallback(item) != u64(uintptr_t(static_cast<EditorObject*>(&Tavik_ParserHelpKind))))
        return;
    TavikCommand_ShowHelp(reinterpret_cast<const char*>(uintptr_t(item->data)));
}
