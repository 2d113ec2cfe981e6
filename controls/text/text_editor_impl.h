// The inside of zv::TextEditor, shared by its source files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/text/character_colors.h"
#include "controls/text/text_editor.h"

namespace zv {

struct TextEditor::Impl {
    enum UndoGroup : u32 { GROUP_NONE = 0, GROUP_TYPING = 1, GROUP_DELETING = 2 };

    // One per selection an operation touches; position is in the text as
    // changed by the earlier edits of the same operation.
    struct Edit {
        u64 position = 0;
        std::string inserted;
        std::string removed;
        Selection before;
        Selection after;
        std::vector<TextColorEntry> removedColors; // empty: all unset
    };
    using Edits = std::vector<Edit>;

    std::weak_ptr<Delegate> delegate;
    std::shared_ptr<UndoManager> undoManager = std::make_shared<UndoManager>();
    void* userData = nullptr;
    TextEditor* owner = nullptr;
    std::weak_ptr<Impl> self; // what recorded closures hold
    std::string text;
    std::vector<Selection> selections;
    TextRun render;
    TextColor textColor;
    TypeSetter typeSetter;
    u32 openGroup = GROUP_NONE;
    float downX = 0, downY = 0, dragX = 0, dragY = 0;
    bool layoutDirty = true, geometryDirty = true, displayNeeded = true;
    // While only one change has come since the last layout, just its
    // paragraphs are laid out again.
    struct Change {
        u64 position = 0, removed = 0, inserted = 0;
    };
    bool fullLayout = true;
    Change pending;
    TypeSetter::Result paragraphs; // their records, room kept between edits

    Impl();

    CHARACTER_COLORS colors() { return {&render.colors, &render.tailColors}; }
    void setDirty() { layoutDirty = geometryDirty = displayNeeded = fullLayout = true; }
    // The text changed at one place: removed bytes became inserted ones.
    void textChanged(u64 position, u64 removed, u64 inserted)
    {
        bool partial = !layoutDirty;
        setDirty();
        if (partial) {
            fullLayout = false;
            pending = {position, removed, inserted};
        }
    }

    // Layout and geometry (text_editor_layout.cpp).
    void ensureLayout();
    // False when the pending change needs a whole layout.
    bool layoutChangedParagraphs();
    void ensureGeometry();
    Position clampPosition(Position p) const;
    Position endOfText() const;
    Rect caretRect(Position p, float w) const;
    u64 lineIndexOf(Position p) const;
    Position hitTest(float x, float y) const;
    // Step 4 of the hit test within one line, on a character boundary.
    Position hitInLine(u64 line, float x) const;
    Position verticalMove(float goalX, Position p, int direction) const;
    Position lineEdge(Position p, bool right) const;
    float caretX(Position p) const { return caretRect(p, 2).x; }

    // Selections (text_editor.cpp).
    static void addSelection(std::vector<Selection>& list, Selection n);
    // Sorts (when needed) and joins overlapping and touching selections in
    // one pass, as adding them one by one would.
    static void mergeSelections(std::vector<Selection>& list);
    static bool selectionsEqual(const std::vector<Selection>& a, const std::vector<Selection>& b);
    void closeGroup();
    void selectionChanged();
    void notifySelectionChanged();
    void notifyTextChanged(const std::vector<TextChange>& changes);

    // Keys and mouse (text_editor_keys.cpp).
    Selection wordRangeAt(Position p) const;
    Position previousWordBoundary(Position p) const;
    Position nextWordBoundary(Position p) const;
    bool move(u32 kind, keyboard::KeyModifierSet modifiers);
    std::vector<Selection> boxSelection(Rect r) const;

    // Edit operations (text_editor_edit.cpp).
    void setUndoGrouping(u32 group);
    bool replace(u64 position, u64 length, std::string_view text);
    bool insertTextAtSelections(std::string_view text, u32 group);
    bool handleDelete(keyboard::KeyModifierSet modifiers, bool forward);
    void clearText();
    void record(Edits edits);
    // What a recorded closure does; false when the editor's text no longer fits.
    bool replay(const Edits& edits, bool forwards);
};

// Applies an operation's edits forwards (redo) or backwards (undo) in one
// pass over the text. False, and nothing changed, when the text no longer
// holds what the edits would remove.
bool TextEditor_ApplyEdits(TextEditor::Impl& impl, const TextEditor::Impl::Edits& edits, bool forwards);

} // namespace zv
