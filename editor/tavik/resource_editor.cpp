// The "Edit Resource" dialog (early stub: the surface only).
#include "editor/tavik/resource_editor.h"

static ProjectResource* s_resource = nullptr;

void ResEdit_SetResource(ProjectResource* resource) { s_resource = resource; }
ProjectResource* ResEdit_GetResource() { return s_resource; }
int ResEdit_Run(ProjectResource*) { return 0; }
WINDOW* ResEdit_Create(WINDOW*) { return nullptr; }
void ResEdit_Update(WINDOW*, int) {}
long ResEdit_Message(WINDOW*, int, long, long, long) { return 0; }
int ResEdit_PaintPreview(WINDOW*, int, int) { return 0; }
bool ResEdit_FitPreview(i32, i32, i32, i32, GFXRECT*) { return false; }
int ResEdit_IsValidName(ENGINE*, const ProjectResource*, const char*) { return 0; }
int ResEdit_WriteRenamePair(ENGINE*, const string*, const string*, string*, string*) { return 0; }
