// What the text-edit fuzz target runs on one input: the bytes become a start
// text (UTF-8, bad bytes and cut sequences mixed in), 1-50 carets, a few
// coloured ranges and a sequence of typing, deleting, caret moves, replace,
// select all, Escape, undo and redo on a text model over a fake atlas. After
// every step the selections must be sorted, apart and on character
// boundaries, and the modelled steps must agree with a small reference
// model (a string and offset pairs, changed last selection first). At the
// end, undoing every step gives back the start exactly (text, selections,
// colours) and redoing them the end. Shared with the property test and the
// corpus replay.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "controls/text/text_editor.h"
#include "render/text/string_decoder.h"
#include "render/text/type_setter.h"
#include "tests/support/fake_font_atlas.h"

namespace text_edit_fuzz {

using zv::TextEditor;
using Pairs = std::vector<std::pair<u64, u64>>; // anchor, caret

// Prints the reason and aborts, so the fuzzer or the test that replays the corpus records the
// input as a crash.
[[noreturn]] inline void Fail(const std::string& what)
{
    fprintf(stderr, "text_edit_fuzz: %s\n", what.c_str());
    abort();
}

// The start text and the replace and insert steps draw from these pieces, choosing with an input
// byte modulo the table size, so edits can bring in the same bad bytes as the start text.
inline const char* const kPieces[] = {"a",    "Z",    " ",    "\n",   "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E",
                                      "\xFF", "\xC3", "\x80", "\xA9", "ab",       "_x",           "\t"};
// Code points typed as KEY_CHARACTER; the typing step encodes each entry above 0x7F by hand, with
// its last branch as the fallback, so an entry added here needs its own branch there.
inline const u32 kTyped[] = {'a', 'B', ' ', '_', 0xE9, 0x20AC, 0x1D11E, '.'};

// The reference: the text as a string, selections as offset pairs.
struct Reference {
    std::string text;
    Pairs sels;

    // One flag per byte offset plus one for the end, set where the decoder starts a character; the
    // end is always set. Inside a two-byte character starting at offset 1, offset 2 stays false.
    std::vector<bool> boundaries() const
    {
        std::vector<bool> b(text.size() + 1, false);
        zv::StringDecoder d(text, zv::TEXT_ENCODING_UTF8);
        for (auto it = d.iterator(); it.hasNext();) b[it.next().index] = true;
        b[text.size()] = true;
        return b;
    }
    // Clamps to the text size, then walks left to the nearest start. The walk relies on offset 0
    // being marked, since the first decoded character begins there. It rebuilds the flags on every
    // call.
    u64 floorB(u64 o) const
    {
        std::vector<bool> b = boundaries();
        o = std::min<u64>(o, text.size());
        while (!b[o]) o--;
        return o;
    }
    // Walks right and stops at the text size at the latest, because the end is always marked.
    u64 ceilB(u64 o) const
    {
        std::vector<bool> b = boundaries();
        while (o < text.size() && !b[o]) o++;
        return o;
    }
    // One character back or forward, clamped at 0 and at the end, so a caret at either edge stays
    // where it is.
    u64 prevB(u64 o) const { return o == 0 ? 0 : floorB(o - 1); }
    u64 nextB(u64 o) const { return o >= text.size() ? text.size() : ceilB(o + 1); }

    // Ends floored onto boundaries, then sorted and merged: merged ones turn forward.
    void normalize()
    {
        for (auto& [a, c] : sels) {
            a = floorB(a);
            c = floorB(c);
        }
        std::stable_sort(sels.begin(), sels.end(),
                         [](auto& x, auto& y) { return std::min(x.first, x.second) < std::min(y.first, y.second); });
        Pairs out;
        for (auto s : sels) {
            u64 lo = std::min(s.first, s.second), hi = std::max(s.first, s.second);
            if (!out.empty()) {
                auto& last = out.back();
                u64 llo = std::min(last.first, last.second), lhi = std::max(last.first, last.second);
                // Touching selections merge too, since lo equal to lhi passes. This matches the
                // editor, whose neighbours may never touch. For example, (2,5) then (5,3) gives lo
                // 3, which is at most 5, so the result is the forward pair (2,5).
                if (lo <= lhi) {
                    last = {llo, std::max(lhi, hi)};
                    continue;
                }
            }
            out.push_back(s);
        }
        sels = out;
    }

