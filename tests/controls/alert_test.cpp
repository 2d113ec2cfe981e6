#include <functional>

#include "tests/support/panel_fixture.h"
#include "controls/alert.h"
#include "windows/stack.h"

namespace {

std::function<void(WINDOW*)> g_action;
int g_rounds;

// Runs the test's action in the first round of the modal loop; a dialog still
// open after many rounds is closed so a failing test cannot hang.
void IdleHook(WINDOW* modal, void*)
{
    if (g_rounds++ == 0) {
        if (g_action) g_action(modal);
    } else if (g_rounds > 50) {
        Window_Destroy(modal);
    }
}

class AlertTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        UseDefaultFont(11);
        g_rounds = 0;
        g_action = nullptr;
        Window_SetIdleHook(IdleHook, nullptr);
    }

    int Present(AlertBuilder& alert, std::function<void(WINDOW*)> action)
    {
        g_action = std::move(action);
        int result = alert.present();
        EXPECT_EQ(root->first, nullptr) << "the dialog is gone when present returns";
        return result;
    }

    static void Push(WINDOW* frame, u32 id)
    {
        WINDOW* button = Window_FindById(frame, id);
        ASSERT_NE(button, nullptr);
        ASSERT_STREQ(button->klass->text.text, "BUTTON");
        Window_SendMessage(button, MSG_LBUTTONUP, 0, 2, 2);
    }

    // The bundle's regular face (DejaVu Sans): 2384 / 2048 of the size per line.
    static const int L = 14;         // 12 pt: 13.97 rounded up
    static const int kTitle = L + 8; // the frame's own 12 pt font plus 8
};

TEST_F(AlertTest, MessageAndOkGeometry)
{
    AlertBuilder alert;
    alert.title.Assign("Notice");
    alert.message("Factory resolutions cannot be deleted. Make a copy first.").ok();
    int height = 0;
    int result = Present(alert, [&](WINDOW* frame) {
        EXPECT_STREQ(frame->text.text, "Notice");
        dstring style(64); // the frame's style word, as written to XML
        Window_SendMessage(frame, MSG_XML_WRITE, long(&style), 0, 0);
        EXPECT_STREQ(style.text, " style=\"205\"");
        // The message wraps at 284 points into two lines: ceil(2 x 13.97) + 1 high.
        const int messageExtent = 29 + 12, rowExtent = L + 12;
        height = messageExtent + rowExtent + 5 + kTitle + 16;
        EXPECT_EQ(Window_GetWidth(frame), 300);
        EXPECT_EQ(Window_GetHeight(frame), height);
        EXPECT_EQ(Window_GetX(frame), (1000 - 300) / 2);
        EXPECT_EQ(Window_GetY(frame), (800 - height) / 2);

        WINDOW* content = frame->first;
        ASSERT_TRUE(Window_IsClass(content, STACK_TAG));
        EXPECT_EQ(Window_GetX(content), 8);
        EXPECT_EQ(Window_GetY(content), 8);
        WINDOW* text = content->first;
        EXPECT_STREQ(text->klass->text.text, "STATIC");
        EXPECT_EQ(Window_GetFlags(text) & WINDOW_TEXTALIGN, 0xF0u);
        EXPECT_EQ(Window_GetHeight(text), messageExtent);
        WINDOW* row = text->next;
        EXPECT_EQ(Window_GetY(row), messageExtent + 5);
        EXPECT_EQ(Window_GetHeight(row), rowExtent);
        EXPECT_STREQ(row->first->text.text, "OK");

        // The user may widen the dialog up to 500 pixels, never change its height.
        Window_SetSize(frame, 800, 10, 1);
        EXPECT_EQ(Window_GetWidth(frame), 500);
        EXPECT_EQ(Window_GetHeight(frame), height);
        Window_SetSize(frame, 100, 500, 1);
        EXPECT_EQ(Window_GetWidth(frame), 300);
        EXPECT_EQ(Window_GetHeight(frame), height);
        Push(frame, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_rounds, 1);
}

TEST_F(AlertTest, ResultIsThePushedButtonsCode)
{
    struct Case {
        std::function<void(AlertBuilder&)> fill;
        u32 push;
        int result;
    };
    const std::vector<Case> cases = {
        {[](AlertBuilder& a) { a.ok().cancel(); }, 1, 1},
        {[](AlertBuilder& a) { a.ok().cancel(); }, 2, 2},
        {[](AlertBuilder& a) { a.button(7, "Keep").button(8, nullptr); }, 8, 8},
        {[](AlertBuilder& a) {}, 1, 1}, // no button configured: one "OK" of id 1
    };
    for (const Case& c : cases) {
        AlertBuilder alert;
        c.fill(alert);
        EXPECT_EQ(Present(alert,
                          [&](WINDOW* frame) {
                              // No message: the button row alone.
                              EXPECT_EQ(Window_GetHeight(frame), L + 12 + kTitle + 16);
                              Push(frame, c.push);
                          }),
                  c.result);
        g_rounds = 0;
        // Every builder leaves its size-12 font as the default (the frame of
        // the next dialog would take it), so go back to 11.
        UseDefaultFont(11);
    }
    AlertBuilder named;
    named.button(3, nullptr);
    Present(named, [](WINDOW* frame) {
        EXPECT_STREQ(Window_FindById(frame, 3)->text.text, "Button");
        Push(frame, 3);
    });
}

int g_code;

long Rename_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_BUTTON_PUSHED) {
        g_code = int(a);
        Window_EndModal(window, int(a) * 10);
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

TEST_F(AlertTest, TextFieldsAndACustomProcedure)
{
    AlertBuilder alert;
    WINDOW* created = nullptr;
    alert.messageProc(Rename_Message).textField(0, [&](WINDOW* w) { created = w; }).textField(5).ok().cancel();
    g_code = 0;
    int result = Present(alert, [&](WINDOW* frame) {
        // The first field has the focus even with id 0, which the stacks share.
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(Window_GetFocus(), created);
        EXPECT_EQ(Window_GetHeight(created), L + 8);
        EXPECT_EQ(Window_GetHeight(frame), 2 * (L + 8) + (L + 12) + 2 * 5 + kTitle + 16);
        Push(frame, 2);
    });
    EXPECT_EQ(g_code, 2);
    EXPECT_EQ(result, 20);
}

TEST_F(AlertTest, ClosedOrUncreatableDialogGivesZero)
{
    AlertBuilder closed;
    closed.message("bye");
    EXPECT_EQ(Present(closed, [](WINDOW* frame) { Window_Destroy(frame); }), 0);

    WINDOW* dead = Make(nullptr, 0, 0, 10, 10);
    Window_Destroy(dead);
    AlertBuilder orphan;
    orphan.parent = dead;
    g_rounds = 0;
    EXPECT_EQ(Present(orphan, [](WINDOW*) { ADD_FAILURE() << "no dialog expected"; }), 0);
    EXPECT_EQ(g_rounds, 0);
}

} // namespace
