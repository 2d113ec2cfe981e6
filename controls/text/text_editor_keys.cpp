// Key dispatch, caret movement, words and mouse selection of the text model.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/text/text_editor_impl.h"
#include "controls/text/utf8_text.h"

namespace zv {

using Position = TextEditor::Position;
using Selection = TextEditor::Selection;
using namespace keyboard;

// Empty text, or an offset at or past the end, gives a bare range at p. A byte of class 2 is taken
// alone. Any other byte grows left and right over neighbours of the same class, so the range is
// the whole run around p.
Selection TextEditor::Impl::wordRangeAt(Position p) const
{
    u64 o = p.offset();
    if (text.empty() || o >= text.size()) return {p, p, 0};
    u32 cls = Utf8Text_ByteClass(u8(text[o]));
    if (cls == 2) return {TextEditor::positionAt(o), TextEditor::positionAt(o + 1), 0};
    u64 u = o, v = o + 1;
    while (u > 0 && Utf8Text_ByteClass(u8(text[u - 1])) == cls) u--;
    while (v < text.size() && Utf8Text_ByteClass(u8(text[v])) == cls) v++;
    return {TextEditor::positionAt(u), TextEditor::positionAt(v), 0};
}

// A boundary between bytes i and i + 1 (word bytes never split a character).
static bool WordBoundary(const std::string& t, u64 i)
{
    // The caller keeps i + 1 below the text size. A boundary falls where word bytes meet non-word
    // bytes, or at a lower-to-upper step. It also falls between two upper-case bytes when the byte
    // before them is lower case.
    u8 a = u8(t[i]), b = u8(t[i + 1]);
    if (Utf8Text_IsWordByte(a) != Utf8Text_IsWordByte(b)) return true;
    if (Utf8Text_IsLower(a) && Utf8Text_IsUpper(b)) return true;
    return Utf8Text_IsUpper(a) && Utf8Text_IsUpper(b) && i > 0 && Utf8Text_IsLower(u8(t[i - 1]));
}

// Starts at the byte before p and walks back until a boundary lies just before it. For example,
// "fooBar" with p at 6 checks 5, 4 and 3, then stops at 3 because 'o' then 'B' is a boundary. The
// result is the start of "Bar". Offsets past the text are first cut back to its size.
Position TextEditor::Impl::previousWordBoundary(Position p) const
{
    u64 o = p.offset();
    if (text.empty() || o == 0) return p;
    u64 k = std::min<u64>(o, text.size()) - 1;
    while (k > 0 && !WordBoundary(text, k - 1)) k--;
    return TextEditor::positionAt(k);
}

// Walks forward until a boundary lies after byte i and returns the byte after it. For example,
// "fooBar" from 0 stops at i = 2 and returns 3. With no boundary the result is the text size, just
// past the last byte.
Position TextEditor::Impl::nextWordBoundary(Position p) const
{
    u64 i = p.offset();
    if (text.empty() || i >= text.size()) return p;
    while (i + 1 < text.size() && !WordBoundary(text, i)) i++;
    return TextEditor::positionAt(i + 1);
}

// Returns false, leaving the key unhandled, unless the modifiers are shift alone or shift with
// exactly one of option or command. Option with up or down is also refused. Each old selection is
// mapped to a new one, and addSelection merges any that come to overlap.
bool TextEditor::Impl::move(u32 kind, KeyModifierSet mods)
{
    bool shift = mods & MOD_SHIFT;
    KeyModifierSet rest = mods & ~MOD_SHIFT;
    if (rest != 0 && rest != MOD_OPTION && rest != MOD_COMMAND) return false;
    if ((kind == KEY_UP || kind == KEY_DOWN) && rest == MOD_OPTION) return false;
    // old is kept whole so the change check at the end compares against the selections before the
    // move.
    std::vector<Selection> old = selections, list;
    list.reserve(old.size());
    // Both steppers move one UTF-8 character and never land past endOfText.
    auto back = [&](Position p) { return clampPosition(TextEditor::positionAt(Utf8Text_Prev(text, p.offset()))); };
    auto forward = [&](Position p) { return clampPosition(TextEditor::positionAt(Utf8Text_Next(text, p.offset()))); };
    const Rect& bounds = render.bounds;
    for (const Selection& s : old) {
        Selection n = s;
        auto bare = [&](Position q, float goal) { n = {q, q, goal}; };
        auto extend = [&](Position q) { n.caret = q; };
        if (kind == KEY_LEFT) {
            if (rest == 0 && !shift) {
                // A bare caret steps back one character, while a range collapses to its start
                // without stepping. goalX is reset so later up and down moves aim at the new
                // column.
                Position q = s.bare() ? back(s.caret) : s.start();
                bare(q, caretX(q));
            } else if (rest == 0) {
                // Only the caret moves, so the anchor stays put; goalX keeps its old value here,
                // unlike the matching right-arrow branch.
                extend(back(s.caret));
            } else if (rest == MOD_OPTION && !shift) {
                Position q = clampPosition(previousWordBoundary(s.start()));
                bare(q, caretX(q));
            } else if (rest == MOD_OPTION) {
                extend(clampPosition(previousWordBoundary(s.caret)));
            } else if (!shift) {
                // Command-left collapses to the start of the line, with the goal at the text
                // bounds' left edge.
                bare(lineEdge(s.start(), false), bounds.x);
            } else {
                extend(lineEdge(s.caret, false));
            }
        } else if (kind == KEY_RIGHT) {
            if (rest == 0 && !shift) {
                Position q = s.bare() ? forward(s.caret) : s.end();
                bare(q, caretX(q));
            } else if (rest == 0) {
                extend(forward(s.caret));
                // Extending to the right also moves goalX to the new caret.
                n.goalX = caretX(n.caret);
            } else if (rest == MOD_OPTION && !shift) {
                Position q = clampPosition(nextWordBoundary(s.end()));
                bare(q, caretX(q));
            } else if (rest == MOD_OPTION) {
                extend(clampPosition(nextWordBoundary(s.caret)));
                n.goalX = caretX(n.caret);
            } else if (!shift) {
                bare(lineEdge(s.end(), true), bounds.x + bounds.width);
            } else {
                extend(lineEdge(s.caret, true));
                n.goalX = bounds.x + bounds.width;
            }
        } else {
            int dir = kind == KEY_UP ? -1 : 1;
            if (rest == 0 && !shift) {
                // Up leaves from the range start and down from its end. The old goalX is kept, so
                // a run of vertical moves holds its column across shorter lines.
                bare(clampPosition(verticalMove(s.goalX, dir < 0 ? s.start() : s.end(), dir)), s.goalX);
            } else if (rest == 0) {
                extend(clampPosition(verticalMove(s.goalX, s.caret, dir)));
            } else if (!shift) {
                // Command-up or down without shift replaces every selection with one caret at the
                // start or end of the text. The break skips the remaining selections and the
                // addSelection below.
                Position q = dir < 0 ? Position{0, 0} : endOfText();
                list.clear();
                list.push_back({q, q, caretX(q)});
                break;
            } else {
                extend(dir < 0 ? Position{0, 0} : endOfText());
                n.goalX = dir < 0 ? bounds.x : caretX(endOfText());
            }
        }
        addSelection(list, n);
    }
    // The geometry is always rebuilt, but listeners hear of a change only when the list really
    // differs.
    selections = std::move(list);
    geometryDirty = displayNeeded = true;
    if (!selectionsEqual(old, selections)) selectionChanged();
    return true;
}

bool TextEditor::keyDown(const KeyEvent& event)
{
    Impl& m = *m_impl;
    // Layout comes first because move and the hit queries it uses read the run's glyphs and lines.
    m.ensureLayout();
    KeyModifierSet mods = event.modifiers;
    switch (event.kind) {
    case KEY_CHARACTER: {
        u32 c = event.character;
        if (mods == MOD_COMMAND) {
            if (c == 'a' || c == 'A') {
                selectAll();
                return true;
            }
            if (c == 'z' || c == 'Z') {
                // The open undo group is closed before the undo manager acts.
                m.closeGroup();
                m.undoManager->undo();
                return true;
            }
            return false;
        }
        if (mods == (MOD_COMMAND | MOD_SHIFT)) {
            if (c != 'z' && c != 'Z') return false;
            m.closeGroup();
            m.undoManager->redo();
            return true;
        }
        // Any other command or fourth-modifier chord goes unhandled. Shift or option alone still
        // types.
        if (mods & (MOD_COMMAND | MOD_FOURTH)) return false;
        // Code points that UTF-8 cannot carry, and NUL, are not typed.
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return true;
        // Typed characters join the typing undo group, while return and tab below insert with
        // GROUP_NONE.
        m.insertTextAtSelections(Utf8Text_Encode(c), Impl::GROUP_TYPING);
        return true;
    }
    // Kinds 1 to 4 are consumed without doing anything.
    case 1:
    case 2:
    case 3:
    case 4: return true;
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_UP:
    case KEY_DOWN: return m.move(event.kind, mods);
    case KEY_RETURN:
        if (mods != 0 && mods != MOD_SHIFT) return false;
        m.insertTextAtSelections("\n", Impl::GROUP_NONE);
        return true;
    case KEY_ESCAPE:
        if (mods != 0) return false;
        // With two or more selections, only the last survives, collapsed to its caret. With one
        // selection nothing changes, but the key still counts as handled.
        if (m.selections.size() >= 2) {
            Selection last = m.selections.back();
            m.selections.assign(1, {last.caret, last.caret, last.goalX});
            m.geometryDirty = m.displayNeeded = true;
            m.selectionChanged();
        }
        return true;
    case KEY_TAB:
        if (mods != 0) return false;
        m.insertTextAtSelections("\t", Impl::GROUP_NONE);
        return true;
    case KEY_BACKSPACE:
    case KEY_DELETE:
        if (mods != 0 && mods != MOD_OPTION && mods != MOD_COMMAND) return false;
        return m.handleDelete(mods, event.kind == KEY_DELETE);
    default: return false;
    }
}

bool TextEditor::mouseDown(const MouseEvent& event)
{
    Impl& m = *m_impl;
    m.ensureLayout();
    // The press point is kept: dragged moves are measured from the drag point, and an option-drag
    // box has its corner at the down point.
    m.downX = m.dragX = event.x;
    m.downY = m.dragY = event.y;
    Position p = m.clampPosition(m.hitTest(event.x, event.y));
    float goal = m.caretX(p);
    // The old list is moved out for the comparison at the end, and selections starts empty.
    std::vector<Selection> old = std::move(m.selections);
    m.selections.clear();
    if (event.clickCount == 2) {
        Selection w = m.wordRangeAt(p);
        w.goalX = goal;
        Impl::addSelection(m.selections, w);
    } else if (event.clickCount == 1) {
        Impl::addSelection(m.selections, {p, p, goal});
    } else if (!m.render.lines.empty()) {
        const Rect& l = m.render.lines[m.lineIndexOf(p)].rect;
        float mid = l.y + l.height / 2;
        Impl::addSelection(
            m.selections, {m.clampPosition(m.hitTest(l.x, mid)), m.clampPosition(m.hitTest(l.x + l.width, mid)), goal});
    }
    m.geometryDirty = m.displayNeeded = true;
    if (!Impl::selectionsEqual(old, m.selections)) m.selectionChanged();
    return true;
}

std::vector<Selection> TextEditor::Impl::boxSelection(Rect r) const
{
    std::vector<Selection> out;
    const auto& lines = render.lines;
    const Rect& b = render.bounds;
    // A box wholly above or below the text bounds selects nothing.
    if (lines.empty() || r.y + r.height < b.y || r.y > b.y + b.height) return out;
    // The box is clipped to the bounds vertically. Lines are in top-down order, so the loop skips
    // lines above the box and stops at the first line below it.
    float top = std::max(b.y, r.y), bottom = std::min(b.y + b.height, r.y + r.height);
    for (u64 i = 0; i < lines.size(); i++) {
        const Rect& l = lines[i].rect;
        if (l.y + l.height < top) continue;
        if (l.y > bottom) break;
        // Each touched line gets a range from the box's left edge to its right edge, with goalX at
        // the right edge.
        addSelection(out,
                     {clampPosition(hitInLine(i, r.x)), clampPosition(hitInLine(i, r.x + r.width)), r.x + r.width});
    }
    return out;
}

bool TextEditor::mouseDragged(const MouseEvent& event)
{
    Impl& m = *m_impl;
    float dx = event.x - m.dragX, dy = event.y - m.dragY;
    // Moves shorter than an eighth of the widest advance from the last handled point are ignored.
    // For example, a maxAdvance of 16 ignores moves under 2.
    if (std::sqrt(dx * dx + dy * dy) < m.typeSetter.fontMetrics().maxAdvance / 8) return true;
    m.dragX = event.x;
    m.dragY = event.y;
    m.ensureLayout();
    std::vector<Selection> old = m.selections;
    // Only the low byte of the modifiers is compared.
    KeyModifierSet mods = KeyModifierSet(event.modifiers & 0xFF);
    // Option draws a box between the down point and the pointer, which may lie in any direction.
    if (mods == MOD_OPTION) {
        float x0 = std::min(m.downX, event.x), y0 = std::min(m.downY, event.y);
        float x1 = std::max(m.downX, event.x), y1 = std::max(m.downY, event.y);
        m.selections = m.boxSelection({x0, y0, x1 - x0, y1 - y0});
    } else if (mods == 0) {
        if (m.selections.empty()) {
            printf("[WARNING] TextEditor Drag failed: initial caret was not set at mouse down\n");
            fflush(stdout);
            return true;
        }
        // A plain drag keeps the first selection's anchor and moves its caret, dropping any
        // others. Other modifier sets leave the selections as they are.
        Selection s = m.selections.front();
        s.caret = m.clampPosition(m.hitTest(event.x, event.y));
        m.selections.assign(1, s);
    }
    m.geometryDirty = m.displayNeeded = true;
    if (!Impl::selectionsEqual(old, m.selections)) m.selectionChanged();
    return true;
}

} // namespace zv
