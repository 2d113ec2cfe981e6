/*
 * Drives the running window system through the LiveTest fixture and checks the results. Events go
 * in through Window_DispatchOSEvent, or are posted to the host pump and delivered by
 * Mac_PumpEvents. The recording procedure logs what each window hears, and Only picks out the
 * lines of interest so their order can be compared. The tests cover start and shutdown, how keys
 * are routed and bubble up, modal dialogs, the main window, size and focus events, display changes
 * and ancestry.
 */
#include "host/display.h"
#include "winsys_fixture.h"

using namespace live;

using Lines = std::vector<std::string>;

using WinSysTest = LiveTest;

// This test has no fixture, so the globals are reset by hand; events before Window_Init and after
// Window_Shutdown must leave no root, key state or mouse behind.
TEST(WinSysStopped, EventsBeforeStartAndAfterShutdownDoNothing)
{
    Window_Globals = WINDOWGLOBALS();
    Window_DispatchOSEvent(MSG_MOUSEMOVE, 10, 10);
    Window_DispatchOSEvent(MSG_KEYDOWN, 65, 0);
    Window_DispatchOSEvent(MSG_CLOSE, 0, 0);
    EXPECT_EQ(Window_Globals.root, nullptr);
    EXPECT_FALSE(Sys_IsKeyDown(65));
    ASSERT_EQ(Window_Init(), 1);
    Window_Shutdown();
    Window_DispatchOSEvent(MSG_MOUSEMOVE, 10, 10);
    EXPECT_EQ(Window_Globals.root, nullptr);
    EXPECT_EQ(Window_Globals.mouse, nullptr);
}

TEST_F(WinSysTest, StartSetsUpRootMouseAndClasses)
{
    ASSERT_NE(root, nullptr);
    // The root takes the size of the headless screen set in SetUp, 1920 by 1080.
    EXPECT_EQ(root->rect.width, 1920);
    EXPECT_EQ(root->clientRect.height, 1080);
    CURSOR* mouse = Cursor_GetMouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(Cursor_GetWindow(mouse), nullptr); // routed before the root had its size
    // The hint class heads the class list, followed by the background class.
    EXPECT_EQ(Window_ClassList.first, &Hint_Prototype);
    EXPECT_EQ(Hint_Prototype.next, &Bkg_Prototype);
    EXPECT_EQ(Hint_Prototype.flags, 0u);
}

TEST_F(WinSysTest, RestartingKeepsOnePoolAndTwoClasses)
{
    u32 classes = Window_ClassList.count;
    Window_Shutdown();
    ASSERT_EQ(Window_Init(), 1);
    root = Window_Globals.root;
    // A second Window_Init must not register the classes again.
    EXPECT_EQ(Window_ClassList.count, classes);
    int n = 0;
    while (Cursor_Acquire(0, 0, 0, 0)) n++;
    // The mouse keeps one cursor from the pool, so only CURSOR_POOL_SIZE - 1 can still be taken.
    EXPECT_EQ(n, CURSOR_POOL_SIZE - 1);
}

TEST_F(WinSysTest, KeysGoToTheFocusAndBubble)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    WINDOW* panel = Make(main, "P", 0, 0, 100, 100);
    WINDOW* field = Make(panel, "F", 0, 0, 50, 20);
    Window_SetFocus(field, 0);
    // Because the panel answers 1 to key-downs, they stop at P. Nobody answers CHAR or KEYUP, so
    // those bubble up to M.
    Behaviours()[panel].answers[MSG_KEYDOWN] = 1;
    Log().clear();
    Event(MSG_KEYDOWN, 65);
    Event(MSG_KEYDOWN, 65); // held: the repeat flag
    Event(MSG_CHAR, 97);
    Event(MSG_KEYUP, 65);
    EXPECT_EQ(Only({"KEY", "CHAR"}),
              (Lines{"KEYDOWN F 65,0", "KEYDOWN P 65,0", "KEYDOWN F 65,1", "KEYDOWN P 65,1", "CHAR F 97,0",
                     "CHAR P 97,0", "CHAR M 97,0", "KEYUP F 65,1", "KEYUP P 65,1", "KEYUP M 65,1"}));
    // The key-up clears the key state that the first key-down set.
    EXPECT_FALSE(Sys_IsKeyDown(65));
    Window_SetFocus(nullptr, 0);
    Log().clear();
    Event(MSG_KEYDOWN, 66); // no focus: the main window
    EXPECT_EQ(Only({"KEY"}), Lines{"KEYDOWN M 66,0"});
    // With the main window disabled, the key goes nowhere at all.
    Window_Enable(main, 0);
    Log().clear();
    Event(MSG_KEYDOWN, 67);
    EXPECT_TRUE(Only({"KEY"}).empty());
}

