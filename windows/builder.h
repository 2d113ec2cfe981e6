// StackBuilder: fills a window with controls through one STACK window. Each
// control is created and then placed at once, with a fixed extent along the
// stack's axis or as a flexible item with a weight; the builder keeps the sum
// of the fixed extents so the caller can size the surrounding window. Misuse
// (creating a control while the previous one is unplaced, placing nothing,
// and the like) is a programming error and aborts the program.
#pragma once

#include <functional>

#include "windows/custom_window.h"
#include "windows/window.h"

class StackBuilder {
public:
    typedef std::function<void(WINDOW*)> OnCreate;
    typedef std::function<void(StackBuilder&)> Fill;

    // A STACK under parent; sets the window system's default font to the
    // default face at size 12. Aborts when the STACK cannot be created.
    static StackBuilder vertical(WINDOW* parent, i32 id, WINDOWLAYOUT layout);
    static StackBuilder horizontal(WINDOW* parent, i32 id, WINDOWLAYOUT layout);

    StackBuilder(StackBuilder&& other) noexcept;
    StackBuilder& operator=(StackBuilder&& other) noexcept;
    StackBuilder(const StackBuilder&) = delete;
    StackBuilder& operator=(const StackBuilder&) = delete;
    ~StackBuilder();

    StackBuilder& spacing(i32 gap);
    i32 getSpacing() const;
    // Also makes the default face at this size the window system's default
    // font, which stays after the builder is gone.
    StackBuilder& fontSize(i32 size);

    // Creating a control; it is pending until fixed or flexible places it.
    StackBuilder& staticText(i32 id, const char* text, const OnCreate& onCreate = {});
    StackBuilder& button(i32 id, const char* text, const OnCreate& onCreate = {});
    StackBuilder& checkbox(i32 id, const char* text, const OnCreate& onCreate = {});
    StackBuilder& combo(i32 id, const OnCreate& onCreate = {});
    StackBuilder& textField(i32 id, const OnCreate& onCreate = {});
    StackBuilder& rgbColor(i32 id, const OnCreate& onCreate = {});
    StackBuilder& control(const char* className, i32 id, const OnCreate& onCreate = {});
    // An empty class-based window, mostly placed flexible as a spring.
    StackBuilder& custom(i32 id);
    StackBuilder& addCustom(CUSTOMWINDOW* window, i32 id, const OnCreate& onCreate = {});
    StackBuilder& stack(i32 id, i32 orientation, const Fill& fill, i32 spacing, const OnCreate& onCreate = {});
    StackBuilder& horizontalStack(i32 id, const Fill& fill);
    StackBuilder& verticalStack(i32 id, i32 spacing, const Fill& fill, const OnCreate& onCreate = {});
    // Creates and places a line across the stack's axis, a fixed item of 8.
    StackBuilder& separator(i32 id, COLOR colour);

    // Placing the pending control.
    StackBuilder& fixed(i32 extent);
    StackBuilder& flexible(i32 weight);

    // On the pending control, placed or not.
    StackBuilder& hint(const char* text);
    StackBuilder& capture(WINDOW** out);
    StackBuilder& hidden(bool hide);

    // The last control, once placed.
    WINDOW* window() const;
    // Fixed extents plus the gaps between all placed items.
    i32 totalSize() const;

private:
    explicit StackBuilder(WINDOW* stack);
    static StackBuilder make(WINDOW* parent, i32 id, WINDOWLAYOUT layout, i32 orientation);
    bool unsettled() const;
    void requireSettled() const;
    void requirePending() const;
    StackBuilder& create(const char* className, const char* text, i32 id, const OnCreate& onCreate);

    WINDOW* m_stack;
    WINDOW* m_pending;
    bool m_placed;
    i32 m_fontSize;
    i32 m_fixedTotal;
    i32 m_placedCount;
};

// The layout every builder control starts with: nothing but unbounded maxima.
WINDOWLAYOUT StackBuilder_DefaultLayout();
