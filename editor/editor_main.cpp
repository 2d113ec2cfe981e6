// The editor's entry: the product plug-in goes at the head of the plug-in
// list, then the editor runs.
#include "editor/editor.h"
#include "editor/editor_document.h"
#include "editor/editor_run.h"
#include "editor/inspector/inspector.h"
#include "editor/tavik/kinds.h"
#include "editor/tavik/plugin.h"

int Editor_Main(int argc, char** argv)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (Tavik_Plugin.owner != &d->plugins) EditorPlugin_LinkHead(&d->plugins, &Tavik_Plugin);
    // The object inspector follows every edit and selection change.
    Inspector_Install();
    int result = Editor_Run(argc, argv);
    // The kinds drop their icons while the resource manager is still there.
    TavikKinds_Unregister();
    return result;
}
