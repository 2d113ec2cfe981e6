// The skin list and the selected skin.
#include <cstring>

#include "render/resources/resource_manager.h"
#include "render/resources/skins.h"

void SkinManager_Construct(SKINMANAGER* skins)
{
    Skin_ClearPathList(&skins->folders);
    skins->currentName.Clear();
    skins->currentPath.Clear();
    // Every skin lookup and selection goes through this manager, the program's one resource
    // manager.
    skins->resources = &Resource_Manager;
}

void Skin_ClearPathList(SKINPATHLIST* folders) { BsTree_DeleteAll(folders); }

void Skin_AddFolder(SKINPATHLIST* folders, const char* path)
{
    if (!path || !*path || strlen(path) > SkinPath::NameLimit) return;
    SkinPath* p = new SkinPath;
    p->Assign(path);
    // Insert refuses a path already in the tree, so the new copy is freed and the list is
    // unchanged.
    if (!BsTree_Insert(folders, p, false)) delete p;
}

SkinPath* Skin_BuildPath(SKINMANAGER* skins, const char* name, string* out)
{
    if (!name) return nullptr;
    // Folders are walked in the tree's order, so when two folders hold the same skin name the
    // first one wins.
    for (SkinPath* f = skins->folders.first; f; f = f->next)
        if (Resource_HasFolderEntry(skins->resources, f->text, name)) {
            if (out) out->Format("%s/%s", f->text, name);
            return f;
        }
    return nullptr;
}

i32 Skin_Count(SKINMANAGER* skins)
{
    i32 n = 0;
    for (SkinPath* f = skins->folders.first; f; f = f->next)
        if (f->length) n += Resource_CountFolderEntries(skins->resources, f->text);
    return n;
}

bool Skin_GetName(SKINMANAGER* skins, i32 n, string* out)
{
    i32 before = 0;
    for (SkinPath* f = skins->folders.first; f; f = f->next) {
        if (!f->length) continue;
        i32 total = before + Resource_CountFolderEntries(skins->resources, f->text);
        // The skin lies in the folder whose running total first passes n: with 3 skins in the
        // first folder and 2 in the second, n = 4 gives before = 3, total = 5 and entry 1 of the
        // second folder; a negative n fails at the first folder.
        if (total > n) return n >= before && Resource_GetFolderEntry(skins->resources, f->text, n - before, out);
        before = total;
    }
    return false;
}

i32 Skin_GetCurrent(SKINMANAGER* skins, string* out)
{
    if (out) out->AssignString(&skins->currentName);
    return 1;
}

// A skin name is one entry of a skin folder: "../x" would make any folder a source.
static bool IsSkinName(const char* name)
{
    return *name && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..") && strlen(name) < 64;
}

bool Skin_Select(SKINMANAGER* skins, const char* name)
{
    RESOURCEMANAGER* m = skins->resources;
    if (name && !IsSkinName(name)) return false;
    // Selecting the current skin again keeps its source and only rereads it.
    if (name && skins->currentName.length && skins->currentName.Compare(name) == 0) {
        Resource_RefreshSourceNamed(m, skins->currentPath.text);
        Resource_ReloadAll(m);
        return true;
    }
    static cstring<512> s_path;
    s_path.Clear();
    cstring<512> added;
    if (name) {
        if (!Skin_BuildPath(skins, name, &s_path)) return false;
        if (s_path.length >= SkinPath::NameLimit || !Resource_AddSourcePath(m, s_path.text)) return false;
        // Resource_AddSourcePath put the new source first, so its name is the one to remove at the
        // next selection.
        added.AssignString(&m->sources.first->name); // the folder, or the archive's ".skin" file
    }
    // The old source is removed only after the new one is in, so its entries can move to the new
    // skin instead of turning missing.
    if (skins->currentPath.length) Resource_RemoveSourceNamed(m, skins->currentPath.text);
    Resource_ReloadAll(m);
    skins->currentName.Assign(name ? name : "");
    skins->currentPath.AssignString(&added);
    return true;
}

void Skin_Reload(SKINMANAGER* skins) { Resource_ReloadAll(skins->resources); }
