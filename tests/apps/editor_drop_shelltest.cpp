// A palette row dragged onto the canvas of the running editor, through the
// platform's pointer events.
#include "host/pump.h"
#include "tests/apps/shell_fixture.h"
#include "windows/window.h"

TEST_F(ShellTest, AFaderDraggedFromThePaletteLandsInANewInterface)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    int waited = 0;
    Run({[&] { Window_SetRect(d->mainWindow, 0, 0, 1280, 800); },
         [&] {
             SHELL_POINT from = Shell_PaletteRow("Fader");
             ASSERT_GE(from.x, 0);
             WINDOWRECT canvas;
             Window_GetScreenRect(d->rootDesign, &canvas);
             SHELL_POINT to = {canvas.x + canvas.width / 2, canvas.y + canvas.height / 2};
             i64 t = 0;
             HostPump_Post(MSG_MOUSEMOVE, from.x, from.y, t);
             HostPump_Post(MSG_LBUTTONDOWN, from.x, from.y, t);
             for (int i = 1; i <= 10; i++)
                 HostPump_Post(MSG_MOUSEMOVE, from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10, t);
             HostPump_Post(MSG_LBUTTONUP, to.x, to.y, t);
         },
         [&] {
             // The drag runs its own loop over a few steps.
             if (!FindText("Fader", d->rootDesign) && ++waited < 50) return;
         },
         [&] {
             WINDOW* fader = FindText("Fader", d->rootDesign);
             ASSERT_NE(fader, nullptr) << (alerts.empty() ? "" : alerts.back().message);
             // The kind asks for 60 x 120; the Fader class keeps its minimum of 80 x 200.
             EXPECT_EQ(fader->rect.width, 80);
             EXPECT_EQ(fader->rect.height, 200);
             EXPECT_STREQ(Window_GetParent(fader)->text.text, "Default");
             EXPECT_EQ(UndoCount(), 1u);
             EXPECT_STREQ(d->mainWindow->text.text, "Tavik Editor [Untitled *]");
         }});
}
