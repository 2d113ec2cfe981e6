// The project panel's creation buttons in the running editor: with an object
// selected and after a click on the interface's empty part deselected it,
// each is enabled and its picture shows dark on the button's light face; a
// click on "Create Expression" with the object selected opens that dialog.
#include "editor/canvas.h"
#include "editor/tavik/plugin.h"
#include "tests/apps/editor_x.h"
#include "windows/modal.h"

namespace {

const char* kProject = "<VDML>\n<PROJECT version=\"5800\" width=\"1000\" height=\"800\"/>\n"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                       "<WINDOW class=\"Fader\" text=\"Mine\" x=\"100\" y=\"100\" width=\"100\" height=\"300\" "
                       "zoom=\"1\"></WINDOW></WINDOW>\n</VDML>\n";

// The pictures are drawn at grey 0.22 on the face: channels near 0x1C.
constexpr u32 kPicture = 0x1C1C1C;

std::vector<WINDOW*> PanelButtons()
{
    std::vector<WINDOW*> buttons;
    for (u32 id : {FOURCC("nint"), FOURCC("nobj"), FOURCC("nexp"), FOURCC("nmid"), FOURCC("nres"), FOURCC("nscr")})
        buttons.push_back(Window_FindById(Editor_Document.projectPanel, int(id)));
    return buttons;
}

void ExpectEnabledAndShown(const char* when)
{
    for (WINDOW* b : PanelButtons()) {
        ASSERT_NE(b, nullptr) << when;
        EXPECT_TRUE(Window_IsEnabled(b)) << when << ": " << Window_GetId(b);
        EXPECT_GT(CountColour(ScreenRect(b), kPicture), 20) << when << ": " << Window_GetId(b);
    }
}

} // namespace

TEST_F(EditorX, ProjectPanelButtonsAreEnabledAndShowTheirPictures)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/stage.vdml";
    Shell_WriteFile(path, kProject);
    FreshFrame selectedFrame, deselectedFrame;
    auto mine = [&] { return Find("Mine", d->rootDesign); };

    int result = Run(
        {
            Maximise(),
            {"the project is open",
             [&] {
                 if (Window_GetWidth(d->mainWindow) != 1280 || Title() != "Tavik Editor [stage.vdml]") return false;
                 MeasureOffset();
                 Xdo(ClickAt(Middle(mine())));
                 return true;
             }},
            {"with the fader selected",
             [&] {
                 if (!Editor_GetHandle(mine())->selected) return false;
                 if (!selectedFrame()) return false;
                 ExpectEnabledAndShown("selected");
                 Shot("project-panel-buttons.png");
                 Xdo(ClickAt(Middle(Window_FindById(d->projectPanel, int(FOURCC("nexp"))))));
                 return true;
             }},
            {"the Create Expression dialog",
             [&] {
                 WINDOW* dialog = Window_GetModal();
                 if (!dialog) return false;
                 EXPECT_STREQ(dialog->text.text, "Create Expression");
                 Window_EndModal(dialog, 2);
                 return true;
             }},
            {"back, a click on the interface's empty part",
             [&] {
                 if (Window_GetModal()) return false;
                 WINDOWRECT ir = ScreenRect(Window_GetParent(mine()));
                 Xdo("mousemove --sync " + At(ir.x + 20, ir.y + 20) + " click 1");
                 return true;
             }},
            {"with the fader deselected",
             [&] {
                 g_stepSaw = "selected: " + std::to_string(d->selectionCount);
                 if (Editor_GetHandle(mine())->selected) return false;
                 if (!deselectedFrame()) return false;
                 ExpectEnabledAndShown("deselected");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
}
