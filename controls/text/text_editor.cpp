/*
 * Implements the public editor handle by forwarding to a shared Impl that holds the text,
 * selections, colour store, type setter and undo state. Setters that change layout inputs call
 * setDirty, while colour setters only raise displayNeeded. layout() brings layout and geometry up
 * to date and clears that flag before handing out the render run. setSelections clamps incoming
 * selections to character boundaries and merges them into a sorted, disjoint list. setText and
 * setSelections close any open undo group, so later typing starts a new undo step.
 */
#include <algorithm>

#include "controls/text/text_editor_impl.h"
#include "controls/text/utf8_text.h"
#include "render/text/string_decoder.h"

namespace zv {

TextEditor::Impl::Impl()
{
    typeSetter.setEncoding(TEXT_ENCODING_UTF8);
    render.font = typeSetter.font();
}

TextEditor::TextEditor() : m_impl(std::make_shared<Impl>())
{
    m_impl->owner = this;
    // self gives record a weak reference to this Impl for its undo closures, and owner is the
    // handle passed to the delegate.
    m_impl->self = m_impl;
}

TextEditor::TextEditor(TextEditor&& other) noexcept : m_impl(std::move(other.m_impl))
{
    // The moved-from handle keeps no Impl, and owner is repointed so that delegate callbacks name
    // the live handle.
    if (m_impl) m_impl->owner = this;
}

TextEditor& TextEditor::operator=(TextEditor&& other) noexcept
{
    if (this != &other) {
        m_impl = std::move(other.m_impl);
        if (m_impl) m_impl->owner = this;
    }
    return *this;
}

TextEditor::~TextEditor() = default;

TextEditor::Position TextEditor::positionAt(u64 offset)
{
    // Offset 0 is before the first byte. Any other offset is written as the after-edge of the byte
    // before it, so offset 5 becomes {4, 1}, whose offset() is 5 again.
    return offset == 0 ? Position{0, 0} : Position{offset - 1, 1};
}

// --- Selections ---

void TextEditor::Impl::addSelection(std::vector<Selection>& list, Selection n)
{
    u64 ns = n.start().offset(), ne = n.end().offset();
    // The first selection that ends at or after n's start: everything before
    // it lies wholly before n (the list is sorted and nothing touches).
    auto first =
        std::lower_bound(list.begin(), list.end(), ns, [](const Selection& e, u64 s) { return e.end().offset() < s; });
    auto last = first;
    bool merged = false;
    Position start = n.start(), end = n.end();
    // Every entry that starts at or before the growing end joins, including one that only touches
    // it: with [2,4) and [6,8) listed, adding [4,6) absorbs both into [2,8).
    while (last != list.end() && last->start().offset() <= ne) {
        if (last->start().offset() < start.offset()) {
            start = last->start();
            n.goalX = last->goalX;
        }
        if (last->end().offset() > end.offset()) end = last->end();
        ne = end.offset();
        merged = true;
        ++last;
    }
    // A merged result is stored forward, with the anchor at its start and the caret at its end,
    // and it keeps the goalX of whichever entry started first.
    if (merged) {
        n.anchor = start;
        n.caret = end;
    }
    // When nothing overlapped, n goes in at its sorted place. Otherwise it replaces the first
    // overlapped entry and the rest of that run is erased.
    if (first == last) {
        list.insert(first, n);
        return;
    }
    *first = n;
    list.erase(first + 1, last);
}

void TextEditor::Impl::mergeSelections(std::vector<Selection>& list)
{
    auto startOf = [](const Selection& s) { return s.start().offset(); };
    if (!std::is_sorted(list.begin(), list.end(),
                        [&](const Selection& a, const Selection& b) { return startOf(a) < startOf(b); }))
        std::stable_sort(list.begin(), list.end(),
                         [&](const Selection& a, const Selection& b) { return startOf(a) < startOf(b); });
    // One pass: each one joins the last kept when they overlap or touch.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); i++) {
        Selection n = list[i];
        if (kept > 0) {
            Selection& last = list[kept - 1];
            if (startOf(n) <= last.end().offset()) {
                Position start = last.start(), end = n.end() > last.end() ? n.end() : last.end();
                float goalX = startOf(last) < startOf(n) ? last.goalX : n.goalX;
                // The joined selection runs forward from start to end. When two starts tie, the
                // later one's goalX is kept, and the stable sort decides which one that is.
                last = {start, end, goalX};
                continue;
            }
        }
        list[kept++] = n;
    }
    list.resize(kept);
}

