// The window-independent model behind the text area, text field and code
// editor: a UTF-8 byte string, any number of selections (each a caret with an
// anchor), its laid-out form, a per-byte colour store and an undo manager.
// Positions count bytes, but every position the model makes lies on a
// character boundary (see utf8_text.h): carets step, delete and hit whole
// characters, and a byte that starts no valid sequence is one character.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/text/undo_manager.h"
#include "foundation/base.h"
#include "render/text/font.h"
#include "render/text/text_run.h"
#include "render/text/type_setter.h"

namespace zv {

namespace keyboard {
// Bit 0 Shift, 1 Option (Alt), 2 Command (Ctrl), 3 a fourth one the windows never set.
using KeyModifierSet = u8;
enum : u8 { MOD_SHIFT = 1, MOD_OPTION = 2, MOD_COMMAND = 4, MOD_FOURTH = 8 };
} // namespace keyboard

class TextEditor {
public:
    // Edge 0 is before the character at index, 1 after it.
    struct Position {
        u64 index = 0;
        u32 edge = 0;
        u64 offset() const { return edge == 1 ? index + 1 : index; }
        bool operator==(const Position& o) const { return offset() == o.offset(); }
        auto operator<=>(const Position& o) const { return offset() <=> o.offset(); }
    };

    struct Selection {
        Position anchor;
        Position caret;
        float goalX = 0;
        Position start() const { return anchor.offset() <= caret.offset() ? anchor : caret; }
        Position end() const { return anchor.offset() <= caret.offset() ? caret : anchor; }
        bool bare() const { return anchor.offset() == caret.offset(); }
    };

    struct TextColor {
        float red = 0, green = 0, blue = 0, alpha = 1;
        u8 flag = 0; // travels with the colour; its meaning belongs to the drawing side
        bool operator==(const TextColor&) const = default;
    };

    enum : u32 {
        KEY_CHARACTER = 0,
        KEY_LEFT = 5,
        KEY_RIGHT = 6,
        KEY_UP = 7,
        KEY_DOWN = 8,
        KEY_RETURN = 9,
        KEY_ESCAPE = 10,
        KEY_TAB = 11,
        KEY_BACKSPACE = 12,
        KEY_DELETE = 13, // forward Delete
    };

    // kind 0 carries one Unicode code point; 1-4 are modifier keys.
    struct KeyEvent {
        u32 kind = 0;
        u32 character = 0;
        keyboard::KeyModifierSet modifiers = 0;
    };

    struct MouseEvent {
        u32 button = 0;
        u32 clickCount = 1;
        u32 modifiers = 0; // a KeyModifierSet in the low byte
        float x = 0, y = 0;
    };

    struct TextChange {
        u64 position = 0;
        std::string removed;
        std::string inserted;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void textChanged(TextEditor& editor, const std::vector<TextChange>& changes) = 0;
        virtual void selectionChanged(TextEditor& editor) = 0;
    };

    struct Impl;

    TextEditor();
    TextEditor(TextEditor&& other) noexcept;
    TextEditor& operator=(TextEditor&& other) noexcept;
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;
    virtual ~TextEditor();

    virtual void setDelegate(std::weak_ptr<Delegate> delegate);
    virtual std::weak_ptr<Delegate> delegate() const;
    virtual UndoManager* undoManager() const;
    // An empty reference installs a new, empty manager.
    virtual void setUndoManager(std::shared_ptr<UndoManager> manager);
    virtual void* userData() const;
    virtual void setUserData(void* data);
    virtual Font font() const;
    virtual void setFont(const Font& font);
    virtual const std::string& text() const;
    // No undo record; a NUL ends the text.
    virtual void setText(std::string_view text);
    virtual const std::vector<Selection>& selections() const;
    virtual void setSelections(const std::vector<Selection>& selections);
    virtual void selectAll();
    virtual void clearSelections();
    virtual Rect maxSize() const;
    virtual void setMaxSize(const Rect& box);
    virtual u32 horizontalAlignment() const;
    virtual void setHorizontalAlignment(u32 value);
    virtual u32 verticalAlignment() const;
    virtual void setVerticalAlignment(u32 value);
    virtual u32 lineBreakMode() const;
    virtual void setLineBreakMode(u32 value);
    virtual u32 truncationMode() const;
    virtual void setTruncationMode(u32 value);
    virtual void clearCharacterColors();
    virtual void clearCharacterColors(u64 a, u64 b);
    virtual void setTextColor(const TextColor& color);
    virtual const TextColor& textColor() const;
    virtual void setCharacterColor(const TextColor& color, u64 a, u64 b);
    virtual TextColor characterColor(u64 i) const;
    virtual void clearText();
    // At every selection, as one undo step; a NUL ends the text.
    virtual bool insertText(std::string_view text);
    // False for a range outside the text or a change that changes nothing; a
    // NUL ends the text. Positions inside a character widen to its edges.
    virtual bool replace(u64 position, u64 length, std::string_view text);
    virtual bool keyDown(const KeyEvent& event);
    virtual bool keyUp(const KeyEvent& event);
    virtual bool mouseDown(const MouseEvent& event);
    virtual bool mouseDragged(const MouseEvent& event);
    virtual bool mouseUp(const MouseEvent& event);
    virtual bool needsDisplay() const;
    virtual TextRun& layout();
    virtual void nothing();

    // The position at an offset (edge 1 after the byte before it), and the
    // one a click at (x, y) of the current layout gives.
    static Position positionAt(u64 offset);
    Position hitTest(float x, float y);
    // Closes this editor's open typing or deleting group, so that a group the
    // caller opens next is not the one a later close pops.
    void closeUndoGroup();

    Impl* impl() const { return m_impl.get(); }

private:
    std::shared_ptr<Impl> m_impl; // closures of recorded edits hold it weakly
};

} // namespace zv
