/*
 * Tests window creation and destruction: finding a class by name, the error reasons left on
 * failure, plain and top-level windows, size clamping, creation that is refused or cut short,
 * destroy order, and the clearing of global references. PROTO registers a throwaway class whose
 * instances log their messages through Recorder and answer MSG_CREATE with g_createAnswer, which
 * the fixture resets to 1 before each test. PROTO's destructor unlinks the prototype, so every
 * instance of it has to be destroyed while the PROTO is still in scope.
 */
#include "foundation/error.h"
#include "winsys_fixture.h"

using namespace live;

using Lines = std::vector<std::string>;

namespace {

// A class whose instances record their messages; what MSG_CREATE answers and
// what init does are set per test.
long g_createAnswer = 1;

WINDOW* Recorded_New()
{
    WINDOW* w = Window_NewPlain();
    if (w) w->Message = nullptr; // the class's procedure applies
    return w;
}

// The message is logged first either way; setting g_createAnswer to 0 makes the class refuse
// creation.
long Recorded_Message(WINDOW* w, int message, long a, long b, long c)
{
    long r = Recorder(w, message, a, b, c);
    return message == MSG_CREATE ? g_createAnswer : r;
}

struct PROTO {
    WINDOW prototype;
    explicit PROTO(const char* name)
    {
        prototype.text.Assign(name);
        prototype.New = Recorded_New;
        prototype.Message = Recorded_Message;
    }
    ~PROTO() { Window_Unlink(&prototype); }
};

} // namespace

class CreateTest : public LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        g_createAnswer = 1;
    }
    WINDOWLAYOUT L(int x, int y, int w, int h) { return Window_MakeLayout(x, y, w, h, 0); }
};

TEST_F(CreateTest, ClassNamesMatchIgnoringCaseAndTheNewestWins)
{
    // Both Fader prototypes match FADER; newer was registered last and is the one chosen.
    PROTO older("Fader"), newer("fader"), longName("");
    Window_RegisterClass(&older.prototype, FOURCC("FAD1"));
    Window_RegisterClass(&newer.prototype, FOURCC("FAD2"));
    Window_RegisterClass(&longName.prototype, FOURCC("LONG"));
    WINDOW* f = Window_Create("FADER", "f", nullptr, 3, WINDOW_INIT(), L(0, 0, 10, 10));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->klass, &newer.prototype);
    EXPECT_EQ(Window_GetId(f), 3);
    // Only the first 15 characters of the asked name take part.
    longName.prototype.text.Assign("ABCDEFGHIJKLMNO");
    // The 18-character name matches the 15-character class name because only its first 15
    // characters are compared.
    WINDOW* cut = Window_Create("abcdefghijklmnoXYZ", "", nullptr, 0, WINDOW_INIT(), L(0, 0, 5, 5));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->klass, &longName.prototype);
    // Instances must not outlive their prototypes.
    Window_Destroy(cut);
    Window_Destroy(f);
}