bool TextEditor::Impl::selectionsEqual(const std::vector<Selection>& a, const std::vector<Selection>& b)
{
    // Anchor and caret are compared by offset only, so a goalX difference does not count as a
    // change.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].anchor != b[i].anchor || a[i].caret != b[i].caret) return false;
    return true;
}

void TextEditor::Impl::closeGroup()
{
    if (openGroup == GROUP_NONE) return;
    undoManager->endGroup();
    openGroup = GROUP_NONE;
}

void TextEditor::Impl::selectionChanged()
{
    // Closing the group first makes typing after a selection change a new undo step.
    closeGroup();
    notifySelectionChanged();
}

void TextEditor::Impl::notifySelectionChanged()
{
    // The delegate is held weakly, and once it is gone notifications are dropped.
    if (auto d = delegate.lock()) d->selectionChanged(*owner);
}

void TextEditor::Impl::notifyTextChanged(const std::vector<TextChange>& changes)
{
    if (auto d = delegate.lock()) d->textChanged(*owner, changes);
}

// --- The handle's operations ---

void TextEditor::setDelegate(std::weak_ptr<Delegate> delegate) { m_impl->delegate = std::move(delegate); }
std::weak_ptr<TextEditor::Delegate> TextEditor::delegate() const { return m_impl->delegate; }
UndoManager* TextEditor::undoManager() const { return m_impl->undoManager.get(); }

void TextEditor::setUndoManager(std::shared_ptr<UndoManager> manager)
{
    // A group opened on the old manager stays there.
    m_impl->openGroup = Impl::GROUP_NONE;
    // A null manager is replaced by a fresh one, so this call never leaves the editor without a
    // manager.
    m_impl->undoManager = manager ? std::move(manager) : std::make_shared<UndoManager>();
}

void* TextEditor::userData() const { return m_impl->userData; }
void TextEditor::setUserData(void* data) { m_impl->userData = data; }
Font TextEditor::font() const { return m_impl->typeSetter.font(); }

void TextEditor::setFont(const Font& font)
{
    m_impl->typeSetter.setFont(font);
    m_impl->render.font = font;
    m_impl->setDirty();
}

const std::string& TextEditor::text() const { return m_impl->text; }

void TextEditor::setText(std::string_view text)
{
    Impl& m = *m_impl;
    m.text.assign(Utf8Text_UpToNul(text));
    // Selections are dropped rather than remapped onto the new text.
    m.selections.clear();
    m.closeGroup();
    // Colours past the new text are dropped so the store never outgrows it.
    CharacterColors_Remove(m.colors(), m.text.size(), CharacterColors_Length(m.colors()));
    m.setDirty();
}

const std::vector<TextEditor::Selection>& TextEditor::selections() const { return m_impl->selections; }

void TextEditor::setSelections(const std::vector<Selection>& selections)
{
    Impl& m = *m_impl;
    m.closeGroup();
    // Layout is brought up to date first, since each selection's goalX is taken from caretX below.
    m.ensureLayout();
    std::vector<Selection> list;
    list.reserve(selections.size());
    for (Selection s : selections) {
        // Clamped to the text and widened to whole characters.
        auto fit = [&](Position p) {
            u64 o = m.clampPosition(p).offset();
            u64 f = Utf8Text_Floor(m.text, o);
            // A position already on a boundary keeps its own index/edge form. An offset inside a
            // character moves to that character's start, so offset 1 inside a two-byte character
            // at 0 becomes {0, 0}.
            return f == o ? m.clampPosition(p) : positionAt(f);
        };
        s.anchor = fit(s.anchor);
        s.caret = fit(s.caret);
        s.goalX = m.caretX(s.caret);
        list.push_back(s);
    }
    // Incoming selections may be unsorted or overlapping, and merging restores the sorted,
    // disjoint order that addSelection's search relies on. No selectionChanged notification is
    // sent.
    Impl::mergeSelections(list);
    m.selections = std::move(list);
    m.geometryDirty = m.displayNeeded = true;
}

void TextEditor::selectAll()
{
    Impl& m = *m_impl;
    std::vector<Selection> old = m.selections;
    Selection s{{0, 0}, m.endOfText(), m.caretX({0, 0})};
    m.selections.assign(1, s);
    m.geometryDirty = m.displayNeeded = true;
    // Only a real change closes the undo group and notifies the delegate.
    if (!Impl::selectionsEqual(old, m.selections)) m.selectionChanged();
}

