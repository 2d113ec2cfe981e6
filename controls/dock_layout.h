// The dock layout text: one line per area, written depth-first from the root
// list, and read back onto the dock's existing child windows.
//
//   <HORIZONTAL x="0" y="0" width="800" height="600">
//   <GROUP x="0" y="0" width="200" height="600">
//   <WINDOW class="FRAME" text="Project" id="3" flags="0" visible="1" group="0"/>
//   </GROUP>
//   ...
//   </HORIZONTAL>
#pragma once

#include <utility>
#include <vector>

#include "foundation/str.h"
#include "foundation/xml.h"

struct WINDOW;
struct DOCKAREA;
struct DOCKWINDOW;

// Empties out; for a DOCK writes its layout.
void Dock_SaveLayout(WINDOW* dock, string* out);
// Appends the areas of one sibling chain and their subtrees.
void Dock_WriteLayoutXml(string* out, DOCKAREA* first);

// Replaces the dock's areas by those of the text (windows are never created:
// elements naming no child of the dock are skipped) and lays the dock out.
// Nothing for a null or empty text or a window that is no DOCK.
void Dock_LoadLayout(WINDOW* dock, const char* text);

// The state of one read: the elements that opened an area, innermost last.
struct DOCKLAYOUTREADER {
    DOCKWINDOW* dock = nullptr;
    std::vector<std::pair<const XML_TAG*, DOCKAREA*>> levels;
    std::vector<WINDOW*> placed; // windows given a leaf, in order
};
// The parser's callback (context: a DOCKLAYOUTREADER).
int Dock_ReadLayoutTag(XML_TAG* tag, void* reader, i32 event);