TEST_F(WinSysTest, ModalDialogTakesKeysAndStopsTheBubbling)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    WINDOW* dialog = Make(nullptr, "D", 400, 0, 100, 100);
    WINDOW* field = Make(dialog, "F", 0, 0, 50, 20);
    Window_SetFocus(main, 0);
    Window_BeginModal(dialog);
    Log().clear();
    // The modal dialog takes the key even though main has the focus, and bubbling ends at D, which
    // has no parent, so M never hears it.
    Event(MSG_KEYDOWN, 13);
    EXPECT_EQ(Only({"KEY"}), Lines{"KEYDOWN D 13,0"});
    Window_SetFocus(field, 0);
    Log().clear();
    Event(MSG_KEYDOWN, 14);
    EXPECT_EQ(Only({"KEY"}), (Lines{"KEYDOWN F 14,0", "KEYDOWN D 14,0"}));
}

TEST_F(WinSysTest, KeyHandlerDestroyingItsWindowEndsDelivery)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    WINDOW* field = Make(main, "F", 0, 0, 50, 20);
    Window_SetFocus(field, 0);
    // The handler destroys the focused window while its key-down is being delivered. Delivery must
    // then stop before M, and the focus and key window must both be cleared.
    Behaviours()[field].actions[MSG_KEYDOWN] = [](WINDOW* w, long) {
        EXPECT_EQ(Window_GetKeyWindow(), w);
        Window_Destroy(w);
    };
    Log().clear();
    Event(MSG_KEYDOWN, 65);
    EXPECT_EQ(Only({"KEY"}), Lines{"KEYDOWN F 65,0"});
    EXPECT_EQ(Window_GetFocus(), nullptr);
    EXPECT_EQ(Window_GetKeyWindow(), nullptr);
}

// Close, command and document events go to the main window: the first
// top-level window, whatever has been raised since.
TEST_F(WinSysTest, MainWindowReceivesCloseCommandAndDocuments)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    WINDOW* other = Make(nullptr, "O", 400, 0, 100, 100);
    Window_BringToFront(other);
    Window_BringToFront(main);
    Window_BringToFront(other);
    // Raising windows does not change the root's order here, and main stays first.
    ASSERT_EQ(root->first, main);
    Window_Show(main, 0, 0);
    Window_Show(main, 1, 0);
    // Even after other becomes the root's first child, main is still the main window for the
    // events below.
    Window_InsertBefore(other, main); // now the root's first child
    ASSERT_EQ(root->first, other);
    Log().clear();
    Event(MSG_CLOSE);
    Event(MSG_COMMAND, 1001);
    // The document is only queued here; it reaches main when Mac_PumpEvents runs, after the action
    // below has been registered.
    HostPump_PostDocument(MSG_DOCUMENT_DROP, "/tmp/a b.tvk");
    static std::string path;
    // A lambda without captures cannot reach a local, so the path is copied into a static while
    // the call is running.
    Behaviours()[main].actions[MSG_DOCUMENT_DROP] = [](WINDOW*, long a) { path = reinterpret_cast<const char*>(a); };
    Mac_PumpEvents();
    EXPECT_EQ(Only({"CLOSE", "COMMAND", "DOCUMENT"}), (Lines{"CLOSE M", "COMMAND M 1001", "DOCUMENT_DROP M"}));
    EXPECT_EQ(path, "/tmp/a b.tvk");
    Window_Destroy(main);
    Event(MSG_CLOSE); // dropped: no main window until the next top-level one
    WINDOW* next = Make(nullptr, "N", 0, 0, 10, 10);
    // The next top-level window made becomes the main window.
    EXPECT_EQ(Window_GetMainWindow(), next);
}