TEST_F(CreateTest, UnknownClassAndInvalidParentKeepTheirReasons)
{
    // Clears the last error so the check below sees only one set by this call.
    Sys_SetLastError(nullptr);
    EXPECT_EQ(Window_Create("NoSuchClass", "", nullptr, 0, WINDOW_INIT(), L(0, 0, 5, 5)), nullptr);
    ASSERT_NE(Sys_GetLastError(), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Unknown Window Type");
    WINDOW* w = Make(nullptr, "W", 0, 0, 10, 10);
    Window_Destroy(w);
    // A null class name asks for a plain window, so the failure can come only from the dead
    // parent.
    EXPECT_EQ(Window_Create(nullptr, "", w, 0, WINDOW_INIT(), L(0, 0, 5, 5)), nullptr); // a dead parent
    EXPECT_STREQ(Sys_GetLastError(), "Invalid Arguments");
}

TEST_F(CreateTest, PlainWindowsAndTopLevelWindows)
{
    // With no class and no parent, the window is top-level: owned by root, given an OS window with
    // its title and width, and made the main window.
    WINDOW* top = Window_Create(nullptr, "Top", nullptr, 0, WINDOW_INIT(), L(10, 20, 300, 200));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->owner, root);
    EXPECT_EQ(top->klass, nullptr);
    // Apart from the dirty bit, the new window is only visible.
    EXPECT_EQ(top->flags & ~WINDOW_DIRTY, WINDOW_VISIBLE);
    ASSERT_NE(top->osWindow, nullptr);
    EXPECT_STREQ(top->osWindow->title, "Top");
    EXPECT_EQ(top->osWindow->width, 300);
    EXPECT_EQ(Window_GetMainWindow(), top);
    WINDOW* child = Window_Create(nullptr, nullptr, top, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 50, 0, 3));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->osWindow, nullptr);
    EXPECT_EQ(child->rect.width, 250); // stretched in the parent's client area
    EXPECT_EQ(child->clientRect.width, 250);
    EXPECT_EQ(child->clientLayout.flags, u32(LAYOUT_STRETCH));
    // The plain window's procedure answers 1 to MSG_CREATE and 0 to MSG_SETTEXT.
    EXPECT_EQ(Window_SendMessage(child, MSG_CREATE, 0, 0, 0), 1);
    EXPECT_EQ(Window_SendMessage(child, MSG_SETTEXT, 0, 0, 0), 0);

    // The headless backend refuses to make the OS window, so the top-level create fails;
    // afterwards root's last child is still top, showing the failed window was not left linked.
    Mac_Headless.createFails = 1;
    EXPECT_EQ(Window_Create(nullptr, "NoOS", nullptr, 0, WINDOW_INIT(), L(0, 0, 10, 10)), nullptr);
    Mac_Headless.createFails = 0; // the tests after this one in the process create windows again
    EXPECT_EQ(root->last, top);
}

TEST_F(CreateTest, SizeIsClampedToTheLayoutBounds)
{
    WINDOWLAYOUT l = L(0, 0, 500, 5);
    l.maxWidth = 200;
    l.minHeight = 40;
    l.minWidth = 300; // min above max: the computed width is clamped by the layout first
    WINDOW* w = Window_Create(nullptr, "", nullptr, 0, WINDOW_INIT(), l);
    ASSERT_NE(w, nullptr);
    // The requested height 5 is raised to the minimum, 40.
    EXPECT_EQ(w->rect.height, 40);
}

TEST_F(CreateTest, RefusedCreationLeavesNothingBehind)
{
    PROTO p("Refuser");
    Window_RegisterClass(&p.prototype, 0);
    g_createAnswer = 0;
    WINDOW* top = Make(nullptr, "T", 0, 0, 100, 100);
    u32 before = top->count;
    Log().clear();
    // A refused window gets its MSG_DESTROY right after MSG_CREATE and is not left among top's
    // children.
    EXPECT_EQ(Window_Create("refuser", "R", top, 0, WINDOW_INIT(), L(0, 0, 5, 5)), nullptr);
    EXPECT_EQ(top->count, before);
    EXPECT_EQ(Log(), (Lines{"CREATE R", "DESTROY R"}));
}

TEST_F(CreateTest, WindowDestroyedInItsOwnCreationReturnsNull)
{
    PROTO p("SelfKill");
    Window_RegisterClass(&p.prototype, 0);
    WINDOW* top = Make(nullptr, "T", 0, 0, 100, 100);
    WINDOW* made = nullptr;
    // From init.
    EXPECT_EQ(Window_Create(
                  "SelfKill", "k", top, 0,
                  [&](WINDOW* w) {
                      // Kept so the test can confirm afterwards that the window is gone.
                      made = w;
                      Window_Destroy(w);
                  },
                  L(0, 0, 5, 5)),
              nullptr);
    EXPECT_FALSE(Window_IsWindow(made));
    // From MSG_CREATE, answering yes.
    int calls = 0;
    // Saved so the prototype gets its recording procedure back before the test ends.
    auto saved = p.prototype.Message;
    p.prototype.Message = [](WINDOW* w, int m, long a, long b, long c) -> long {
        if (m == MSG_CREATE) {
            Window_Destroy(w);
            return 1;
        }
        return 0;
    };
    EXPECT_EQ(Window_Create(
                  "SelfKill", "k", top, 0, [&](WINDOW*) { ++calls; }, L(0, 0, 5, 5)),
              nullptr);
    // init is not run for a window that died during MSG_CREATE.
    EXPECT_EQ(calls, 0);
    p.prototype.Message = saved;
}

