// The layout builder.
#include "windows/builder.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/error.h"

#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/separator.h"
#include "windows/stack.h"

// Every control that create, AttachOwned, addCustom and stack make starts from this layout; the
// later fixed or flexible call decides its extent in the stack.
WINDOWLAYOUT StackBuilder_DefaultLayout() { return Window_MakeLayout(0, 0, 0, 0, 0); }

// Asks the resource manager for the default face at this size, makes it the window system's
// default font, then releases the entry the lookup returned; a null result is still passed on, and
// nothing is released for it.
static void SetDefaultFontSize(i32 size)
{
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, 0);
    Window_SetDefaultFont(font);
    if (font) Resource_Release(&Resource_Manager, font);
}

// A fresh builder has nothing pending and nothing placed, so totalSize starts at 0, and its font
// size of 12 matches what make and stack set the default font to.
StackBuilder::StackBuilder(WINDOW* stack)
    : m_stack(stack), m_pending(nullptr), m_placed(false), m_fontSize(12), m_fixedTotal(0), m_placedCount(0)
{}

// Both factories end here: vertical passes orientation 1 and horizontal 0. Spacing starts at 5,
// and the default font goes back to size 12 whatever an earlier builder set.
StackBuilder StackBuilder::make(WINDOW* parent, i32 id, WINDOWLAYOUT layout, i32 orientation)
{
    WINDOW* stack = Window_Create("STACK", "", parent, id, {}, layout);
    if (!stack) abort();
    Stack_SetOrientation(stack, orientation);
    Stack_SetSpacing(stack, 5);
    SetDefaultFontSize(12);
    return StackBuilder(stack);
}

StackBuilder StackBuilder::vertical(WINDOW* parent, i32 id, WINDOWLAYOUT layout) { return make(parent, id, layout, 1); }

StackBuilder StackBuilder::horizontal(WINDOW* parent, i32 id, WINDOWLAYOUT layout)
{
    return make(parent, id, layout, 0);
}

// The moved-from builder keeps its font size but loses its stack and pending control, so its
// destructor check passes and any later fixed or flexible on it aborts on the null stack.
StackBuilder::StackBuilder(StackBuilder&& o) noexcept
    : m_stack(o.m_stack), m_pending(o.m_pending), m_placed(o.m_placed), m_fontSize(o.m_fontSize),
      m_fixedTotal(o.m_fixedTotal), m_placedCount(o.m_placedCount)
{
    o.m_stack = nullptr;
    o.m_pending = nullptr;
    o.m_placed = false;
    o.m_fixedTotal = 0;
    o.m_placedCount = 0;
}

StackBuilder& StackBuilder::operator=(StackBuilder&& o) noexcept
{
    if (this == &o) return *this;
    // The target is checked before it is overwritten, so assigning over a builder with an unplaced
    // control aborts just as destroying it would.
    requireSettled();
    m_stack = o.m_stack;
    m_pending = o.m_pending;
    m_placed = o.m_placed;
    m_fontSize = o.m_fontSize;
    m_fixedTotal = o.m_fixedTotal;
    m_placedCount = o.m_placedCount;
    o.m_stack = nullptr;
    o.m_pending = nullptr;
    o.m_placed = false;
    o.m_fixedTotal = 0;
    o.m_placedCount = 0;
    return *this;
}

// Only checks; no window is freed here.
StackBuilder::~StackBuilder() { requireSettled(); }

// Settled means nothing is pending or the pending control is placed. With no stack, a pending
// control counts as unsettled even when placed. A failed create leaves m_pending null, which
// counts as settled, so the abort comes from the next fixed or flexible.
bool StackBuilder::unsettled() const
{
    if (!m_stack && m_pending) return true;
    return m_pending && !m_placed;
}

void StackBuilder::requireSettled() const
{
    if (unsettled()) abort();
}

void StackBuilder::requirePending() const
{
    // hint, capture and hidden need a control to act on, so they abort after a failed create.
    if (!m_pending) abort();
}

StackBuilder& StackBuilder::spacing(i32 gap)
{
    Stack_SetSpacing(m_stack, gap);
    return *this;
}

i32 StackBuilder::getSpacing() const { return Stack_GetSpacing(m_stack); }

StackBuilder& StackBuilder::fontSize(i32 size)
{
    // Stored so that stack can pass this size on to each nested builder.
    m_fontSize = size;
    SetDefaultFontSize(size);
    return *this;
}

StackBuilder& StackBuilder::create(const char* className, const char* text, i32 id, const OnCreate& onCreate)
{
    // No new control may start while the previous one is unplaced.
    requireSettled();
    m_pending = Window_Create(className, text, m_stack, id, onCreate, StackBuilder_DefaultLayout());
    // Placing it aborts; say first which window was not made and why (an
    // unregistered class reads "Unknown Window Type").
    if (!m_pending) {
        const char* why = Sys_GetLastError();
        std::fprintf(stderr, "StackBuilder: no %s window (last error: %s)\n", className, why ? why : "none");
    }
    // Cleared even when creation failed, so fixed or flexible then finds the null pending control
    // and aborts.
    m_placed = false;
    return *this;
}

StackBuilder& StackBuilder::staticText(i32 id, const char* text, const OnCreate& onCreate)
{
    return create("STATIC", text, id, onCreate);
}

StackBuilder& StackBuilder::button(i32 id, const char* text, const OnCreate& onCreate)
{
    return create("BUTTON", text, id, onCreate);
}

