// The font-family registry: an empty list and one unnamed family for the run.
#include "render/bitmap_font.h"

FONTLIST Font_Families;
FONTFAMILY Font_UnnamedFamily;

FONTFAMILY::~FONTFAMILY()
{
    for (FONTINSTANCELIST& l : instances) {
        while (FONTINSTANCE* f = l.first) {
            List_UnlinkNode<FONTINSTANCELIST, FONTINSTANCE>(f);
            delete f;
        }
    }
}
