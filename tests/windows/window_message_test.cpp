// Message delivery, classes and the refusal of pointers that are not live windows.
#include <cstring>

#include "foundation/mem.h"
#include "tests/support/window_test_util.h"

namespace {
// Returning 40 + msg shows in each result which procedure answered.
long ProtoMessage(WINDOW* w, int msg, long a, long b, long c)
{
    MessageLog().push_back("proto:" + std::to_string(msg) + ":" + std::to_string(a));
    return 40 + msg;
}

// Returning 10 + msg tells this procedure's answers apart from the prototype's 40 + msg.
long OwnMessage(WINDOW* w, int msg, long a, long b, long c)
{
    MessageLog().push_back("own:" + std::to_string(msg) + ":" + std::to_string(a));
    return 10 + msg;
}

// Packs both arguments into one number, so a call with 3 and 4 returns 3004 and shows both were
// passed through.
int ProtoRedraw(WINDOW* w, int width, int height) { return width * 1000 + height; }

// Registers two class prototypes: fader has a message and a paint procedure, while knob has
// neither. Registration stores the tag in the prototype's flags.
struct Prototypes {
    WINDOW fader, knob;
    Prototypes()
    {
        fader.text.Assign("Fader");
        fader.Message = ProtoMessage;
        fader.Redraw = ProtoRedraw;
        knob.text.Assign("Knob");
        knob.Message = nullptr;
        knob.Redraw = nullptr;
        Window_RegisterClass(&fader, FOURCC("FADR"));
        Window_RegisterClass(&knob, FOURCC("KNOB"));
    }
    ~Prototypes()
    {
        // Instances go before their prototypes.
        Window_DestroyChildren(Window_Globals.root);
        // The prototypes are members of this object, not heap windows, so they are only unlinked
        // from the class list.
        Window_Unlink(&fader);
        Window_Unlink(&knob);
    }
};
} // namespace

TEST_F(WindowTest, MessagesGoToTheOwnProcedureElseThePrototypes)
{
    Prototypes p;
    EXPECT_EQ(Window_ClassList.first, &p.knob); // the latest registration comes first
    EXPECT_EQ(p.fader.flags, FOURCC("FADR"));

    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    w->klass = &p.fader;
    // The window still has the default procedure from Make, so its own procedure answers and the
    // prototype is not asked.
    EXPECT_EQ(Window_SendMessage(w, MSG_CREATE, 5, 0, 0), 1); // the plain default procedure
    w->Message = nullptr;
    // With no procedure of its own, the message falls through to the class prototype.
    EXPECT_EQ(Window_SendMessage(w, MSG_COMMAND, 7, 0, 0), 40 + MSG_COMMAND);
    // Installing a procedure with a final 1 makes the new procedure receive a message at once;
    // this is the "own:16:0" entry in the log.
    Window_SetMessageProc(w, OwnMessage, 1);
    EXPECT_EQ(Window_SendMessage(w, MSG_CLOSE, 1, 0, 0), 10 + MSG_CLOSE);
    // The class call skips the window's own procedure and goes straight to the prototype's.
    EXPECT_EQ(Window_CallClassMessage(w, MSG_CLOSE, 2, 0, 0), 40 + MSG_CLOSE);
    EXPECT_EQ(Window_CallClassRedraw(w, 3, 4), 3004);
    EXPECT_EQ(Window_GetMessageProc(w), &OwnMessage);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"proto:14:7", "own:16:0", "own:13:1", "proto:13:2"}));

    // Neither an own procedure nor a prototype's: nothing is called.
    w->Message = nullptr;
    w->klass = &p.knob;
    // When neither the window nor its prototype has a procedure, and when there is no prototype at
    // all, the result is 0.
    EXPECT_EQ(Window_SendMessage(w, MSG_CLOSE, 0, 0, 0), 0);
    EXPECT_EQ(Window_CallClassMessage(w, MSG_CLOSE, 0, 0, 0), 0);
    w->klass = nullptr;
    EXPECT_EQ(Window_SendMessage(w, MSG_CLOSE, 0, 0, 0), 0);
}

TEST_F(WindowTest, DefaultProceduresAnswerCreateAndFillWithColourZero)
{
    WINDOW* w = Make(nullptr, 5, 5, 30, 20);
    EXPECT_EQ(Window_SendMessage(w, MSG_CREATE, 0, 0, 0), 1);
    EXPECT_EQ(Window_SendMessage(w, MSG_SHOW, 0, 0, 0), 0);
    RecordingDriver_Clear();
    EXPECT_EQ(w->Redraw(w, 30, 20), 0);
    // The default paint procedure fills the whole given size with colour 0.
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{"FillRect(0,0,30,20,0x000000)"}));
    EXPECT_EQ(Window_Nop(), 1);
}

TEST_F(WindowTest, ClassTestsAndCastsRefuseOtherClasses)
{
    Prototypes p;
    WINDOW* fader = Make(nullptr, 0, 0, 1, 1);
    fader->klass = &p.fader;
    WINDOW* plain = Make(nullptr, 0, 0, 1, 1);
    const struct {
        WINDOW* w;
        u32 tag;
        int is;
    } cases[] = {
        {fader, 0, 1}, {fader, FOURCC("FADR"), 1}, {fader, FOURCC("KNOB"), 0},
        {plain, 0, 1}, {plain, FOURCC("FADR"), 0}, {nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Window_IsClass(c.w, c.tag), c.is);
        EXPECT_EQ(Window_CastClass(c.w, c.tag), c.is ? c.w : nullptr);
    }
}

