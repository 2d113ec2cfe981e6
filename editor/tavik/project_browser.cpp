// The project browser (early form: the surface only).
#include "editor/tavik/project_browser.h"

int TavikPlugin_LoadIcons() { return 0; }
void TavikPlugin_ReleaseIcons() {}
RESOURCE_ENTRY* TavikPlugin_Icon(const char*) { return nullptr; }
void TavikPlugin_BuildProjectRoots(WINDOW*) {}
TREEITEM* TavikPlugin_ProjectItem() { return nullptr; }
TREEITEM* TavikPlugin_ResourcesItem() { return nullptr; }
TREEITEM* TavikPlugin_InternalItem() { return nullptr; }
void TavikPlugin_BuildToolbar(WINDOW*, WINDOW*) {}
void TavikPlugin_InstallHooks(ENGINE*) {}
void TavikPlugin_RemoveHooks(ENGINE*) {}
void TavikPlugin_InterfaceHook(WINDOW*, void*, long, ENGINE*) {}
void TavikPlugin_TabHook(WINDOW*, void*, long, ENGINE*) {}
void TavikPlugin_ObjectHook(OBJECT*, void*, long, long, long) {}
void TavikPlugin_AliasHook(WINDOW*, void*, long, ENGINE*) {}
void TavikPlugin_VariableHook(VARIABLE*, void*, long) {}
void TavikPlugin_MidiHook(CUSTOMMIDI*, void*, long) {}
void TavikPlugin_ScriptHook(SCRIPT*, void*, long) {}
void TavikPlugin_ResourceHook(ProjectResource*, void*, long) {}
void TavikPlugin_CurrentInterfaceHook(WINDOW*) {}
void TavikPlugin_TriggerRuleHook(void*) {}
TREEITEM* ProjectBrowser_ItemOf(const void*) { return nullptr; }
int ProjectTree_SortRank(BITMAP*) { return 0; }
int ProjectTree_Compare(const char*, const char*, u64, u64, BITMAP*, BITMAP*) { return 0; }
