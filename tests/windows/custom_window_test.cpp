/*
 * Tests CUSTOMWINDOW, a window whose behaviour comes from virtual methods. Panel records each
 * virtual call in g_calls. The tests check the order of the creation, sizing, painting and
 * destruction calls, that OnMessage answers ahead of the base handling, and how creation is
 * refused. A top-level panel gets an OS window. Dialog_Message and Root_Message record in g_seen
 * what reaches a plain dialog or the root. They show that button notifications rise through nested
 * panels to the dialog above them but not to the root.
 */
#include <string>
#include <vector>

#include "host/oswindow.h"
#include "tests/support/panel_fixture.h"
#include "windows/custom_window.h"

namespace {

// Shared by every Panel and cleared in SetUp.
std::vector<std::string> g_calls;

// Records every virtual call; answers what the test asks of OnMessage.
struct Panel : CUSTOMWINDOW {
    // When the message equals answerTo, OnMessage returns answer in place of the base handling; -1
    // matches no message here.
    long answer = 0;
    int answerTo = -1;

    ~Panel() override { g_calls.push_back("~Panel"); }
    void OnCreate() override { g_calls.push_back("OnCreate"); }
    void OnSize(const WINDOWRECT* r) override
    {
        g_calls.push_back("OnSize " + std::to_string(r->width) + "x" + std::to_string(r->height));
    }
    int OnPaint(int w, int h) override
    {
        g_calls.push_back("OnPaint " + std::to_string(w) + "x" + std::to_string(h));
        return 5;
    }
    void OnDestroy() override { g_calls.push_back("OnDestroy"); }
    long OnMessage(int message, long a, long b, long c) override
    {
        const char* name = Window_MessageName(message);
        g_calls.push_back(std::string("OnMessage ") + (name ? name : "?"));
        if (message == answerTo) return answer;
        // The base handling is what calls OnCreate, OnSize and OnDestroy, as the logged orders
        // show.
        return CUSTOMWINDOW::OnMessage(message, a, b, c);
    }
};

class CustomWindowTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(CustomWindowTest, LifecycleRunsTheVirtualOperationsInOrder)
{
    // The panel takes this default font size, 11.
    UseDefaultFont(11);
    WINDOW* parent = Make(nullptr, 0, 0, 400, 300);
    Panel* panel = new Panel();
    std::string seenText;
    // The init callback runs after OnCreate and already sees the text.
    WINDOW* made = CustomWindow_Create(
        panel, "panel", parent, 42,
        [&](CUSTOMWINDOW* w) {
            g_calls.push_back("init");
            seenText = w->text.text;
        },
        Window_MakeLayout(10, 20, 50, 30, 0));
    ASSERT_EQ(made, panel);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMessage MSG_CREATE", "OnCreate", "init"}));
    EXPECT_EQ(seenText, "panel");
    EXPECT_EQ(panel->owner, parent);
    EXPECT_EQ(parent->last, panel);
    // Custom windows start visible and transparent, and have no class.
    EXPECT_EQ(Window_GetFlags(panel) & (WINDOW_VISIBLE | WINDOW_TRANSPARENT), WINDOW_VISIBLE | WINDOW_TRANSPARENT);
    EXPECT_EQ(Window_GetId(panel), 42);
    EXPECT_EQ(FontSizeOf(panel), 11);
    EXPECT_EQ(panel->klass, nullptr);
    WINDOWRECT r;
    Window_GetRect(panel, &r);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.width, 50);
    EXPECT_EQ(panel->clientRect.width, 50);
    EXPECT_EQ(panel->clientLayout.flags, u32(LAYOUT_STRETCH));
    // The client area stretches, with no upper width limit.
    EXPECT_EQ(panel->clientLayout.maxWidth, INT_MAX);