TEST_F(WindowTest, SetProcsMarksDirtyAndReinitialises)
{
    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    w->text.Assign("w");
    w->flags &= ~WINDOW_DIRTY;
    // Passing the same paint procedure does not mark the window dirty.
    Window_SetProcs(w, LoggingMessage, w->Redraw, 0);
    EXPECT_FALSE(w->flags & WINDOW_DIRTY); // same paint procedure: nothing to repaint
    Window_SetRedrawProc(w, ProtoRedraw);
    EXPECT_TRUE(w->flags & WINDOW_DIRTY);
    // A final 1 sends MSG_INIT with a zero argument to the new procedure.
    Window_SetProcs(w, LoggingMessage, ProtoRedraw, 1);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_INIT:w:0"}));
    EXPECT_EQ(Window_GetRedrawProc(w), &ProtoRedraw);
}

TEST_F(WindowTest, StaleAndForeignPointersAreRefused)
{
    WINDOW* w = Make(nullptr, 1, 2, 30, 40, 9);
    Window_Destroy(w);
    void* cursorBlock = Mem_Alloc(sizeof(WINDOW), CURSOR_TAG);
    // A block that carries a forged window header but was never allocated.
    std::vector<u8> forged(sizeof(MEMBLOCK) + sizeof(WINDOW), 0);
    MEMBLOCK* h = reinterpret_cast<MEMBLOCK*>(forged.data());
    h->tag = WINDOW_TAG;
    h->guard = MEM_GUARD;
    h->size = sizeof(WINDOW);
    WINDOW stackWindow;

    // The rejected pointers are null, a destroyed window, a block allocated under another tag, a
    // forged header that the allocator never handed out, and a window on the stack.
    WINDOW* bad[] = {nullptr, w, static_cast<WINDOW*>(cursorBlock), reinterpret_cast<WINDOW*>(h + 1), &stackWindow};
    for (WINDOW* b : bad) {
        EXPECT_FALSE(Window_IsWindow(b));
        EXPECT_EQ(Window_SendMessage(b, MSG_CREATE, 0, 0, 0), 0);
        EXPECT_EQ(Window_GetWidth(b), 0);
        EXPECT_EQ(Window_GetId(b), 0);
        EXPECT_EQ(Window_GetMessageProc(b), nullptr);
        EXPECT_EQ(Window_SetRect(b, 1, 1, 1, 1), 0);
        Window_SetText(b, "x");
        Window_MarkDirty(b, 1);
        Window_Show(b, 0, 1);
        EXPECT_EQ(Window_Destroy(b), 0);
    }
    EXPECT_EQ(Window_GetText(w, nullptr), nullptr);
    // The calls above leave the stack window untouched.
    EXPECT_EQ(stackWindow.flags, 0u);

    // An address freed and handed out again for another kind of block stays refused.
    for (int i = 0; i < 64; i++) {
        void* again = Mem_Alloc(sizeof(WINDOW), 0);
        bool reused = again == w;
        if (reused) {
            EXPECT_FALSE(Window_IsWindow(static_cast<WINDOW*>(again)));
        }
        Mem_Free(again, 0);
        if (reused) break;
    }
    Mem_Free(cursorBlock, CURSOR_TAG);
}

TEST_F(WindowTest, AWindowMayDestroyItselfInsideItsOwnMessage)
{
    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    w->Message = [](WINDOW* self, int msg, long, long, long) -> long {
        if (msg == MSG_SHOW) Window_Destroy(self);
        return 0;
    };
    Window_Show(w, 0, 0);
    EXPECT_FALSE(Window_IsWindow(w));
    EXPECT_EQ(root->first, nullptr);
}

TEST_F(WindowTest, ConstructorDefaults)
{
    WINDOW* w = Window_NewPlain();
    ASSERT_TRUE(Window_IsWindow(w));
    EXPECT_EQ(w->layout.maxWidth, INT_MAX);
    EXPECT_EQ(w->clientLayout.maxHeight, INT_MAX);
    EXPECT_EQ(w->zoom, 1.0f);
    EXPECT_EQ(w->scale, 1.0f);
    // −1 is also the value that Window_FreeLayer restores after dropping a layer.
    EXPECT_EQ(w->layerScaleLevel, -1);
    EXPECT_EQ(w->New, &Window_NewPlain);
    EXPECT_EQ(w->Message, &Window_DefaultMessage);
    EXPECT_EQ(w->flags, 0u);
    EXPECT_EQ(w->text.length, 0u);
    EXPECT_EQ(w->text.capacity, 256u);
    Window_DefaultDelete(w);
    EXPECT_FALSE(Window_IsWindow(w));
}

TEST_F(WindowTest, DestructorFreesCursorsAndPropertiesAndOrphansChildren)
{
    MEMSTATS before;
    Mem_GetStats(&before);
    WINDOW* parent = Make(nullptr, 0, 0, 10, 10);
    WINDOW* child = Make(parent, 0, 0, 5, 5);
    CURSOR* c = Cursor_Alloc();
    List_Append<CURSORLIST, CURSOR>(&parent->cursors, c);
    c->window = parent;
    cstring<16> name;
    name.Assign("a");
    Window_SetProperty(parent, &name, 1);
    name.Assign("b");
    Window_SetProperty(parent, &name, 2);
    // Deleting the parent directly runs the destructor. It frees the cursor and the two properties
    // and clears the child's owner, without moving the child to root.
    delete parent;
    EXPECT_FALSE(Cursor_IsCursor(c));
    EXPECT_EQ(child->owner, nullptr);
    EXPECT_EQ(root->first, nullptr);
    delete child;
    MEMSTATS after;
    Mem_GetStats(&after);
    // An equal block count shows that the cursor, the properties and both windows left no
    // allocations behind.
    EXPECT_EQ(after.blocks, before.blocks);
}