TEST_F(WinSysTest, SizeEvents)
{
    WINDOW* main = Make(nullptr, "M", 10, 10, 300, 300);
    // A size with zero width, and a size for a null OS window, must both leave main unchanged.
    HostPump_PostSize(main->osWindow, {20, 30, 0, 200}); // width 0: nothing
    HostPump_PostSize(nullptr, {20, 30, 400, 200});
    Mac_PumpEvents();
    EXPECT_EQ(main->rect.x, 10);
    EXPECT_EQ(main->rect.width, 300);
    Log().clear();
    HostPump_PostSize(main->osWindow, {20, 30, 400, 200});
    Mac_PumpEvents();
    EXPECT_EQ(main->rect.x, 20);
    EXPECT_EQ(main->rect.y, 30);
    EXPECT_EQ(main->rect.width, 400);
    EXPECT_EQ(main->rect.height, 200);
    // One size notice moves the window and resizes it, so MOVE is followed by SIZE.
    EXPECT_EQ(Only({"MOVE", "SIZE"}), (Lines{"MOVE M", "SIZE M"}));
}

TEST_F(WinSysTest, FocusLeavesAndComesBackWithTheApplication)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    WINDOW* field = Make(main, "F", 0, 0, 50, 20);
    Window_SetFocus(field, 0);
    Cursor_Capture(Cursor_GetMouse(), field);
    Log().clear();
    // When the program loses the focus, the focus is cleared and the mouse capture is released.
    // When it comes back, the same field gets the focus again, and it hears both changes.
    Event(MSG_SETFOCUS, 0);
    EXPECT_EQ(Window_GetFocus(), nullptr);
    EXPECT_EQ(Cursor_IsCaptured(Cursor_GetMouse()), 0);
    Event(MSG_SETFOCUS, 1);
    EXPECT_EQ(Window_GetFocus(), field);
    EXPECT_EQ(Only({"SETFOCUS"}), (Lines{"SETFOCUS F 0", "SETFOCUS F 1"}));
}

TEST_F(WinSysTest, FocusComesBackOnlyWithItsOwnOSWindow)
{
    // The field of one window had the focus when the program lost it; the
    // user then clicks into another of its windows, which sets the focus
    // there before the window system says that window has the keyboard.
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    WINDOW* field = Make(main, "F", 0, 0, 50, 20);
    WINDOW* question = Make(nullptr, "Q", 400, 0, 100, 100);
    ASSERT_NE(main->osWindow, question->osWindow);
    Window_SetFocus(field, 0);
    Event(MSG_SETFOCUS, 0, reinterpret_cast<long>(main->osWindow));
    Window_SetFocus(question, 0);
    // The question window got the focus before its OS window regained the keyboard, so the field
    // stored for main's OS window is not restored here.
    Event(MSG_SETFOCUS, 1, reinterpret_cast<long>(question->osWindow));
    EXPECT_EQ(Window_GetFocus(), question);
    // Lost again, and back through the field's own window: the field again.
    Event(MSG_SETFOCUS, 0, reinterpret_cast<long>(question->osWindow));
    Window_SetFocus(field, 0);
    Event(MSG_SETFOCUS, 0, reinterpret_cast<long>(main->osWindow));
    Event(MSG_SETFOCUS, 1, reinterpret_cast<long>(main->osWindow));
    EXPECT_EQ(Window_GetFocus(), field);
}

