// BUTTON and CHECKBOX: pushing by pointer, touch and keys, pictures with their
// references and tints, the tick box's two sizes.
#include <functional>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "tests/controls/pointer_fixture.h"

namespace {

using namespace controls_test;
using Lines = std::vector<std::string>;

// Drives a BUTTON and a CHECKBOX through the PointerTest fixture's synthetic clicks, touches and
// keys, then checks what each control sends its parent (read back through Heard and TakeHeard) and
// its internal state afterwards. Each test creates its controls under the fixture's parent window.
// The image tests count resource references around Button_SetImages and Window_Destroy. The
// drawing test reads the recording driver's log after a direct Redraw call.
class ButtonTest : public PointerTest {};

// The button sits at (10, 10, 80, 20) of the parent, on screen (110, 110).
TEST_F(ButtonTest, PushesOnlyForACompletedPress)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        int pushes;
    };
    // Each case gets a fresh button, so no press, key or capture state carries over from an
    // earlier case.
    const Case cases[] = {
        {"click inside", [this] { Click(150, 120); }, 1},
        {"press inside, release outside",
         [this] {
             Press(150, 120);
             Move(300, 200);
             Release(300, 200);
         },
         0},
        {"release on the row y = H",
         [this] {
             // The button spans screen rows 110 to 129, so a release at y 130 lies just outside
             // it.
             Press(150, 120);
             Release(150, 130);
         },
         0},
        {"release on the last row",
         [this] {
             // Row 129 is the last row inside, so this release still counts as a completed press.
             Press(150, 120);
             Release(150, 129);
         },
         1},
        {"Escape while holding",
         [this] {
             Press(150, 120);
             KeyDown(259);
             KeyUp(259);
             Release(150, 120);
         },
         0},
        {"Space held over a click",
         [this] {
             KeyDown(32);
             Click(150, 120);
             // While Space is held, a click produces no push; the one push expected for this case
             // comes with the key-up.
             EXPECT_TRUE(Heard().empty());
             KeyUp(32);
         },
         1},
        {"Return",
         [this] {
             KeyDown(13);
             KeyUp(13);
         },
         1},
        {"release without a press", [this] { Release(150, 120); }, 0},
    };
    for (const Case& c : cases) {
        WINDOW* button = Create("BUTTON", "Go", 7, 10, 10, 80, 20);
        ASSERT_NE(button, nullptr);
        Window_SetFocus(button, 0);
        // The log is cleared after creation and focus so that only the case's own actions are
        // counted.
        Heard().clear();
        c.act();
        EXPECT_EQ(Heard().size(), size_t(c.pushes)) << c.what;
        for (const std::string& line : Heard()) EXPECT_EQ(line, "BUTTON_PUSHED 7 0 0") << c.what;
        // Whatever the case did, the button must end with neither press bit set and no pointer
        // capture.
        EXPECT_EQ(static_cast<BUTTON*>(button)->state & (BUTTON_PRESSED | BUTTON_KEY_HELD), 0u) << c.what;
        EXPECT_FALSE(Window_HasCapture(button)) << c.what;
        Window_Destroy(button);
        // Moving the pointer away resets hover before the next case's button appears at the same
        // place.
        Move(0, 0);
    }
}

TEST_F(ButtonTest, TouchPushesOnThePressUnlessTheStyleWaitsForTheRelease)
{
    WINDOW* button = Create("BUTTON", "Go", 3, 10, 10, 80, 20);
    CURSOR* touch = Cursor_Acquire(150, 120, CURSOR_LEFT, 2);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(TakeHeard(), Lines{"BUTTON_PUSHED 3 0 0"});
    Cursor_SetButtons(touch, 0);
    EXPECT_TRUE(TakeHeard().empty()) << "no second push on release";
    Cursor_Release(touch);

    // 0x9 is the state that creation sets, as the style test below shows, so only the touch-up bit
    // is added.
    Button_SetStyle(button, 0x9 | BUTTON_STYLE_TOUCH_UP);
    touch = Cursor_Acquire(150, 120, CURSOR_LEFT, 2);
    EXPECT_TRUE(TakeHeard().empty());
    Cursor_SetButtons(touch, 0);
    EXPECT_EQ(TakeHeard(), Lines{"BUTTON_PUSHED 3 0 0"});
    Cursor_Release(touch);
}

