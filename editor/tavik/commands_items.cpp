// What the commands ask of the project items: the resource the panels show,
// the help entry selected in the project tree, the MIDI panel.
#include "editor/tavik/commands_local.h"

void TavikCommand_ClearResourceSelection() {}

ProjectResource* TavikCommand_SelectedResource() { return nullptr; }

void TavikCommand_ShowMidiPanel() {}

void TavikCommand_EditResource() {}

void TavikCommand_Help() {}
