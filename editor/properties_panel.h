// The "Properties" panel: the geometry fields, the alignment buttons and the
// name field at the top of the object inspector (its controls are made by the
// inspector; this is the panel's own procedure).
#pragma once

struct WINDOW;

long PropertiesPanel_Message(WINDOW* panel, int message, long a, long b, long c);
int PropertiesPanel_Redraw(WINDOW* panel, int width, int height);
// The anchor's x, y, width and height into the fields 'x   ', 'y   ', 'widt'
// and 'heig' (0 in each with an empty selection).
void Editor_UpdateGeometryFields();
