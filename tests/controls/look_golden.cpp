// The look of BUTTON, CHECKBOX, PROGRESS, MENU and Alert on real pixels: the
// window system paints a top-level window holding them through the GL driver
// on Mesa llvmpipe, with the build's toolkit skin and fonts, and the frame is
// held against tests/controls/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1
// rewrites it; look at each one before committing it).
#include <cstdlib>
#include <functional>

#include "controls/alert.h"
#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/menu.h"
#include "controls/progress.h"
#include "foundation/start.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_fonts.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/winsys.h"

namespace {

// Fills the whole page with 0x303030. Paint then draws the controls on top of it.
int Background_Redraw(WINDOW* window, int width, int height)
{
    Gfx_Driver.FillRect(0, 0, width, height, 0x303030);
    return 0;
}

class LookGolden : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        TestFonts_UseBundleFonts();
        // Runs once per process: the static flag stops later tests from setting the default font
        // name again or adding the font path again.
        static bool fonts = false;
        if (!fonts) {
            fonts = true;
            Resource_SetDefaultFontName(&Resource_Manager, "tahoma");
            TestControls_Register();
            Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
        }
        // Each test starts from freshly constructed window globals, and Window_Init must report 1
        // before any window is created.
        Window_Globals = WINDOWGLOBALS();
        ASSERT_EQ(Window_Init(), 1);
        // Registered again on every test, after the globals were reset and Window_Init ran, not
        // only on the first.
        TestControls_Register();
        // A null name asks for the default font set above, at size 12. The test's own reference is
        // released as soon as it has been passed to Window_SetDefaultFont.
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 12, 0);
        Window_SetDefaultFont(font);
        Resource_Release(&Resource_Manager, font);
    }
    void TearDown() override
    {
        // The idle hook is cleared before shutdown because the alert test's hook reaches the
        // fixture through static pointers that must not be used after that test ends.
        Window_SetIdleHook(nullptr, nullptr);
        Window_Shutdown();
        // Globals are reset again so the next test cannot see this one's windows.
        Window_Globals = WINDOWGLOBALS();
        GlTest::TearDown();
    }
    // A top-level window of that size painting a dark grey background.
    WINDOW* Page(int w, int h)
    {
        // Created with id 0 and no class, so its look comes only from the redraw proc set next.
        WINDOW* page = Window_Create(nullptr, "page", nullptr, 0, {}, Window_MakeLayout(0, 0, w, h, 0));
        Window_SetRedrawProc(page, Background_Redraw);
        return page;
    }
    WINDOW* Make(const char* className, const char* text, WINDOW* parent, int x, int y, int w, int h)
    {
        // Every control gets id 1, and a failed creation is reported with its class name.
        WINDOW* c = Window_Create(className, text, parent, 1, {}, Window_MakeLayout(x, y, w, h, 0));
        EXPECT_NE(c, nullptr) << className;
        return c;
    }
    // A window, then its children, each at its screen place and cut to it.
    static void Paint(WINDOW* window)
    {
        // Hiding a window hides its whole subtree, because its children are never reached.
        if (!Window_IsVisible(window)) return;
        WINDOWRECT r;
        Window_GetScreenRect(window, &r);
        // Origin at the window's screen corner and viewport cut to its size, so each Redraw draws
        // from (0, 0) in its own coordinates.
        Gfx_SetOrigin(&Gfx_Driver, r.x, r.y);
        Mac_SetViewport(&Gfx_Driver, {0, 0, r.width, r.height});
        // A redraw proc set on the window itself wins over its class's.
        if (window->Redraw)
            window->Redraw(window, r.width, r.height);
        else if (window->klass && window->klass->Redraw)
            window->klass->Redraw(window, r.width, r.height);
        // Children paint after their parent, depth first and in sibling order, so later siblings
        // land on top.
        for (WINDOW* c = window->first; c; c = c->next) Paint(c);
    }