    // Each selection's range [from, to) becomes with, the caret lands at
    // from + caretAfter; applied last selection first.
    template <class RangeOf>
    void edit(RangeOf rangeOf, const std::string& with)
    {
        // All ranges are taken from the selections before anything changes, because replacing text
        // shifts every later offset.
        std::vector<std::pair<u64, u64>> ranges;
        std::vector<u64> carets;
        for (auto [a, c] : sels) {
            auto [from, to, caret] = rangeOf(std::min(a, c), std::max(a, c));
            ranges.push_back({from, to});
            carets.push_back(caret);
        }
        // Replacing back to front keeps the offsets of earlier ranges valid. This relies on the
        // selections being sorted and apart, which normalize keeps.
        for (size_t k = ranges.size(); k-- > 0;)
            text.replace(ranges[k].first, ranges[k].second - ranges[k].first, with);
        // Each caret is moved by the growth of all earlier ranges. In "abcde" with carets at 1 and
        // 4, backspace deletes [0,1) and [3,4) and gives carets 0 and 3. The text becomes "bce",
        // the first caret stays at 0, the shift becomes -1, and the second lands at 2, just before
        // 'e'.
        i64 shift = 0;
        for (size_t k = 0; k < ranges.size(); k++) {
            u64 at = u64(i64(carets[k]) + shift);
            sels[k] = {at, at};
            shift += i64(with.size()) - i64(ranges[k].second - ranges[k].first);
        }
        // Carets can coincide after an edit, for example when two deletes meet, and normalize
        // merges them.
        normalize();
    }