TEST_F(CreateTest, DestroyOrderAndRefusals)
{
    WINDOW* top = Make(nullptr, "T", 0, 0, 300, 300);
    WINDOW* parent = Make(top, "P", 0, 0, 100, 100);
    WINDOW* child = Make(parent, "C", 0, 0, 10, 10);
    long refusedChild = -1, refusedParent = -1;
    Behaviours()[parent].actions[MSG_DESTROY] = [&](WINDOW*, long) { refusedChild = Window_Destroy(child); };
    Behaviours()[child].actions[MSG_DESTROY] = [&](WINDOW*, long) { refusedParent = Window_Destroy(parent); };
    Behaviours()[parent].answers[MSG_DESTROY] = 5;
    Log().clear();
    // Destroy returns the parent's answer to MSG_DESTROY, and the child hears its MSG_DESTROY
    // before the parent does.
    EXPECT_EQ(Window_Destroy(parent), 5);
    EXPECT_EQ(Log(), (Lines{"DESTROY C", "DESTROY P"}));
    // Destroying a window that is already gone, or one that is being destroyed, returns 0.
    EXPECT_EQ(refusedChild, 0);  // already gone
    EXPECT_EQ(refusedParent, 0); // being destroyed
    EXPECT_EQ(Window_Destroy(parent), 0);
    EXPECT_EQ(Window_Destroy(nullptr), 0);
}

// A child destroyed on its own whose MSG_DESTROY handler destroys its parent:
// the parent must not wait for the child forever.
TEST_F(CreateTest, ChildDestroyingItsParentFromMsgDestroy)
{
    WINDOW* top = Make(nullptr, "T", 0, 0, 300, 300);
    WINDOW* parent = Make(top, "P", 0, 0, 100, 100);
    WINDOW* child = Make(parent, "C", 0, 0, 10, 10);
    WINDOW* sibling = Make(parent, "S", 20, 0, 10, 10);
    Behaviours()[child].actions[MSG_DESTROY] = [&](WINDOW*, long) { Window_Destroy(parent); };
    Window_Destroy(child);
    EXPECT_FALSE(Window_IsWindow(child));
    EXPECT_FALSE(Window_IsWindow(parent));
    EXPECT_FALSE(Window_IsWindow(sibling));
    // The parent and both of its children are gone, so top has no children left.
    EXPECT_EQ(top->count, 0u);
    EXPECT_EQ(Window_DestroyChildren(nullptr), 0);
    // Destroying top's children returns 1 even though there are none left; a null window gives 0.
    EXPECT_EQ(Window_DestroyChildren(top), 1);
}

TEST_F(CreateTest, DestroyClearsGlobalReferences)
{
    WINDOW* top = Make(nullptr, "T", 0, 0, 300, 300);
    WINDOW* a = Make(top, "A", 0, 0, 100, 100);
    WINDOW* b = Make(top, "B", 100, 0, 100, 100);
    Window_SetFocus(a, 0);
    Window_SetFocus(b, 0); // a is the previous focus
    Window_SetMarkedWindow(a);
    Window_SetTimer(b, 10, 0);
    ASSERT_EQ(Window_GetPrevFocus(), a);
    Window_Destroy(a);
    // Destroying a window clears the previous focus and the marked window when they point to it.
    EXPECT_EQ(Window_GetPrevFocus(), nullptr);
    EXPECT_EQ(Window_GetMarkedWindow(), nullptr);
    u32 timers = Window_GetTimerCount();
    Window_Destroy(b);
    EXPECT_EQ(Window_GetFocus(), nullptr);
    // Destroying the focused window clears the focus and drops its timer.
    EXPECT_EQ(Window_GetTimerCount(), timers - 1);
    Window_Destroy(top);
    EXPECT_EQ(Window_GetMainWindow(), nullptr);
}
