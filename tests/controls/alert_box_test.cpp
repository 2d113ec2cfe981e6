// Alert: the buttons in their order, the keys of shown buttons, Escape, the
// fixed width and the wrapped message, and a box whose parent dies under it.
#include <functional>

#include "controls/alert.h"
#include "foundation/keys.h"
#include "tests/controls/pointer_fixture.h"
#include "windows/timer.h"

namespace {

using namespace controls_test;

// Set by Run and called by IdleHook in the first round of the modal loop; null leaves that round
// empty.
std::function<void(WINDOW*)> g_action;
// Counts modal-loop rounds; reset before each box so that the action runs once and the 50-round
// guard counts from zero.
int g_rounds;

// Runs the action in the first round of the modal loop; a box still open
// after many rounds is destroyed so a failing test cannot hang.
void IdleHook(WINDOW* modal, void*)
{
    if (g_rounds++ == 0) {
        if (g_action) g_action(modal);
    } else if (g_rounds > 50 && Window_IsWindow(modal)) {
        Window_Destroy(modal);
    }
}

class AlertBoxTest : public PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        g_rounds = 0;
        g_action = nullptr;
        Window_SetIdleHook(IdleHook, nullptr);
    }
    // Returns whatever Alert returns for the buttons mask, with the action run against the box's
    // frame once the box is up.
    int Run(int buttons, std::function<void(WINDOW*)> action, const char* message = "Save modifications ?")
    {
        g_rounds = 0;
        g_action = std::move(action);
        return Alert("Question", message, buttons, parent);
    }
    // Depth-first walk over the frame's children in sibling order, so the titles come out in the
    // order the buttons were added.
    static std::vector<std::string> Buttons(WINDOW* frame)
    {
        std::vector<std::string> titles;
        std::function<void(WINDOW*)> walk = [&](WINDOW* w) {
            for (WINDOW* c = w->first; c; c = c->next) {
                if (c->klass && strcmp(c->klass->text.text, "BUTTON") == 0) titles.push_back(c->text.text);
                walk(c);
            }
        };
        walk(frame);
        return titles;
    }
};

TEST_F(AlertBoxTest, ButtonsAppearInTheTableOrder)
{
    using Titles = std::vector<std::string>;
    struct Case {
        int buttons;
        Titles titles;
    };
    // Masks built from the flags the other tests answer with: 14 is Cancel, Yes and No (2 + 4 +
    // 8), 48 is Retry and Ignore (16 + 32), 63 is all six.
    const Case cases[] = {
        {14, {"Yes", "No", "Cancel"}},
        {1, {"OK"}},
        {63, {"OK", "Yes", "No", "Cancel", "Retry", "Ignore"}},
        {48, {"Retry", "Ignore"}},
    };
    for (const Case& c : cases) {
        Titles seen;
        EXPECT_EQ(Run(c.buttons,
                      [&](WINDOW* frame) {
                          seen = Buttons(frame);
                          EXPECT_EQ(Window_GetWidth(frame), 220);
                          // Key 259 ends each box with 2, which is what the Run call expects.
                          Key(259);
                      }),
                  2);
        EXPECT_EQ(seen, c.titles) << c.buttons;
    }
}