public:
    // Paints the page and its subtree and compares the frame.
    void Expect(WINDOW* page, const std::string& name)
    {
        int w = Window_GetWidth(page), h = Window_GetHeight(page);
        OpenWindow(w, h);
        Gfx_Driver.context.clip = {0, 0, w, h};
        // Cleared to 0x101010, which differs from the page's 0x303030, so any spot the page fails
        // to paint shows in the frame.
        Gfx_Driver.ClearRect(0, 0, w, h, 0x101010);
        Paint(page);
        // Paint leaves the origin and viewport at the last window drawn, so both go back to the
        // full frame before the frame ends.
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Mac_SetViewport(&Gfx_Driver, {0, 0, w, h});
        Gles_EndFrame();
        Compare(name, w, h);
    }
    void Compare(const std::string& name, int w, int h)
    {
        std::string path = std::string(TAVIK_SOURCE_DIR) + "/tests/controls/golden/" + name + ".png";
        std::vector<u8> frame = ReadFrame();
        // A window on screen is opaque: the driver leaves alpha 0 where flat
        // colours without an alpha byte were drawn.
        for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 255;
        ExpectFrameMatchesGolden(path, frame, w, h);
    }
};

TEST_F(LookGolden, ButtonStatesAndPicture)
{
    WINDOW* page = Page(360, 90);
    // Four 80 by 26 buttons sit 88 pixels apart (x 8, 96, 184, 272), one per state.
    Make("BUTTON", "Normal", page, 8, 8, 80, 26);
    WINDOW* hover = Make("BUTTON", "Hover", page, 96, 8, 80, 26);
    Window_SendMessage(hover, MSG_HIGHLIGHT, 1, 0, 0);
    WINDOW* pressed = Make("BUTTON", "Pressed", page, 184, 8, 80, 26);
    // Only a key-down is sent, never the matching key-up, for the state labelled Pressed.
    Window_SendMessage(pressed, MSG_KEYDOWN, 32, 0, 0);
    WINDOW* disabled = Make("BUTTON", "Disabled", page, 272, 8, 80, 26);
    Window_Enable(disabled, 0);
    WINDOW* picture = Make("BUTTON", "Tick", page, 8, 42, 80, 40);
    Window_SetTextAlign(picture, 0xB0);
    RESOURCE_ENTRY* tick = Resource_GetBitmap(&Resource_Manager, "api/checkbox_tick");
    // The tick is the only image given, and the other three slots stay null. The test's reference
    // is released once the button has it.
    Button_SetImages(picture, tick, nullptr, nullptr, nullptr);
    Resource_Release(&Resource_Manager, tick);
    WINDOW* plain = Make("BUTTON", "No skin, focused", page, 96, 42, 168, 26);
    Button_SetStyle(plain, 0x1);
    Window_SetFocus(plain, 0);
    Expect(page, "button_states");
}

TEST_F(LookGolden, CheckboxesSmallAndLarge)
{
    WINDOW* page = Page(300, 60);
    WINDOW* small = Make("CHECKBOX", "Small, checked", page, 8, 8, 140, 16);
    Checkbox_SetCheck(small, 1);
    Make("CHECKBOX", "Small", page, 8, 32, 140, 16);
    WINDOW* large = Make("CHECKBOX", "Large, checked", page, 152, 6, 140, 20);
    Checkbox_SetCheck(large, 1);
    WINDOW* off = Make("CHECKBOX", "Large, disabled", page, 152, 30, 140, 20);
    Window_Enable(off, 0);
    Expect(page, "checkboxes");
}

