// The skin list: the folders skins are kept in (in byte order of their paths),
// the skins they hold (sub-folders, then ".skin" archives, per folder) and the
// one selected skin, whose resource source sits in front of all others.
// Main thread only.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"

struct RESOURCEMANAGER;

struct SKINPATHLIST;
struct SkinPath : bs_cstring<512, SKINPATHLIST, SkinPath> {};
struct SKINPATHLIST : bs_stringlist<SKINPATHLIST, SkinPath> {};

struct SKINMANAGER {
    SKINPATHLIST folders;
    cstring<64> currentName;    // empty: no skin
    cstring<512> currentPath;   // name of the source added for the selected skin
    RESOURCEMANAGER* resources; // the manager skins are selected in (the global one)
};

// Empty folder list, no current skin, the global resource manager.
void SkinManager_Construct(SKINMANAGER* skins);
void Skin_ClearPathList(SKINPATHLIST* folders);
// Nothing for a null or empty path (or one of 512 characters or more); a path
// already listed keeps the list as it is.
void Skin_AddFolder(SKINPATHLIST* folders, const char* path);
// The first folder that holds the skin, with out = "folder/name"; null when none does.
SkinPath* Skin_BuildPath(SKINMANAGER* skins, const char* name, string* out);
i32 Skin_Count(SKINMANAGER* skins);
// The n-th skin's name across the folders; false (out unchanged) past the end.
bool Skin_GetName(SKINMANAGER* skins, i32 n, string* out);
i32 Skin_GetCurrent(SKINMANAGER* skins, string* out);
// Puts the named skin's source in front of all others (null: no skin), removes
// the previous one and reloads every resource. Selecting the current skin again
// refreshes its source. False, with nothing changed, for a name no folder holds,
// a source that cannot be made, and for a name that is empty or holds '/',
// '\\' or "..", which could reach outside the skin folders.
bool Skin_Select(SKINMANAGER* skins, const char* name);
void Skin_Reload(SKINMANAGER* skins);
