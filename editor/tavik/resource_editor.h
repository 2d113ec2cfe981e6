// The "Edit Resource" dialog: renames the selected project resource, switches
// it between normal and Retina scale, replaces its picture with another PNG
// and shows a preview. Every change leaves as an edit pair committed through
// Editor_CommitAction; the store changes only by applying those edits. The
// dialog keeps no state of its own: its controls are rebuilt from the
// resource by ResEdit_Update.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "foundation/str.h"

struct WINDOW;
struct ENGINE;
struct ProjectResource;

// Control ids of the dialog.
constexpr u32 RESEDIT_NAME_ID = FOURCC("name");
constexpr u32 RESEDIT_SCALE_ID = FOURCC("scal");
constexpr u32 RESEDIT_LOAD_ID = FOURCC("load");
constexpr i32 RESEDIT_OK_ID = 2;
// The store keeps 63 bytes of a name: the field takes no more.
constexpr i32 RESEDIT_NAME_BYTES = 63;
// W and H hold up to 16384 >> 0.
constexpr i32 RESEDIT_SIZE_CHARS = 5;
constexpr i32 RESEDIT_PREVIEW_HEIGHT = 200;
constexpr COLOR RESEDIT_INVALID_COLOR = 0x800000;
constexpr COLOR RESEDIT_BORDER_COLOR = 0x242C2C;

// The resource the dialog works on: the plug-in's selected resource. It is
// looked up in the engine's store on every use, so a resource deleted under
// the open dialog reads as none.
void ResEdit_SetResource(ProjectResource* resource);
ProjectResource* ResEdit_GetResource();

// Opens "Edit Resource" for the resource under the main window, runs it
// modally and destroys it (ResourceObject::OnEdit). 0 when there is nothing
// to edit, else the modal result.
int ResEdit_Run(ProjectResource* resource);
// The dialog frame under parent with ResEdit_Message installed (its MSG_INIT
// builds and sizes it); null when there is no selected resource.
WINDOW* ResEdit_Create(WINDOW* parent);

// Rebuilds the frame's controls from the selected resource; with sizeFlag the
// frame is sized to its content, centred and held at that size.
void ResEdit_Update(WINDOW* frame, int sizeFlag);
long ResEdit_Message(WINDOW* frame, int message, long a, long b, long c);
// The preview's paint procedure: black, a one-pixel border, the picture fitted
// keeping its aspect ratio.
int ResEdit_PaintPreview(WINDOW* window, int width, int height);

// The rectangle a picture of logical size bw x bh takes in a W x H preview
// (enlarged or reduced, centred). False when the picture has no logical size:
// the preview then shows its border only.
bool ResEdit_FitPreview(i32 bw, i32 bh, i32 width, i32 height, GFXRECT* out);

// 1 when the text may name the selected resource: not empty, and its own name
// or one no other resource has.
int ResEdit_IsValidName(ENGINE* engine, const ProjectResource* resource, const char* text);

// The rename pair of a resource into redo and undo (appended): the RESOURCE
// rename element, then the "bitmap", "bitmap_on" and "bitmap_off" attributes
// of every object that names the old name set to the new one (undo: back to
// the old one), so that no picture reference breaks. 0 when an object could
// not be named (texts then incomplete, last error set).
int ResEdit_WriteRenamePair(ENGINE* engine, const string* oldName, const string* newName, string* redo, string* undo);