    g_calls.clear();
    // A size change sends MSG_SIZE, and the base handling calls OnSize with the new size.
    Window_SetSize(panel, 60, 40, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMessage MSG_SIZE", "OnSize 60x40"}));
    g_calls.clear();
    // Redraw returns what OnPaint returns, 5.
    EXPECT_EQ(CustomWindow_Redraw(panel, 60, 40), 5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnPaint 60x40"}));

    g_calls.clear();
    // Window_Destroy deletes the panel itself: ~Panel is the last call logged.
    EXPECT_EQ(Window_Destroy(panel), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMessage MSG_DESTROY", "OnDestroy", "~Panel"}));
    EXPECT_FALSE(Window_IsWindow(panel));
}

TEST_F(CustomWindowTest, AnswersOfOnMessageComeFirst)
{
    Panel* panel = new Panel();
    panel->answerTo = MSG_CREATE;
    panel->answer = 3;
    ASSERT_EQ(
        CustomWindow_Create(panel, nullptr, Make(nullptr, 0, 0, 100, 100), 0, {}, Window_MakeLayout(0, 0, 10, 10, 0)),
        panel);
    // A non-zero answer to MSG_CREATE suppresses OnCreate but cannot refuse the window.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMessage MSG_CREATE"}));
    // A null text becomes the empty string.
    EXPECT_STREQ(panel->text.text, "");

    g_calls.clear();
    // With no answer set, the base handling answers 1 to a sent MSG_SIZE without calling OnSize,
    // and 0 to MSG_TIMER.
    EXPECT_EQ(Window_SendMessage(panel, MSG_SIZE, 0, 0, 0), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMessage MSG_SIZE"}));
    g_calls.clear();
    EXPECT_EQ(Window_SendMessage(panel, MSG_TIMER, 0, 0, 0), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMessage MSG_TIMER"}));
}

TEST_F(CustomWindowTest, RefusalsLeaveTheWindowToTheCaller)
{
    // A null panel is refused.
    EXPECT_EQ(CustomWindow_Create(nullptr, "x", nullptr, 0, {}, Window_MakeLayout(0, 0, 1, 1, 0)), nullptr);

    WINDOW* dead = Make(nullptr, 0, 0, 10, 10);
    Window_Destroy(dead);
    Panel* panel = new Panel();
    // A parent that is no longer a window is refused before any virtual call, and the panel stays
    // an unowned window that the caller must delete.
    EXPECT_EQ(CustomWindow_Create(panel, "x", dead, 0, {}, Window_MakeLayout(0, 0, 1, 1, 0)), nullptr);
    EXPECT_TRUE(Window_IsWindow(panel));
    EXPECT_EQ(panel->owner, nullptr);
    EXPECT_TRUE(g_calls.empty());
    delete panel;

    // Init that destroys the window.
    Panel* doomed = new Panel();
    // When init destroys the window, creation returns null and the panel is gone.
    EXPECT_EQ(CustomWindow_Create(
                  doomed, "x", Make(nullptr, 0, 0, 10, 10), 0, [](CUSTOMWINDOW* w) { Window_Destroy(w); },
                  Window_MakeLayout(0, 0, 1, 1, 0)),
              nullptr);
    EXPECT_FALSE(Window_IsWindow(doomed));

    // An init written for plain windows is accepted too.
    WINDOW_INIT plain = [](WINDOW* w) { Window_SetId(w, 9); };
    Panel* other = new Panel();
    ASSERT_EQ(CustomWindow_Create(other, "x", Make(nullptr, 0, 0, 10, 10), 0, plain, Window_MakeLayout(0, 0, 1, 1, 0)),
              other);
    EXPECT_EQ(Window_GetId(other), 9);
}

TEST_F(CustomWindowTest, TopLevelPanelGetsAnOSWindow)
{
    Panel* panel = new Panel();
    ASSERT_EQ(CustomWindow_Create(panel, "top", nullptr, 0, {}, Window_MakeLayout(5, 5, 200, 100, 0)), panel);
    // With no parent, the panel is linked under the root and gets an OS window.
    EXPECT_EQ(panel->owner, root);
    EXPECT_NE(panel->osWindow, nullptr);

    Panel* failing = new Panel();
    // When the headless host fails to make the OS window, creation returns null and the panel is
    // destroyed.
    Mac_Headless.createFails = 1;
    EXPECT_EQ(CustomWindow_Create(failing, "top", nullptr, 0, {}, Window_MakeLayout(5, 5, 200, 100, 0)), nullptr);
    Mac_Headless.createFails = 0;
    EXPECT_FALSE(Window_IsWindow(failing));
}

std::vector<std::string> g_seen;

long Dialog_Message(WINDOW* window, int message, long a, long b, long c)
{
    const char* name = Window_MessageName(message);
    g_seen.push_back(std::string(name ? name : "?") + ":" + window->text.text + ":" + std::to_string(a));
    if (message == MSG_BUTTON_PUSHED) return 7;
    // Answers MSG_GETTEXT with the address of its own text, which the panels must not pick up.
    if (message == MSG_GETTEXT) return long(&window->text);
    return message == MSG_CREATE ? 1 : 0;
}

TEST_F(CustomWindowTest, NotificationsBubbleUpToTheTopLevelWindow)
{
    WINDOW* dialog = Make(nullptr, 0, 0, 300, 200);
    dialog->text.Assign("dialog");
    // Dialog_Message handles the dialog's messages from here on.
    Window_SetMessageProc(dialog, Dialog_Message, 0);
    auto* outer = new CUSTOMWINDOW();
    auto* inner = new CUSTOMWINDOW();
    ASSERT_TRUE(CustomWindow_Create(outer, "outer", dialog, 1, {}, Window_MakeLayout(0, 0, 100, 100, 0)));
    ASSERT_TRUE(CustomWindow_Create(inner, "inner", outer, 2, {}, Window_MakeLayout(0, 0, 50, 50, 0)));
    WINDOW* button = Window_Create("BUTTON", "Go", inner, 77, {}, Window_MakeLayout(0, 0, 20, 10, 0));
    ASSERT_NE(button, nullptr);
    g_seen.clear();

    // Enter pressed and released pushes the button, and the notification, carrying id 77, reaches
    // the dialog past both panels.
    Window_SendMessage(button, MSG_KEYDOWN, 13, 0, 0);
    EXPECT_EQ(Window_SendMessage(button, MSG_KEYUP, 13, 0, 0), 1);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"MSG_BUTTON_PUSHED:dialog:77"}));
    // A notification sent to a panel goes on up and returns the dialog's answer, 7.
    EXPECT_EQ(Window_SendMessage(inner, MSG_BUTTON_PUSHED, 3, 0, 0), 7);

    // The panels' own messages stay with them: the dialog's text is not taken
    // for the panel's, and nothing below notifications reaches the dialog.
    g_seen.clear();
    cstring<64> text;
    Window_GetText(inner, &text);
    EXPECT_STREQ(text.text, "inner");
    Window_SetText(inner, "renamed");
    Window_Show(inner, 0, 0);
    Window_Move(inner, 3, 3, 1);
    EXPECT_EQ(Window_SendMessage(inner, MSG_MOUSE_HIT, 0, 0, 0), 0);
    EXPECT_TRUE(g_seen.empty());
}

long Root_Message(WINDOW* window, int message, long a, long b, long c)
{
    g_seen.push_back("root");
    return 9;
}

TEST_F(CustomWindowTest, BubblingStopsBelowTheRoot)
{
    // The root records every message and answers 9, and its default handler is restored at the end
    // of the test.
    Window_SetMessageProc(root, Root_Message, 0);
    auto* panel = new CUSTOMWINDOW();
    ASSERT_TRUE(CustomWindow_Create(panel, "top", nullptr, 0, {}, Window_MakeLayout(0, 0, 100, 100, 0)));
    WINDOW* button = Window_Create("BUTTON", "Go", panel, 5, {}, Window_MakeLayout(0, 0, 20, 10, 0));
    g_seen.clear();
    // The button's notification stops at the top-level panel, so the root sees nothing and the
    // answer is 0.
    Window_SendMessage(button, MSG_LBUTTONUP, 0, 1, 1);
    EXPECT_EQ(Window_SendMessage(panel, MSG_BUTTON_PUSHED, 5, 0, 0), 0);
    EXPECT_TRUE(g_seen.empty());
    Window_SetMessageProc(root, Window_DefaultMessage, 0);
}

} // namespace
