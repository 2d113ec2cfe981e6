// The text colour of rows on a light ground: a caption colour meant for a dark
// ground must not make enabled rows look disabled.
#include <gtest/gtest.h>

#include "controls/row_text.h"

TEST(RowTextTest, LightColoursGiveWayToBlackOnLightRows)
{
    const struct {
        COLOR text, ground, drawn;
    } rows[] = {
        {0x707070, 0x808080, 0},        // the toolbar's caption on the drop-down: black
        {0x707070, 0x606060, 0},        // the same on the highlighted row
        {0x000000, 0x808080, 0},        // black stays
        {0x282828, 0x808080, 0x282828}, // a dark row colour stays
        {0x282828, 0x707070, 0x282828}, // on the list's darker rows too
        {0x800000, 0x808080, 0x800000}, // a red error text stays
        {0x606060, 0x808080, 0},        // mid grey is what disabled looks like
    };
    for (const auto& r : rows) EXPECT_EQ(RowText_Readable(r.text, r.ground), r.drawn) << std::hex << r.text;
}