    void type(const std::string& s)
    {
        // The caret lands just after the inserted bytes at each selection.
        edit([&](u64 lo, u64 hi) { return std::tuple{lo, hi, lo + s.size()}; }, s);
    }
    // Deleting in an empty text leaves one caret at 0.
    bool emptyDelete()
    {
        if (!text.empty()) return false;
        sels = {{0, 0}};
        return true;
    }
    void backspace()
    {
        if (emptyDelete()) return;
        edit(
            [&](u64 lo, u64 hi) {
                // A non-empty selection deletes itself. A caret deletes the character before it;
                // at offset 0 prevB gives 0, so the range is empty and the text stays the same.
                return lo < hi ? std::tuple{lo, hi, lo} : std::tuple{prevB(lo), lo, prevB(lo)};
            },
            "");
    }
    void del()
    {
        if (emptyDelete()) return;
        // At the end of the text nextB returns the size, so the range is empty and nothing is
        // removed.
        edit([&](u64 lo, u64 hi) { return lo < hi ? std::tuple{lo, hi, lo} : std::tuple{lo, nextB(lo), lo}; }, "");
    }
    void move(bool right, bool shift)
    {
        // With shift only the caret moves and the anchor stays. Without shift, a caret steps one
        // character and a non-empty selection collapses onto its right or left end without
        // stepping.
        for (auto& [a, c] : sels) {
            if (shift) {
                c = right ? nextB(c) : prevB(c);
            } else if (a == c) {
                a = c = right ? nextB(c) : prevB(c);
            } else {
                a = c = right ? std::max(a, c) : std::min(a, c);
            }
        }
        normalize();
    }
    // Returns false when the range leaves the text or the replacement would change nothing. In
    // both cases the selections are left untouched.
    bool replace(u64 p, u64 l, const std::string& with)
    {
        u64 n = text.size();
        if (p > n || l > n - p) return false;
        // The range widens outward to character starts; the end is taken before p is floored. With
        // a two-byte character at 0..2, p=1 and l=0 gives e=2, p=0 and l=2.
        u64 e = ceilB(p + l);
        p = floorB(p);
        l = e - p;
        if (l == with.size() && text.compare(p, l, with) == 0) return false;
        i64 delta = i64(with.size()) - i64(l);
        u64 newLength = u64(i64(n) + delta);
        // Offsets at or after the range end shift by delta. For an empty range, an offset at p
        // shifts too, so a caret at the insertion point ends after the new text. Offsets strictly
        // inside collapse to p. In "abcd", replacing p=1 and l=2 with "x" gives delta -1: offset 3
        // becomes 2, offset 2 becomes 1 and offset 1 stays.
        auto map = [&](u64 o) {
            if (l == 0 ? o >= p : o >= p + l)
                o = u64(std::max<i64>(i64(o) + delta, 0));
            else if (o > p)
                o = p;
            return std::min(o, newLength);
        };
        text.replace(p, l, with);
        for (auto& [a, c] : sels) {
            a = map(a);
            c = map(c);
        }
        normalize();
        return true;
    }
};

// The input cursor. Reads past the end give 0 instead of failing, so a short input still drives
// every read.
struct Bytes {
    const u8* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    u8 next() { return at < size ? data[at++] : 0; }
};

// The editor's selections as (anchor, caret) byte offsets, in the editor's order, in the same form
// as Reference::sels.
inline Pairs Offsets(const TextEditor& e)
{
    Pairs out;
    for (const auto& s : e.selections()) out.push_back({s.anchor.offset(), s.caret.offset()});
    return out;
}

// Formats pairs as "anchor,caret " for failure messages.
inline std::string Show(const Pairs& p)
{
    std::string s;
    for (auto [a, c] : p) s += std::to_string(a) + "," + std::to_string(c) + " ";
    return s;
}

// The editor lays out again only the paragraphs an edit touched; its
// records, lines and bounds must be exactly those of a whole layout.
inline void CheckLayout(const TextEditor& e, const zv::TextRun& run, int step)
{
    zv::TypeSetter whole;
    whole.setEncoding(zv::TEXT_ENCODING_UTF8);
    whole.setFont(e.font());
    whole.setMaxSize(e.maxSize());
    whole.setHorizontalAlignment(e.horizontalAlignment());
    whole.setVerticalAlignment(e.verticalAlignment());
    whole.setLineBreakMode(e.lineBreakMode());
    whole.setTruncationMode(e.truncationMode());
    // The expected layout comes from a fresh TypeSetter given every layout setting the editor has,
    // so any difference must come from the partial layout.
    zv::TypeSetter::Result want = whole.layout(e.text());
    auto fail = [&](const std::string& what, u64 i) {
        Fail("layout differs from a whole layout at step " + std::to_string(step) + ": " + what + " " +
             std::to_string(i));
    };
    if (want.glyphs.size() != run.glyphs.size()) fail("record count", run.glyphs.size());
    for (u64 i = 0; i < want.glyphs.size(); i++) {
        const auto &a = want.glyphs[i], &b = run.glyphs[i];
        // Floats are compared with !=, so the partial layout must reproduce the whole layout's
        // values exactly, not just closely.
        if (a.codepoint != b.codepoint || a.index != b.index || a.line != b.line || !(a.rect == b.rect) ||
            a.originX != b.originX || a.originY != b.originY || a.visible != b.visible)
            fail("record", i);
    }
    if (want.lines.size() != run.lines.size()) fail("line count", run.lines.size());
    for (u64 i = 0; i < want.lines.size(); i++) {
        const auto &a = want.lines[i], &b = run.lines[i];
        if (a.begin != b.begin || a.end != b.end || !(a.rect == b.rect)) fail("line", i);
    }
    // Only the number of ellipsis glyphs is compared, not their contents.
    if (want.ellipsis.size() != run.ellipsis.size()) fail("ellipsis", 0);
    if (!(want.bounds == run.bounds)) fail("bounds", 0);
}

inline void CheckInvariant(TextEditor& e, const Reference& ref, int step)
{
    // The reference holds the editor's text at this point, either checked equal or copied from the
    // editor, so these flags index the editor's text.
    std::vector<bool> b = ref.boundaries();
    const auto& sels = e.selections();
    for (size_t i = 0; i < sels.size(); i++) {
        u64 a = sels[i].anchor.offset(), c = sels[i].caret.offset();
        if (a > e.text().size() || c > e.text().size()) Fail("a selection past the text, step " + std::to_string(step));
        if (!b[a] || !b[c]) Fail("a selection inside a character, step " + std::to_string(step));
        // The previous end must lie strictly before the next start; equal offsets count as
        // touching and fail.
        if (i && sels[i - 1].end().offset() >= sels[i].start().offset())
            Fail("selections out of order or touching, step " + std::to_string(step));
    }
    const zv::TextRun& run = e.layout();
    // The editor's layout keeps one record per byte of text, so a bad byte still gets a record.
    if (run.glyphs.size() != e.text().size()) Fail("not one record per byte");
    if (run.frontRects.size() != sels.size()) Fail("not one caret rectangle per selection");
    CheckLayout(e, run, step);
}

// The snapshot that undo and redo are checked against. It holds one colour per byte of text.
struct State {
    std::string text;
    Pairs sels;
    std::vector<TextEditor::TextColor> colors;
};

inline State Capture(const TextEditor& e)
{
    State s{e.text(), Offsets(e), {}};
    for (u64 i = 0; i < e.text().size(); i++) s.colors.push_back(e.characterColor(i));
    return s;
}

inline void Expect(const State& want, const State& got, const char* what)
{
    if (want.text != got.text) Fail(std::string(what) + ": text differs");
    if (want.sels != got.sels)
        Fail(std::string(what) + ": selections differ: " + Show(want.sels) + "/ " + Show(got.sels));
    if (want.colors != got.colors) Fail(std::string(what) + ": colours differ");
}

// Inputs under 3 bytes are skipped. The byte order is: piece count (mod 24), one byte per piece,
// width, caret count, then per caret an anchor byte, a flag byte and, when the flag is odd, a
// caret byte.
inline void Run(const u8* data, size_t size)
{
    if (size < 3) return;
    FakeFontLoader::Install();
    Bytes in{data, size};
    Reference ref;
    int pieces = in.next() % 24;
    for (int i = 0; i < pieces; i++) ref.text += kPieces[in.next() % std::size(kPieces)];
    TextEditor e;
    e.setText(ref.text);
    u8 width = in.next();
    // The width ranges from 40 to 295.
    e.setMaxSize({0, 0, float(40 + width), 1e9f}); // some lines wrap
    // Alignment is 0, 1 or 2.
    e.setHorizontalAlignment(width % 3);
    // Between 1 and 50 selections.
    int carets = 1 + in.next() % 50;
    std::vector<bool> b = ref.boundaries();
    for (int i = 0; i < carets; i++) {
        // Offsets are floored onto character starts before being handed to the editor, so the
        // editor only ever receives valid positions.
        u64 a = ref.floorB(in.next() % (ref.text.size() + 1)), c = a;
        if (in.next() & 1) c = ref.floorB(in.next() % (ref.text.size() + 1));
        ref.sels.push_back({a, c});
    }
    std::vector<TextEditor::Selection> sels;
    // The editor gets the raw, unsorted list. The reference's normalize must reproduce the
    // editor's own sorting and merging, which the check below confirms.
    for (auto [a, c] : ref.sels) sels.push_back({TextEditor::positionAt(a), TextEditor::positionAt(c), 0});
    e.setSelections(sels);
    ref.normalize();
    // Zero to two colour ranges, each starting at most at the text size with a length of 0 to 7
    // bytes; the last field of each colour is the loop counter.
    for (int i = in.next() % 3; i > 0; i--) {
        u64 a = in.next() % (ref.text.size() + 1);
        e.setCharacterColor({float(in.next()) / 255, 0.5f, 0, 1, u8(i)}, a, a + in.next() % 8);
    }
    if (Offsets(e) != ref.sels) Fail("start selections differ: " + Show(ref.sels) + "/ " + Show(Offsets(e)));
    // The start selections can still be replaced once the first recorded step is known, or when
    // nothing was recorded at all.
    State start = Capture(e);
    auto* undo = e.undoManager();
    using K = TextEditor;
    const u8 SHIFT = zv::keyboard::MOD_SHIFT, OPT = zv::keyboard::MOD_OPTION, CMD = zv::keyboard::MOD_COMMAND;
    // At most 400 steps; the loop ends when the input runs out.
    for (int step = 0; in.more() && step < 400; step++) {
        // The start selections are those before the step that opens the history.
        bool opening = undo->history().empty() && undo->openGroups() == 0;
        Pairs before = Offsets(e);
        u8 op = in.next();
        bool modelled = true;
        // Cases 0 to 14 are listed, so the default branch handles 15 alone.
        switch (op % 16) {
        case 0:
        case 1: {
            // The byte is read before the empty-selections check, so how many bytes this step uses
            // does not depend on the editor's state.
            u32 c = kTyped[in.next() % std::size(kTyped)];
            if (e.selections().empty()) break; // it would open an empty typing group
            e.keyDown({K::KEY_CHARACTER, c, 0});
            std::string bytes;
            zv::StringDecoder d(e.text(), zv::TEXT_ENCODING_UTF8);
            // Code points below 0x80 are a single byte.
            if (c < 0x80)
                bytes = std::string(1, char(c));
            else
                bytes = c == 0xE9 ? "\xC3\xA9" : c == 0x20AC ? "\xE2\x82\xAC" : "\xF0\x9D\x84\x9E";
            ref.type(bytes);
            break;
        }
        case 2: e.keyDown({K::KEY_BACKSPACE, 0, 0}), ref.backspace(); break;
        case 3: e.keyDown({K::KEY_DELETE, 0, 0}), ref.del(); break;
        case 4: e.keyDown({K::KEY_LEFT, 0, 0}), ref.move(false, false); break;
        case 5: e.keyDown({K::KEY_RIGHT, 0, 0}), ref.move(true, false); break;
        case 6: e.keyDown({K::KEY_LEFT, 0, SHIFT}), ref.move(false, true); break;
        case 7: e.keyDown({K::KEY_RIGHT, 0, SHIFT}), ref.move(true, true); break;
        case 8: {
            // p can be one past the text end, so the out-of-range answer is exercised as well; l
            // is 0 to 5.
            u64 p = in.next() % (ref.text.size() + 2), l = in.next() % 6;
            std::string with = in.next() & 1 ? kPieces[in.next() % std::size(kPieces)] : "";
            if (e.selections().empty()) break; // such a change has no undo step
            bool done = e.replace(p, l, with);
            // Both sides must agree on whether a change happened.
            if (done != ref.replace(p, l, with)) Fail("replace answered differently");
            break;
        }
        case 9: {
            std::string with = kPieces[in.next() % std::size(kPieces)];
            // Modelled as typing the piece at every selection.
            e.insertText(with);
            ref.type(with);
            break;
        }
        case 10:
            e.keyDown({K::KEY_CHARACTER, 'a', CMD});
            // Select all leaves one forward selection covering the whole text.
            ref.sels = {{0, ref.text.size()}};
            break;
        case 11:
            e.keyDown({K::KEY_ESCAPE, 0, 0});
            // With several selections, Escape leaves a caret at the last one's caret. With a
            // single selection the reference is unchanged, so the editor must not change it
            // either.
            if (ref.sels.size() >= 2) ref.sels = {{ref.sels.back().second, ref.sels.back().second}};
            break;
        // Undo and redo are not modelled; the reference takes the editor's result after the step.
        case 12: e.keyDown({K::KEY_CHARACTER, 'z', CMD}), modelled = false; break;
        case 13: e.keyDown({K::KEY_CHARACTER, 'z', u8(CMD | SHIFT)}), modelled = false; break;
        case 14: {
            // Steps the reference does not model: vertical, word and line moves and deletes.
            static const TextEditor::KeyEvent keys[] = {
                {K::KEY_UP, 0, 0},       {K::KEY_DOWN, 0, SHIFT},    {K::KEY_LEFT, 0, OPT},
                {K::KEY_RIGHT, 0, OPT},  {K::KEY_BACKSPACE, 0, OPT}, {K::KEY_BACKSPACE, 0, CMD},
                {K::KEY_DELETE, 0, OPT}, {K::KEY_RIGHT, 0, CMD},     {K::KEY_LEFT, 0, u8(CMD | SHIFT)},
                {K::KEY_RETURN, 0, 0},   {K::KEY_TAB, 0, 0},         {K::KEY_DOWN, 0, CMD},
            };
            e.keyDown(keys[in.next() % std::size(keys)]);
            modelled = false;
            break;
        }
        // A click of 1 to 3 counts at x from 0 to 255 and y from 0 to 127.5, sometimes followed by
        // a drag 30 lower, optionally with the option modifier.
        default: {
            u32 count = 1 + in.next() % 3;
            float x = float(in.next()), y = float(in.next()) / 2;
            e.mouseDown({0, count, 0, x, y});
            if (in.next() & 1) e.mouseDragged({0, 1, u32(in.next() & 1 ? OPT : 0), float(in.next()), y + 30});
            modelled = false;
        }
        }
        // Modelled steps must match exactly. Other steps hand their result to the reference, so
        // the next modelled step starts from the same state.
        if (modelled) {
            if (e.text() != ref.text) Fail("text differs from the reference at step " + std::to_string(step));
            if (Offsets(e) != ref.sels)
                Fail("selections differ at step " + std::to_string(step) + ": " + Show(ref.sels) + "/ " +
                     Show(Offsets(e)));
        } else {
            ref.text = e.text();
            ref.sels = Offsets(e);
        }
        CheckInvariant(e, ref, step);
        // If this step recorded first, undoing everything must restore the selections from before
        // it. A redo is left out because it moves an existing entry back rather than recording a
        // new step.
        if (opening && op % 16 != 13 && (!undo->history().empty() || undo->openGroups() > 0)) start.sels = before;
        // Setting TEXT_EDIT_TRACE prints each step's text, selections and history size.
        if (getenv("TEXT_EDIT_TRACE"))
            fprintf(stderr, "step %d op %d: \"%s\" %s history %zu\n", step, op % 16, e.text().c_str(),
                    Show(Offsets(e)).c_str(), undo->history().size());
    }
    // Undo everything, redo everything, and once more to pin the end state.
    e.closeUndoGroup();
    auto undoAll = [&] {
        while (!undo->history().empty()) e.keyDown({K::KEY_CHARACTER, 'z', CMD});
    };
    auto redoAll = [&] {
        while (!undo->redoList().empty()) e.keyDown({K::KEY_CHARACTER, 'z', u8(CMD | SHIFT)});
    };
    // Undo steps issued during the run may have left entries on the redo list; redoing them first
    // makes the end state the fully redone one.
    redoAll();
    if (undo->history().empty()) start.sels = Offsets(e); // nothing was recorded
    State end = Capture(e);
    undoAll();
    Expect(start, Capture(e), "undoing every step");
    redoAll();
    State redone = Capture(e);
    // Selections after redoing are not compared with end; instead, redone becomes the reference
    // for the second round below.
    if (redone.text != end.text || redone.colors != end.colors) Fail("redoing every step: text or colours differ");
    undoAll();
    Expect(start, Capture(e), "undoing every step again");
    redoAll();
    Expect(redone, Capture(e), "redoing every step again");
}

} // namespace text_edit_fuzz
