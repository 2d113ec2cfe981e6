/*
 * Turns project and module file paths into file names, new extensions and absolute paths, with
 * only '/' treated as a separator. Failures set the last error and return 0.
 */
#include "editor/editor_path.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "editor/editor_document.h"
#include "foundation/error.h"

const char* EditorPath_FileName(const char* path)
{
    if (!path) return "";
    // Null gives an empty name; otherwise the result points into path just past the last '/'.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void EditorPath_ReplaceExtension(string* path, const char* ext)
{
    if (!path || !path->text) return;
    const char* name = EditorPath_FileName(path->text);
    // A dot at the start of the name is not an extension: 'a/b.txt' with '.xml' gives 'a/b.xml',
    // and 'a/.rc' gives 'a/.rc.xml'.
    const char* dot = std::strrchr(name, '.');
    if (dot && dot != name) path->SetLength(i32(dot - path->text));
    path->Append(ext);
}

int EditorPath_MakeAbsolute(const char* path, string* out)
{
    if (!path || !*path) {
        Sys_SetLastError("The file has no name");
        return 0;
    }
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        char cwd[EDITOR_PATH_CAPACITY];
        if (!getcwd(cwd, sizeof cwd)) {
            Sys_SetLastError("The path of '%.200s' is too long", path);
            return 0;
        }
        full = std::string(cwd) + "/" + path;
    }
    // The full path must be shorter than both EDITOR_PATH_CAPACITY and the capacity of out.
    if (full.size() >= size_t(EDITOR_PATH_CAPACITY) || full.size() >= out->capacity) {
        Sys_SetLastError("The path of '%.200s' is longer than %d bytes", path, EDITOR_PATH_CAPACITY - 1);
        return 0;
    }
    out->Assign(full.c_str());
    return 1;
}