void TextEditor::clearSelections() { setSelections({}); }
Rect TextEditor::maxSize() const { return m_impl->typeSetter.maxSize(); }

// Each generated setter returns early when the value is unchanged, so repeated calls cause no
// relayout.
#define TEXT_EDITOR_PROPERTY(Get, Set, Type)                                                                           \
    Type TextEditor::Get() const { return m_impl->typeSetter.Get(); }                                                  \
    void TextEditor::Set(Type value)                                                                                   \
    {                                                                                                                  \
        if (m_impl->typeSetter.Get() == value) return;                                                                 \
        m_impl->typeSetter.Set(value);                                                                                 \
        m_impl->setDirty();                                                                                            \
    }
TEXT_EDITOR_PROPERTY(horizontalAlignment, setHorizontalAlignment, u32)
TEXT_EDITOR_PROPERTY(verticalAlignment, setVerticalAlignment, u32)
TEXT_EDITOR_PROPERTY(lineBreakMode, setLineBreakMode, u32)
TEXT_EDITOR_PROPERTY(truncationMode, setTruncationMode, u32)
#undef TEXT_EDITOR_PROPERTY

void TextEditor::setMaxSize(const Rect& box)
{
    if (m_impl->typeSetter.maxSize() == box) return;
    m_impl->typeSetter.setMaxSize(box);
    m_impl->setDirty();
}

void TextEditor::clearCharacterColors()
{
    CharacterColors_ClearAll(m_impl->colors());
    // Colours do not affect layout, so only a redraw is requested.
    m_impl->displayNeeded = true;
}

void TextEditor::clearCharacterColors(u64 a, u64 b)
{
    CharacterColors_ClearRange(m_impl->colors(), a, b);
    m_impl->displayNeeded = true;
}

static TextColorEntry ToEntry(const TextEditor::TextColor& c)
{
    TextColorEntry e;
    e.color[0] = c.red;
    e.color[1] = c.green;
    e.color[2] = c.blue;
    e.color[3] = c.alpha;
    e.reserved = c.flag;
    return e;
}

void TextEditor::setTextColor(const TextColor& color)
{
    Impl& m = *m_impl;
    m.textColor = color;
    TextColorEntry e = ToEntry(color);
    // The render run gets its own copy of the channels and the flag, while textColor keeps the
    // original for characterColor.
    std::copy(e.color, e.color + 4, m.render.defaultColor);
    m.render.reserved = color.flag;
    m.displayNeeded = true;
}

const TextEditor::TextColor& TextEditor::textColor() const { return m_impl->textColor; }

void TextEditor::setCharacterColor(const TextColor& color, u64 a, u64 b)
{
    CharacterColors_SetRange(m_impl->colors(), ToEntry(color), a, b, m_impl->text.size());
    m_impl->displayNeeded = true;
}

TextEditor::TextColor TextEditor::characterColor(u64 i) const
{
    TextColorEntry e = CharacterColors_At(m_impl->colors(), i);
    // An unset entry, including any index past the stored length, reports the editor's text
    // colour.
    if (!e.set) return m_impl->textColor;
    return {e.color[0], e.color[1], e.color[2], e.color[3], u8(e.reserved)};
}

void TextEditor::clearText() { m_impl->clearText(); }

bool TextEditor::insertText(std::string_view text)
{
    // A non-empty insertion under GROUP_NONE closes any open typing group, so each call is an undo
    // step of its own.
    return m_impl->insertTextAtSelections(Utf8Text_UpToNul(text), Impl::GROUP_NONE);
}

bool TextEditor::replace(u64 position, u64 length, std::string_view text)
{
    return m_impl->replace(position, length, Utf8Text_UpToNul(text));
}

bool TextEditor::keyUp(const KeyEvent&) { return true; }
bool TextEditor::mouseUp(const MouseEvent&) { return true; }
bool TextEditor::needsDisplay() const { return m_impl->displayNeeded; }

TextRun& TextEditor::layout()
{
    // The caller draws from the returned run, so displayNeeded is cleared once that run is
    // current.
    m_impl->ensureLayout();
    m_impl->ensureGeometry();
    m_impl->displayNeeded = false;
    return m_impl->render;
}

void TextEditor::nothing() {}

void TextEditor::closeUndoGroup() { m_impl->closeGroup(); }

TextEditor::Position TextEditor::hitTest(float x, float y)
{
    m_impl->ensureLayout();
    // The hit is clamped, so a click outside the text still yields a position within it.
    return m_impl->clampPosition(m_impl->hitTest(x, y));
}

} // namespace zv
