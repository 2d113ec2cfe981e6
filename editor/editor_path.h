// Paths of project and module files. Only '/' separates folders here, so a
// name may hold ':' or '\'.
#pragma once

#include "foundation/str.h"

// The file name with its extension (after the last '/').
const char* EditorPath_FileName(const char* path);
// Replaces (or adds) the extension of the file name; ext starts with '.'.
void EditorPath_ReplaceExtension(string* path, const char* ext);
// The absolute form of path into out (relative paths are taken from the
// working folder). 0, with the last error set, when it would not fit
// EDITOR_PATH_CAPACITY - 1 bytes, is empty or holds a NUL.
int EditorPath_MakeAbsolute(const char* path, string* out);
