// The edit operations of the text model and their undo records. Every
// operation builds its list of edits against the text as it is, then applies
// them in one pass; the same pass replays them for redo and, backwards, for
// undo, after checking that the text still holds what they would remove.
#include <algorithm>

#include "controls/text/text_editor_impl.h"
#include "controls/text/utf8_text.h"

namespace zv {

using Position = TextEditor::Position;
using Selection = TextEditor::Selection;
using Edit = TextEditor::Impl::Edit;
using Edits = TextEditor::Impl::Edits;
using namespace keyboard;

static Position At(u64 offset) { return TextEditor::positionAt(offset); }

bool TextEditor_ApplyEdits(TextEditor::Impl& m, const Edits& edits, bool forwards)
{
    const std::string& t = m.text;
    // Check first: edits lie in ascending order and the text holds, at each,
    // the bytes the step takes out.
    u64 cursor = 0;
    i64 delta = 0; // forwards: edit position minus its offset in t
    size_t changing = 0;
    const Edit* only = nullptr;
    for (const Edit& e : edits) {
        const std::string& out = forwards ? e.removed : e.inserted;
        const std::string& in = forwards ? e.inserted : e.removed;
        if (out.empty() && in.empty()) continue;
        // Forwards, e.position counts in the text with earlier edits already applied, so
        // subtracting their accumulated delta gives the offset in t. For "abcd" with "b" at 1
        // replaced by "XY", an edit of "d" sits at 4 and maps back to 3. Backwards, t is already
        // the edited text, in which each recorded position is exact.
        u64 p = forwards ? u64(i64(e.position) - delta) : e.position;
        // Any overlap, out-of-range edit or mismatch returns false before the text is touched.
        if (i64(e.position) - delta < 0 || p < cursor || p > t.size() || out.size() > t.size() - p) return false;
        if (t.compare(p, out.size(), out) != 0) return false;
        cursor = p + out.size();
        if (forwards) delta += i64(in.size()) - i64(out.size());
        changing++;
        only = &e;
    }
    // With a single changing edit, no change comes before it, so its position is already an offset
    // in t.
    if (changing == 1) {
        // One change: in place.
        u64 p = only->position;
        m.text.replace(p, (forwards ? only->removed : only->inserted).size(),
                       forwards ? only->inserted : only->removed);
    } else if (changing > 1) {
        std::string next;
        next.reserve(t.size() + size_t(std::max<i64>(delta, 0)));
        u64 c = 0;
        delta = 0;
        for (const Edit& e : edits) {
            const std::string& out = forwards ? e.removed : e.inserted;
            const std::string& in = forwards ? e.inserted : e.removed;
            if (out.empty() && in.empty()) continue;
            u64 p = forwards ? u64(i64(e.position) - delta) : e.position;
            next.append(t, c, p - c);
            next.append(in);
            c = p + out.size();
            if (forwards) delta += i64(in.size()) - i64(out.size());
        }
        next.append(t, c, std::string::npos);
        m.text.swap(next);
    }
    // Colours and selections, one edit at a time in the operation's order.
    CHARACTER_COLORS colors = m.colors();
    std::vector<Selection> list;
    list.reserve(edits.size());
    auto fit = [&](Position p) {
        p = m.clampPosition(p);
        u64 f = Utf8Text_Floor(m.text, p.offset());
        return f == p.offset() ? p : At(f);
    };
    auto place = [&](Selection s) {
        s.anchor = fit(s.anchor);
        s.caret = fit(s.caret);
        list.push_back(s);
    };
    // Forwards, each position is valid in the colour store once the earlier edits are applied, so
    // the edits run in order.
    if (forwards) {
        for (const Edit& e : edits) {
            CharacterColors_Remove(colors, e.position, e.removed.size());
            CharacterColors_Insert(colors, e.position, e.inserted.size());
            place(e.after);
        }
    } else {
        // Undo runs in reverse so that each earlier position stays valid. Each step takes out the
        // inserted entries and puts back the removed ones from their snapshot.
        for (size_t k = edits.size(); k-- > 0;) {
            const Edit& e = edits[k];
            CharacterColors_Remove(colors, e.position, e.inserted.size());
            CharacterColors_Restore(colors, e.position, e.removed.size(), e.removedColors);
        }
        for (const Edit& e : edits) place(e.before);
    }
    TextEditor::Impl::mergeSelections(list);
    m.selections = std::move(list);
    // A single change goes to textChanged with its position and its old and new lengths. Several
    // changes call setDirty. A selection-only pass just asks for new geometry and a redraw.
    if (changing == 1) {
        const std::string& out = forwards ? only->removed : only->inserted;
        const std::string& in = forwards ? only->inserted : only->removed;
        m.textChanged(only->position, out.size(), in.size());
    } else if (changing > 1) {
        m.setDirty();
    } else {
        m.geometryDirty = m.displayNeeded = true;
    }
    return true;
}

bool TextEditor::Impl::replay(const Edits& edits, bool forwards)
{
    if (!TextEditor_ApplyEdits(*this, edits, forwards)) return false;
    // Whoever pressed the key, the editor whose text changed hears of it.
    auto d = delegate.lock();
    if (!d) return true;
    // For undo, the edit's removed and inserted text swap roles, so the delegate always sees what
    // left the text and what entered it.
    std::vector<TextChange> changes;
    for (const Edit& e : edits)
        if (!e.inserted.empty() || !e.removed.empty())
            changes.push_back(forwards ? TextChange{e.position, e.removed, e.inserted}
                                       : TextChange{e.position, e.inserted, e.removed});
    d->textChanged(*owner, changes);
    return true;
}

void TextEditor::Impl::setUndoGrouping(u32 group)
{
    // Asking again for the open group keeps it, which lets consecutive keystrokes of one kind
    // share a single undo step.
    if (group == openGroup) return;
    closeGroup();
    openGroup = group;
    if (group != GROUP_NONE) undoManager->beginGroup();
}

void TextEditor::Impl::record(Edits edits)
{
    // Nothing is recorded without edits, without a manager, or while the manager is not recording.
    if (edits.empty() || !undoManager || !undoManager->recording) return;
    // Redo and undo share one immutable list and hold the Impl weakly, so once the editor is gone
    // both closures report failure.
    auto shared = std::make_shared<const Edits>(std::move(edits));
    std::weak_ptr<Impl> editor = self;
    UndoManager::Entry entry;
    entry.redo = [editor, shared] {
        auto m = editor.lock();
        return m && m->replay(*shared, true);
    };
    entry.undo = [editor, shared] {
        auto m = editor.lock();
        return m && m->replay(*shared, false);
    };
    undoManager->add(std::move(entry));
}

bool TextEditor::Impl::replace(u64 position, u64 length, std::string_view with)
{
    u64 n = text.size();
    if (position > n || length > n - position) return false;
    // A range never cuts a character: its ends widen to whole ones.
    u64 end = Utf8Text_Ceil(text, position + length);
    position = Utf8Text_Floor(text, position);
    length = end - position;
    if (length == with.size() && text.compare(position, length, with) == 0) return false;
    // A replace is never merged into an open typing or deleting group.
    closeGroup();
    i64 delta = i64(with.size()) - i64(length);
    Edits edits;
    edits.reserve(selections.size());
    u64 newLength = u64(i64(n) + delta);
    // Offsets past the replaced range shift by delta and offsets inside it collapse to its start.
    // For an insertion, an offset at the position moves past the new text. With position 2, length
    // 3 and "x", 7 maps to 5 and 3 maps to 2.
    auto map = [&](Position p) {
        u64 o = p.offset();
        if (length == 0 ? o >= position : o >= position + length)
            o = u64(std::max<i64>(i64(o) + delta, 0));
        else if (o > position)
            o = position;
        return At(std::min(o, newLength));
    };
    for (const Selection& s : selections) {
        Edit e;
        // Only the first edit carries the text change. The others only move their selection, so
        // the check in TextEditor_ApplyEdits skips them.
        if (edits.empty()) {
            e.position = position;
            e.inserted.assign(with);
            e.removed = text.substr(position, length);
            e.removedColors = CharacterColors_Snapshot(colors(), position, length);
        }
        e.before = s;
        e.after = {map(s.anchor), map(s.caret), s.goalX};
        edits.push_back(std::move(e));
    }
    if (edits.empty()) {
        // No selection: the text changes, but there is nothing to record.
        text.replace(position, length, with);
        CharacterColors_Remove(colors(), position, length);
        CharacterColors_Insert(colors(), position, with.size());
        textChanged(position, length, with.size());
        return true;
    }
    // The edits were built from the current text, so their check passes and the result is not
    // needed.
    TextEditor_ApplyEdits(*this, edits, true);
    record(std::move(edits));
    return true;
}

bool TextEditor::Impl::insertTextAtSelections(std::string_view with, u32 group)
{
    if (with.empty()) return true;
    setUndoGrouping(group);
    // The group is set before the selection check, so a different group closes the open one even
    // when there is no selection.
    if (selections.empty()) return true;
    Edits edits;
    edits.reserve(selections.size());
    // r is the size change of the edits so far, which places each position in the text as earlier
    // insertions leave it. In "abcdef" with a caret at 1 and a selection [3,5), inserting "XY"
    // gives edits at 1 and 5, the text "aXYbcXYf", and carets at 3 and 7.
    i64 r = 0;
    u64 n = text.size();
    for (const Selection& s : selections) {
        u64 a = std::min(s.start().offset(), n), b = std::min(s.end().offset(), n);
        Edit e;
        e.position = u64(i64(a) + r);
        e.inserted.assign(with);
        if (b > a) {
            e.removed = text.substr(a, b - a);
            e.removedColors = CharacterColors_Snapshot(colors(), a, b - a);
        }
        Position caret = At(e.position + with.size());
        e.before = s;
        e.after = {caret, caret, caretX(caret)};
        edits.push_back(std::move(e));
        r += i64(with.size()) - i64(b - a);
    }
    TextEditor_ApplyEdits(*this, edits, true);
    record(std::move(edits));
    return true;
}

bool TextEditor::Impl::handleDelete(KeyModifierSet mods, bool forward)
{
    // On empty text, any delete resets to one caret at 0 and clears every colour, and nothing is
    // recorded.
    if (text.empty()) {
        std::vector<Selection> old = selections;
        selections.assign(1, {{0, 0}, {0, 0}, render.bounds.x});
        CharacterColors_ClearAll(colors());
        geometryDirty = displayNeeded = true;
        if (!selectionsEqual(old, selections)) notifySelectionChanged();
        return true;
    }
    // Every range is taken on the text and layout as they are, before any
    // deletion, and never reaches into a neighbour's.
    struct Range {
        u64 from, to; // bytes to delete
        u64 caret;    // where the caret ends, before the deletion
        bool beyond;  // the selection lay past the text
    };
    u64 n = text.size();
    std::vector<Range> ranges;
    ranges.reserve(selections.size());
    u64 previousEnd = 0;
    for (size_t i = 0; i < selections.size(); i++) {
        const Selection& s = selections[i];
        u64 a = s.start().offset(), b = s.end().offset();
        Range g{a, a, a, false};
        if (a > n || b > n) {
            g = {n, n, n, true};
        } else if (b > a) {
            g = {a, b, a, false};
        } else if (!forward) {
            u64 from = a;
            // Modifiers must match exactly: Option alone deletes to the previous word and Command
            // alone to the line start, while any other set deletes one character.
            if (a == 0)
                from = 0;
            else if (mods == MOD_OPTION)
                from = clampPosition(previousWordBoundary(s.caret)).offset();
            else if (mods == MOD_COMMAND)
                from = lineEdge(s.caret, false).offset();
            else
                from = Utf8Text_Prev(text, a);
            // The start never passes the caret and never reaches back into bytes the previous
            // range covers. With carets at 3 and 4 in "abcdef", the first caret takes [2,3) and
            // the second takes [3,4).
            from = std::max(Utf8Text_Floor(text, std::min(from, a)), previousEnd);
            g = {from, a, from, false};
        } else {
            u64 next = i + 1 < selections.size() ? std::min(selections[i + 1].start().offset(), n) : n;
            u64 to = a;
            if (mods == MOD_OPTION)
                to = clampPosition(nextWordBoundary(s.caret)).offset();
            else if (mods == MOD_COMMAND)
                to = lineEdge(s.caret, true).offset();
            else
                to = Utf8Text_Next(text, a);
            to = std::min(Utf8Text_Ceil(text, std::max(to, a)), std::max(next, a));
            g = {a, to, a, false};
        }
        previousEnd = std::max(previousEnd, std::min(std::max(b, g.to), n));
        ranges.push_back(g);
    }
    u64 removedTotal = 0;
    for (const Range& g : ranges) removedTotal += g.to - g.from;
    Edits edits;
    edits.reserve(ranges.size());
    i64 r = 0;
    for (size_t i = 0; i < ranges.size(); i++) {
        const Range& g = ranges[i];
        const Selection& s = selections[i];
        Edit e;
        e.before = s;
        if (g.beyond) {
            // This is the new end of the text. Before and after both point there, so undo does not
            // bring back a selection past the text.
            Position end = At(n - removedTotal);
            e.before = e.after = {end, end, caretX(end)};
        } else if (g.to == g.from && s.bare()) {
            e.after = s;
            e.after.anchor = e.after.caret = At(u64(i64(g.caret) + r));
        } else {
            e.position = u64(i64(g.from) + r);
            e.removed = text.substr(g.from, g.to - g.from);
            e.removedColors = CharacterColors_Snapshot(colors(), g.from, g.to - g.from);
            Position caret = At(u64(i64(g.caret) + r));
            // goalX is measured at the caret's place in the layout from before the deletion.
            e.after = {caret, caret, caretX(At(g.caret))};
            r -= i64(g.to - g.from);
        }
        edits.push_back(std::move(e));
    }
    TextEditor_ApplyEdits(*this, edits, true);
    if (removedTotal > 0) {
        // Plain deletions share one GROUP_DELETING group, while a modified delete closes the open
        // group and stands alone. The group is set before record so that these edits land in it.
        setUndoGrouping(mods == 0 ? GROUP_DELETING : GROUP_NONE);
        record(std::move(edits));
    }
    return true;
}

void TextEditor::Impl::clearText()
{
    if (text.empty()) {
        CharacterColors_ClearAll(colors());
        displayNeeded = true;
        return;
    }
    std::string old;
    old.swap(text);
    selections.clear();
    CharacterColors_ClearAll(colors());
    setDirty();
    // No undo record is made, and the delegate hears of one change that removes the whole old text
    // at 0.
    notifyTextChanged({{0, std::move(old), {}}});
}

} // namespace zv