TEST_F(AlertBoxTest, KeysAnswerOnlyForShownButtons)
{
    struct Case {
        int buttons;
        std::vector<long> keys; // pressed in turn; the last one answers or Escape ends it
        bool ctrl;
        int result;
    };
    // A key whose button is not in the mask leaves the box open: 'o' with mask 14 or 'R' with mask
    // 1 falls through to key 259 and gives 2. Case does not matter ('N' gives 8), and holding key
    // 2 stops 'y' from answering.
    const Case cases[] = {
        {14, {'y'}, false, 4},      {14, {'N'}, false, 8},      {14, {'y'}, true, 2}, {14, {'o'}, false, 2},
        {14, {'r', 'i'}, false, 2}, {1, {'o'}, false, 1},       {1, {'R'}, false, 2}, {48, {'i'}, false, 32},
        {48, {'r'}, false, 16},     {12, {'x', 'n'}, false, 8}, {1, {259}, false, 2},
    };
    for (const Case& c : cases) {
        int result = Run(c.buttons, [&](WINDOW* frame) {
            if (c.ctrl) KeyDown(2);
            for (long key : c.keys) {
                KeyDown(key);
                KeyUp(key);
            }
            if (c.ctrl) KeyUp(2);
            // Ends a box that no key answered, so every case returns instead of waiting for the
            // guard.
            if (Window_IsWindow(frame) && (Window_GetFlags(frame) & WINDOW_MODAL)) Key(259);
        });
        EXPECT_EQ(result, c.result) << c.buttons << " key " << c.keys.back();
    }
}

TEST_F(AlertBoxTest, AnAutoRepeatedKeyDoesNotAnswer)
{
    EXPECT_EQ(Run(14,
                  [this](WINDOW* frame) {
                      // The 1 in the fourth argument marks a repeated key down; neither 'y' nor
                      // 259 may end the box, which stays modal.
                      Window_SendMessage(frame, MSG_KEYDOWN, 'y', 1, 0);
                      Window_SendMessage(frame, MSG_KEYDOWN, 259, 1, 0);
                      EXPECT_TRUE(Window_GetFlags(frame) & WINDOW_MODAL);
                      Key('n');
                  }),
              8);
}

TEST_F(AlertBoxTest, AClickOnAButtonAnswersItsFlag)
{
    EXPECT_EQ(Run(1,
                  [](WINDOW* frame) {
                      WINDOW* ok = Window_FindById(frame, 1);
                      ASSERT_NE(ok, nullptr);
                      int x = Window_GetScreenX(ok) + 5, y = Window_GetScreenY(ok) + 5;
                      // The pointer is moved onto the button before the press, as a real click
                      // would do.
                      Window_DispatchOSEvent(MSG_MOUSEMOVE, x, y);
                      Window_DispatchOSEvent(MSG_LBUTTONDOWN, x, y);
                      Window_DispatchOSEvent(MSG_LBUTTONUP, x, y);
                  }),
              1);
}

TEST_F(AlertBoxTest, ALongMessageMakesTheBoxTallerNotWider)
{
    int shortHeight = 0, longHeight = 0;
    Run(1, [&](WINDOW* frame) {
        shortHeight = Window_GetHeight(frame);
        Key('o');
    });
    Run(
        1,
        [&](WINDOW* frame) {
            longHeight = Window_GetHeight(frame);
            EXPECT_EQ(Window_GetWidth(frame), 220);
            Key('o');
        },
        "The project could not be saved because the folder it was opened from is no longer there; choose "
        "another folder with Save As.");
    // The width is fixed at 220, so a longer message can only wrap into more lines; 20 pixels is
    // the least growth the test accepts.
    EXPECT_GT(longHeight, shortHeight + 20);
}

long DiesOnTimer(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_TIMER) Window_Destroy(window);
    // Nonzero on MSG_CREATE so that the window is created; its timer destroys it.
    return message == MSG_CREATE ? 1 : 0;
}

TEST_F(AlertBoxTest, AParentThatDiesEndsTheBoxWithZero)
{
    WINDOW* doomed = Window_Create(nullptr, "doomed", nullptr, 0, {}, Window_MakeLayout(0, 0, 300, 200, 0));
    doomed->Message = DiesOnTimer;
    Window_SetTimer(doomed, 10, 0);
    // Reset by hand because Alert is called directly, not through Run; with no action, only the
    // guard or the parent's death can end the box.
    g_rounds = 0;
    g_action = nullptr;
    EXPECT_EQ(Alert("Error", "The link was lost.", 1, doomed), 0);
    EXPECT_FALSE(Window_IsWindow(doomed));
    EXPECT_LT(g_rounds, 50) << "ended by the timer, not by the guard";
}

} // namespace