TEST_F(ButtonTest, StyleBitsAndFocusOnPress)
{
    WINDOW* button = Create("BUTTON", "Go", 3, 10, 10, 80, 20);
    BUTTON* b = static_cast<BUTTON*>(button);
    EXPECT_EQ(b->state, 0x9u);
    EXPECT_EQ(Window_GetFlags(button) & WINDOW_TEXTALIGN, 0xF0u);
    // Bits 16 to 23 and the highlight bit are set by hand to see which ones Button_SetStyle leaves
    // alone.
    b->state |= 0x00FF0000 | BUTTON_HIGHLIGHTED;
    Button_SetStyle(button, 0x12345608);
    EXPECT_EQ(b->state, 0x5608u | BUTTON_HIGHLIGHTED) << "bits 16-23 cleared, 24-31 kept";
    Click(150, 120);
    EXPECT_NE(Window_GetFocus(), button);
    Button_SetStyle(button, 0x9 | BUTTON_STYLE_TAKE_FOCUS);
    Click(150, 120);
    EXPECT_EQ(Window_GetFocus(), button);
}

// A picture served from memory that no class holds.
RESOURCE_ENTRY* Picture(const char* name)
{
    // Static storage keeps the pixels and the BITMAP alive after the function returns, while the
    // manager still serves them by name.
    static u32 pixels[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    static BITMAP bitmap = {0x8888, 2, 2, 0, 0, 0, 0, 0, pixels, nullptr, nullptr, nullptr};
    Resource_AddMemoryBitmap(&Resource_Manager, name, &bitmap);
    return Resource_GetBitmap(&Resource_Manager, name);
}

TEST_F(ButtonTest, ImagesTakeTheirReferencesBeforeReleasingTheOldOnes)
{
    WINDOW* button = Create("BUTTON", "", 3, 10, 10, 80, 20);
    BUTTON* b = static_cast<BUTTON*>(button);
    RESOURCE_ENTRY* normal = Picture("test/normal");
    RESOURCE_ENTRY* pressed = Picture("test/pressed");
    Button_SetImages(button, normal, nullptr, nullptr, nullptr);
    // A null slot falls back to the first picture, so all four slots hold it and each slot takes
    // one reference.
    EXPECT_EQ(normal->refCount, 5) << "ours and one per slot";
    for (RESOURCE_ENTRY* slot : b->images) EXPECT_EQ(slot, normal);
    Resource_Release(&Resource_Manager, normal); // the button holds it alone now
    // The count stays at 4 here. If the old references were dropped before the new ones were
    // taken, it would reach zero during the call.
    Button_SetImages(button, normal, nullptr, nullptr, nullptr);
    ASSERT_EQ(normal->refCount, 4);
    Button_SetImages(button, normal, nullptr, pressed, nullptr);
    EXPECT_EQ(b->images[1], normal);
    EXPECT_EQ(b->images[2], pressed);
    EXPECT_EQ(b->images[3], normal);
    // Slots 0, 1 and 3 hold normal, so the count is 3. Pressed has our reference plus slot 2,
    // which makes 2.
    EXPECT_EQ(normal->refCount, 3);
    EXPECT_EQ(pressed->refCount, 2);
    Window_Destroy(button);
    EXPECT_EQ(pressed->refCount, 1) << "released with the button";
    Resource_Release(&Resource_Manager, pressed);
}

TEST_F(ButtonTest, TintsAndBitmapsFallBack)
{
    WINDOW* button = Create("BUTTON", "", 3, 10, 10, 80, 20);
    BUTTON* b = static_cast<BUTTON*>(button);
    EXPECT_EQ(b->tints[0], 0u);
    EXPECT_EQ(b->tints[1], 0x3F608080u);
    EXPECT_EQ(b->tints[2], 0x3F608080u);
    EXPECT_EQ(b->tints[3], 0u);
    Button_SetTextColors(button, 0, 0, 0, 0);
    for (COLOR tint : b->tints) EXPECT_EQ(tint, 0u);
    // A zero tint falls back to slot 0's value here, which is why slot 3 gets 1 rather than 2.
    Button_SetTextColors(button, 1, 2, 0, 0);
    EXPECT_EQ(b->tints[2], 2u);
    EXPECT_EQ(b->tints[3], 1u);
    BITMAP one = {}, two = {};
    Button_SetBitmaps(button, &one, nullptr, &two, nullptr);
    EXPECT_EQ(b->bitmaps[1], &one);
    EXPECT_EQ(b->bitmaps[2], &two);
    // Bitmaps fall back the same way: the null slot 3 takes slot 0's bitmap, not slot 2's.
    EXPECT_EQ(b->bitmaps[3], &one);
}

class CheckboxTest : public PointerTest {};

TEST_F(CheckboxTest, ClickAndSpaceToggleAndNotify)
{
    WINDOW* box = Create("CHECKBOX", "Loop", 5, 10, 10, 120, 20);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Window_IsTransparent(box));
    EXPECT_EQ(Window_GetFlags(box) & WINDOW_TEXTALIGN, 0xD0u);
    Click(120, 120);
    EXPECT_EQ(TakeHeard(), Lines{"ITEM_CHECKED 5 0 1"});
    EXPECT_EQ(Checkbox_GetCheck(box), 1);
    EXPECT_EQ(Window_GetFocus(), nullptr) << "a click leaves no window focused";

    Window_SetFocus(box, 0);
    EXPECT_EQ(Window_GetFocus(), box);
    KeyDown(32);
    // The repeated key-down must not toggle a second time; the single notification shows it
    // toggled once.
    KeyDown(32); // auto-repeat
    KeyUp(32);
    EXPECT_EQ(TakeHeard(), Lines{"ITEM_CHECKED 5 0 0"});

    // The dirty flag is cleared first so the next assertion shows whether Checkbox_SetCheck asked
    // for a repaint.
    box->flags &= ~WINDOW_DIRTY;
    Checkbox_SetCheck(box, 0);
    EXPECT_FALSE(Window_GetFlags(box) & WINDOW_DIRTY) << "no change, no repaint";
    // A nonzero value is stored as 1, and setting the check from code sends no notification.
    Checkbox_SetCheck(box, 5);
    EXPECT_TRUE(Window_GetFlags(box) & WINDOW_DIRTY);
    EXPECT_EQ(Checkbox_GetCheck(box), 1);
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(CheckboxTest, EscapeInAFocusedBoxReachesTheDialog)
{
    WINDOW* box = Create("CHECKBOX", "Loop", 5, 10, 10, 120, 20);
    std::vector<long> keys;
    // The message lambda captures nothing, so that it can convert to a plain function pointer; the
    // static pointer is how it reaches the local vector.
    static std::vector<long>* s_keys;
    s_keys = &keys;
    parent->Message = [](WINDOW* w, int message, long a, long b, long c) -> long {
        if (message == MSG_KEYDOWN) s_keys->push_back(a);
        // The call is forwarded to Listener so that the parent's other messages still reach the
        // fixture.
        return Listener(w, message, a, b, c);
    };
    Window_SetFocus(box, 0);
    Key(259);
    EXPECT_EQ(keys, (std::vector<long>{259}));
    EXPECT_EQ(Window_GetFocus(), nullptr);
}

TEST_F(CheckboxTest, BoxSizeFollowsTheHeight)
{
    struct Case {
        int height;
        int boxSize, boxY;
    };
    // Each expected offset equals (height − size + 1) / 2 in integer division, for example (17 −
    // 14 + 1) / 2 = 2. The box size changes from 10 to 14 between heights 16 and 17.
    const Case cases[] = {{16, 10, 3}, {17, 14, 2}, {11, 10, 1}};
    for (const Case& c : cases) {
        WINDOW* box = Create("CHECKBOX", "", 5, 0, 0, 100, c.height);
        Checkbox_SetCheck(box, 1);
        RecordingDriver_Clear();
        // Calling Redraw directly with the window's size means the cleared log holds only this one
        // paint, in order.
        box->Redraw(box, 100, c.height);
        const Lines& log = RecordingDriver_Log();
        ASSERT_GE(log.size(), 3u) << c.height;
        EXPECT_EQ(log[0], "FillRect(0,0,100," + std::to_string(c.height) + ",0x515151)");
        std::string tiled = "DrawBitmapTiled(1," + std::to_string(c.boxY) + ",";
        EXPECT_EQ(log[1].rfind(tiled, 0), 0u) << log[1];
        EXPECT_NE(log[1].find("," + std::to_string(c.boxSize) + "," + std::to_string(c.boxSize) + ",0x808080,3)"),
                  std::string::npos)
            << log[1];
        EXPECT_EQ(log[2].rfind("DrawBitmap(1," + std::to_string(c.boxY) + ",", 0), 0u) << log[2];
        Window_Destroy(box);
    }
}

} // namespace
