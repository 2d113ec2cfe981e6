// CODEEDITOR: the script editor control.
#pragma once

void CodeEditor_Register();