StackBuilder& StackBuilder::checkbox(i32 id, const char* text, const OnCreate& onCreate)
{
    return create("CHECKBOX", text, id, onCreate);
}

StackBuilder& StackBuilder::combo(i32 id, const OnCreate& onCreate) { return create("COMBO", "", id, onCreate); }

StackBuilder& StackBuilder::textField(i32 id, const OnCreate& onCreate)
{
    return create("TEXTFIELD", "", id, onCreate);
}

StackBuilder& StackBuilder::rgbColor(i32 id, const OnCreate& onCreate) { return create("RGBCOLOR", "", id, onCreate); }

StackBuilder& StackBuilder::control(const char* className, i32 id, const OnCreate& onCreate)
{
    return create(className, "", id, onCreate);
}

// Attaches a window the builder made itself; one that could not be attached
// is still ours and is freed.
static WINDOW* AttachOwned(CUSTOMWINDOW* window, WINDOW* stack, i32 id)
{
    if (!window) return nullptr;
    WINDOW* w = CustomWindow_Create(window, "", stack, id, {}, StackBuilder_DefaultLayout());
    // Deleted only while it is still a live window without an owner, so a window the failed create
    // already gave an owner is left to that owner.
    if (!w && Window_IsWindow(window) && !window->owner) delete window;
    return w;
}

StackBuilder& StackBuilder::custom(i32 id)
{
    requireSettled();
    m_pending = AttachOwned(new CUSTOMWINDOW(), m_stack, id);
    m_placed = false;
    return *this;
}

StackBuilder& StackBuilder::addCustom(CUSTOMWINDOW* window, i32 id, const OnCreate& onCreate)
{
    requireSettled();
    CUSTOMWINDOW_INIT init;
    // The generic callback takes a WINDOW*, so it is wrapped only when set. Unlike custom, a
    // window that fails to attach is not freed here.
    if (onCreate) init = [onCreate](CUSTOMWINDOW* w) { onCreate(w); };
    m_pending = CustomWindow_Create(window, "", m_stack, id, init, StackBuilder_DefaultLayout());
    m_placed = false;
    return *this;
}

StackBuilder& StackBuilder::stack(i32 id, i32 orientation, const Fill& fill, i32 spacing, const OnCreate& onCreate)
{
    requireSettled();
    WINDOW* window = Window_Create("STACK", "", m_stack, id, onCreate, StackBuilder_DefaultLayout());
    if (!window) abort();
    {
        // The child STACK is filled in this scope; a fontSize call inside fill also changes the
        // default font for this builder's later controls.
        StackBuilder nested(window);
        Stack_SetOrientation(window, orientation);
        Stack_SetSpacing(window, spacing);
        SetDefaultFontSize(12);
        nested.fontSize(m_fontSize);
        if (fill) fill(nested);
        // Aborts here if fill left its last control unplaced, before the nested destructor would.
        nested.requireSettled();
    }
    // The filled child STACK becomes this builder's pending control and still needs fixed or
    // flexible.
    m_pending = window;
    m_placed = false;
    return *this;
}

StackBuilder& StackBuilder::horizontalStack(i32 id, const Fill& fill) { return stack(id, 0, fill, 8, {}); }

StackBuilder& StackBuilder::verticalStack(i32 id, i32 spacing, const Fill& fill, const OnCreate& onCreate)
{
    return stack(id, 1, fill, spacing, onCreate);
}

StackBuilder& StackBuilder::separator(i32 id, COLOR colour)
{
    requireSettled();
    Separator* line = new Separator();
    if (line) {
        line->colour = colour;
        // A horizontal stack (orientation 0) gets a vertical line, so the line always crosses the
        // stack's axis.
        line->vertical = Stack_GetOrientation(m_stack) == 0;
    }
    m_pending = AttachOwned(line, m_stack, id);
    m_placed = false;
    // Placing at once leaves the builder settled; a line that could not be attached makes fixed
    // abort on the null pending control.
    return fixed(8);
}

StackBuilder& StackBuilder::fixed(i32 extent)
{
    if (!m_stack || !m_pending || m_placed) abort();
    Stack_AddFixed(m_stack, m_pending, extent);
    // Flexible items add nothing here but still count toward the gaps in totalSize.
    m_fixedTotal += extent;
    m_placedCount++;
    m_placed = true;
    return *this;
}

StackBuilder& StackBuilder::flexible(i32 weight)
{
    if (!m_stack || !m_pending || m_placed) abort();
    Stack_AddFlexible(m_stack, m_pending, weight);
    m_placedCount++;
    m_placed = true;
    return *this;
}

StackBuilder& StackBuilder::hint(const char* text)
{
    requirePending();
    Window_SetHint(m_pending, text);
    return *this;
}

StackBuilder& StackBuilder::capture(WINDOW** out)
{
    requirePending();
    if (out) *out = m_pending;
    return *this;
}

StackBuilder& StackBuilder::hidden(bool hide)
{
    requirePending();
    Window_Show(m_pending, hide ? 0 : 1, 0);
    return *this;
}

WINDOW* StackBuilder::window() const
{
    requireSettled();
    return m_pending;
}

i32 StackBuilder::totalSize() const
{
    requireSettled();
    if (m_placedCount < 2) return m_fixedTotal;
    // Gaps lie only between placed items: fixed 20 and 30 plus one flexible item with spacing 5
    // give 50 + 2 * 5 = 60. The current spacing is read, so a spacing call after placing changes
    // the result.
    return m_fixedTotal + (m_placedCount - 1) * Stack_GetSpacing(m_stack);
}
