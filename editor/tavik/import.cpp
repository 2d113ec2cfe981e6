// Importing PNG files as project resources: each file becomes a RESOURCE
// element with its bytes in Base64, all of them pasted by one edit. Files are
// measured before they are read, so a huge file costs nothing, and only what
// libpng reads as a PNG is taken.
#include "editor/tavik/import.h"

#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/editor_path.h"
#include "editor/tavik/commands_local.h"
#include "editor/tavik/plugin.h"
#include "foundation/base64.h"
#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/mem.h"
#include "host/panels.h"
#include "render/resources/png.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/project_resource.h"

namespace {

// The resource name of a file: its name without folder and extension.
void ResourceName(string* out, const char* path)
{
    out->Assign(EditorPath_FileName(path));
    for (i32 i = i32(out->length) - 1; i > 0; i--) {
        if (out->text[i] != '.') continue;
        out->text[i] = 0;
        out->length = u32(i);
        break;
    }
}

} // namespace

int TavikPlugin_ImportResources(TavikPlugin* plugin, const dstring* files, int count)
{
    ENGINE* engine = TavikCommand_Engine();
    if (!files || count < 1) return 0;
    u32 scale = plugin && plugin->importAsRetina ? 1 : 0;
    // The device holds the project within the budget: what is left of it
    // bounds the bytes of one import (and a resource's size is 32-bit).
    u64 room = engine->budgetCapacity > engine->budgetUsed ? engine->budgetCapacity - engine->budgetUsed : 0;
    if (room > 0x7FFFFFFF) room = 0x7FFFFFFF;
    dstring* redo = &EditRedoText;
    redo->Clear();
    EditUndoText.Clear();
    redo->Append("<COPY>");
    dstring skipped(256);
    int added = 0;
    for (int i = 0; i < count; i++) {
        const char* path = files[i].text ? files[i].text : "";
        u32 size = 0;
        u8* bytes = TavikPlugin_ReadPng(path, room, &size);
        if (!bytes) {
            skipped.Append(skipped.length ? ", " : "");
            skipped.Append(EditorPath_FileName(path));
            continue;
        }
        room -= size;
        cstring<256> name;
        ResourceName(&name, path);
        redo->Append("<RESOURCE name=\"");
        ObjectXml_AppendEscaped(redo, name.text);
        redo->AppendFormat("\" type=\"png\" scale=\"%u\" data=\"", scale);
        bool encoded = Mac_Base64Encode(redo, bytes, size);
        Sys_Free(bytes);
        if (!encoded) {
            redo->Clear();
            return 0;
        }
        redo->Append("\"/>");
        added++;
    }
    if (skipped.length) {
        cstring<1024> message;
        message.Format("These files are not PNG images or are too large to import: %s", skipped.text);
        Editor_ShowError(message.text);
    }
    if (!added) return 0;
    redo->Append("</COPY>");
    if (!EditText_Complete(redo)) return 0;
    TavikCommand_ClearResourceSelection();
    TavikCommand_Commit(count == 1 ? "Import resource" : "Import resources", false);
    if (ProjectResource* selected = TavikCommand_SelectedResource()) TavikCommand_SelectTreeItem(selected->treeItem);
    return 1;
}

int TavikPlugin_ImportDialog(TavikPlugin* plugin)
{
    dstring* paths = nullptr;
    int count = 0;
    if (!Mac_OpenFilesDialog("Select PNG", &paths, &count, "PNG Files", ".png")) return 0;
    int imported = count > 0 ? TavikPlugin_ImportResources(plugin, paths, count) : 0;
    delete[] paths;
    return imported;
}

u8* TavikPlugin_ReadPng(const char* path, u64 room, u32* size)
{
    FILE* file = File_Open(path, FILE_READ);
    if (!file) {
        Sys_SetLastError("The file \"%s\" cannot be opened.", path);
        return nullptr;
    }
    i64 length = File_GetSize(file);
    u8* bytes = nullptr;
    i32 width = 0, height = 0;
    if (length <= 0) {
        Sys_SetLastError("The file \"%s\" is empty.", path);
    } else if (u64(length) > room) {
        Sys_SetLastError("The file \"%s\" is too large.", path);
    } else if (!(bytes = static_cast<u8*>(Sys_Malloc(size_t(length))))) {
        Sys_SetLastError("Not enough memory to read \"%s\".", path);
    } else if (File_Read(file, bytes, length) != length) {
        Sys_SetLastError("The file \"%s\" cannot be read.", path);
    } else if (!Png_GetImageSize(nullptr, bytes, u32(length), 0, &width, &height) || width < 1 || height < 1) {
        Sys_SetLastError("The file \"%s\" is not a PNG picture.", path);
    } else {
        File_Close(file);
        *size = u32(length);
        return bytes;
    }
    Sys_Free(bytes);
    File_Close(file);
    return nullptr;
}
