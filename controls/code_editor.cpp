#include "controls/code_editor.h"

// CODEEDITOR is not registered yet; its class arrives with the full control.
void CodeEditor_Register() {}