namespace {
// A second display to the left of the main one.
int TwoDisplays() { return 2; }
// Index 0 is the main display, 1920 by 1080 at x 0. Index 1 is 1280 by 1024 at x -1280, so
// together they span 3200 pixels starting at -1280.
bool GetDisplay(int index, HOSTDISPLAY* out)
{
    if (index < 0 || index > 1) return false;
    *out = HOSTDISPLAY{};
    out->id = u32(index + 1);
    out->x = index ? -1280 : 0;
    out->width = index ? 1280 : 1920;
    out->height = index ? 1024 : 1080;
    out->scale = 1.0f;
    out->main = index == 0;
    return true;
}
const HOSTDISPLAY_BACKEND g_twoDisplays = {TwoDisplays, GetDisplay};
} // namespace

TEST_F(WinSysTest, HostWindowMessages)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 300);
    Window_RenderFrame(0);
    HostDisplay_SetBackend(&g_twoDisplays);
    // Code 0 reads the displays again: the root moves to x -1280 and widens to 1280 + 1920 = 3200,
    // and main is marked for painting.
    Event(MSG_OSWINDOW_MESSAGE, 0); // the screens changed
    // The backend is removed straight after the event; the root keeps what it read.
    HostDisplay_SetBackend(nullptr);
    EXPECT_EQ(root->rect.x, -1280);
    EXPECT_EQ(root->screenX, -1280);
    EXPECT_EQ(root->clientRect.width, 3200);
    EXPECT_TRUE(main->flags & WINDOW_DIRTY);
    main->flags &= ~WINDOW_DIRTY;
    // Code 2 without an OS window marks main for painting again.
    Event(MSG_OSWINDOW_MESSAGE, 2); // refresh
    EXPECT_TRUE(main->flags & WINDOW_DIRTY);
    // An exposure names its OS window: that top-level window is painted again,
    // and one closed since the notice matches nothing.
    WINDOW* dialog = Make(nullptr, "D", 400, 0, 100, 100);
    ASSERT_NE(dialog->osWindow, nullptr);
    Window_RenderFrame(0);
    main->flags &= ~WINDOW_DIRTY;
    dialog->flags &= ~WINDOW_DIRTY;
    Event(MSG_OSWINDOW_MESSAGE, 2, reinterpret_cast<long>(dialog->osWindow));
    EXPECT_TRUE(dialog->flags & WINDOW_DIRTY);
    EXPECT_FALSE(main->flags & WINDOW_DIRTY);
    dialog->flags &= ~WINDOW_DIRTY;
    // This value lies 64 bytes past the dialog's OS window, so it matches no window.
    long closed = reinterpret_cast<long>(dialog->osWindow) + 64;
    Event(MSG_OSWINDOW_MESSAGE, 2, closed);
    EXPECT_FALSE(dialog->flags & WINDOW_DIRTY);
    EXPECT_FALSE(main->flags & WINDOW_DIRTY);
    // A posted content rectangle resizes main to 320 wide and sets its layout x and screen x to 5,
    // with layout flags 0.
    HostPump_PostContentRect({5, 6, 320, 240});
    Mac_PumpEvents();
    EXPECT_EQ(main->rect.width, 320);
    EXPECT_EQ(main->layout.x, 5);
    EXPECT_EQ(main->layout.flags, 0u);
    EXPECT_EQ(main->screenX, 5);
    // A code 1 with no rectangle, and the unknown code 9, are only sent; nothing is expected of
    // them.
    Event(MSG_OSWINDOW_MESSAGE, 1, 0); // no rectangle
    Event(MSG_OSWINDOW_MESSAGE, 9);
}

TEST_F(WinSysTest, AncestorTest)
{
    WINDOW* a = Make(nullptr, "A", 0, 0, 100, 100);
    WINDOW* b = Make(a, "B", 0, 0, 10, 10);
    WINDOW* c = Make(a, "C", 20, 0, 10, 10);
    // A window counts as its own ancestor, siblings are not ancestors of each other, and a null
    // window gives 0.
    EXPECT_EQ(Window_IsAncestorOf(a, a), 1);
    EXPECT_EQ(Window_IsAncestorOf(a, b), 1);
    EXPECT_EQ(Window_IsAncestorOf(b, a), 0);
    EXPECT_EQ(Window_IsAncestorOf(b, c), 0);
    EXPECT_EQ(Window_IsAncestorOf(a, nullptr), 0);
}