TEST_F(LookGolden, ProgressCaptionAboveAndBelow)
{
    WINDOW* page = Page(300, 120);
    WINDOW* below = Make("PROGRESS", "Uploading the layout", page, 8, 8, 284, 36);
    // Style 3 gives the bar a caption line, below the bar by default. The second bar's 0x70
    // alignment moves the caption above, as CaptionLineAboveOrBelow checks.
    Progress_SetStyle(below, 3);
    Progress_SetValue(below, 0.42f);
    WINDOW* above = Make("PROGRESS", "Caption above", page, 8, 52, 284, 36);
    Progress_SetStyle(above, 3);
    Window_SetTextAlign(above, 0x70);
    Progress_SetValue(above, 0.9f);
    // Empty caption with a value of 1.5: the fill is capped at full while the number reads 150%.
    WINDOW* over = Make("PROGRESS", "", page, 8, 96, 284, 18);
    Progress_SetValue(over, 1.5f);
    Expect(page, "progress");
}

// The table ends at the entry with null text. "-" is a separator, and Duplicate carries command 0.
const MENUENTRY kMenu[] = {
    {"Copy", nullptr, FOURCC("copy")},   {"Cut", nullptr, FOURCC("cut ")}, {"-", nullptr, 0},
    {"Delete", nullptr, FOURCC("del ")}, {"Duplicate", nullptr, 0},        {nullptr, nullptr, 0},
};

TEST_F(LookGolden, OpenMenuWithMarkerSeparatorAndHover)
{
    WINDOW* page = Page(200, 140);
    // kMenu is const, so the entries are copied into writable storage where entry 1 (Cut) can take
    // the marker.
    static MENUENTRY entries[6];
    for (int i = 0; i < 6; i++) entries[i] = kMenu[i];
    RESOURCE_ENTRY* marker = Resource_GetBitmap(&Resource_Manager, "api/checkbox_small_tick");
    entries[1].marker = static_cast<BITMAP*>(marker->data);
    CURSOR* mouse = Cursor_GetMouse();
    // The pointer is moved first because Menu_Popup places the menu at the mouse cursor.
    Window_DispatchOSEvent(MSG_MOUSEMOVE, 20, 10);
    Menu_Popup(page, mouse, entries, -1);
    // The popup becomes the page's last child, and the assert checks that it really is a menu.
    WINDOW* menu = page->last;
    ASSERT_TRUE(menu && menu->klass == &Menu_Prototype);
    // Two presses of this key highlight entry 1, Cut: in menu_test one press lands on index 0 and
    // three on index 2.
    Window_SendMessage(menu, MSG_KEYDOWN, 267, 0, 0);
    Window_SendMessage(menu, MSG_KEYDOWN, 267, 0, 0);
    Expect(page, "menu");
    // The menu is destroyed before the marker bitmap its entries point to is released.
    Window_Destroy(menu);
    Resource_Release(&Resource_Manager, marker);
}

TEST_F(LookGolden, AlertWithThreeButtons)
{
    WINDOW* page = Page(300, 200);
    // The hook is a captureless lambda passed as a plain function, so it reaches the page and the
    // fixture through these statics.
    static WINDOW* s_page;
    static LookGolden* s_test;
    s_page = page;
    s_test = this;
    Window_SetIdleHook(
        [](WINDOW* modal, void*) {
            // When the hook runs without a live modal window, it does nothing.
            if (!Window_IsWindow(modal)) return;
            // Snapshots the frame while the alert is up, then sends the key that must end the
            // alert with ALERT_CANCEL.
            s_test->Expect(s_page, "alert");
            Window_SendMessage(modal, MSG_KEYDOWN, 259, 0, 0);
        },
        nullptr);
    // The host layers are saved and then replaced: pumpEvents always returns 1 and renderFrame is
    // cleared. The saved copy is restored after Alert returns.
    SYS_LAYERS saved = *Sys_GetLayers();
    Sys_GetLayers()->pumpEvents = [] { return 1; };
    Sys_GetLayers()->renderFrame = nullptr;
    // Alert blocks in its modal loop until the idle hook's key closes it.
    EXPECT_EQ(Alert("Save", "Save modifications ?", ALERT_YES | ALERT_NO | ALERT_CANCEL, page), ALERT_CANCEL);
    *Sys_GetLayers() = saved;
}

} // namespace
