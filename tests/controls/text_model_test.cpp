// The text model's tables: (text, selections, operation) -> (text,
// selections), over the fake atlas (advance 10, space 5, line height 20).
#include <gtest/gtest.h>

#include <functional>

#include "render/text/string_decoder.h"
#include "tests/controls/text_model_support.h"

using namespace text_model;
using namespace zv::keyboard;
using zv::TextEditor;

namespace {

// One table case: the starting text and selections as byte offsets (anchor, caret), an operation
// to run, and the text and selections expected after it. A null operation checks only what
// setSelections does to the list it is given.
struct Row {
    const char* name;
    std::string text;
    Pairs selections;
    std::function<void(TextEditor&)> op;
    std::string expectText;
    Pairs expectSelections;
};

// The keys are copied into the returned lambda, which sends them to keyDown one at a time in
// order. This lets a row chain presses, such as Cmd+Left followed by Cmd+Shift+Right.
auto Keys(std::vector<TextEditor::KeyEvent> keys)
{
    return [keys](TextEditor& e) {
        for (const auto& k : keys) e.keyDown(k);
    };
}

auto Click(float x, float y, u32 count)
{
    return [=](TextEditor& e) { e.mouseDown({0, count, 0, x, y}); };
}

// These are raw UTF-8 bytes, so offsets count bytes: kE is two bytes, kEuro three and kClef four.
// In "a" + kE + "b" the 'b' therefore sits at offset 3.
const std::string kE = "\xC3\xA9";            // é
const std::string kEuro = "\xE2\x82\xAC";     // €
const std::string kClef = "\xF0\x9D\x84\x9E"; // a four-byte character
// Short names for the modifier masks, combined with | where a row needs two, as in CMD | SHIFT.
const u8 OPT = MOD_OPTION, CMD = MOD_COMMAND, SHIFT = MOD_SHIFT;

} // namespace

// Each row starts from a fresh editor, so no undo history or goal column carries over between
// rows. Worked example for the first row: "wxyz" with carets at 1 and 3 takes "ab" at each caret.
// The first caret ends at 1 + 2 = 3, and the second at its own 3 + 2 plus the 2 bytes inserted
// before it, giving 7.
TEST(TextModel, OperationTable)
{
    // The rows' names and results fix the key codes: 12 deletes backwards, 13 forwards, 5 to 8
    // move left, right, up and down, and 10 is Escape. In "command backspace, line starts taken
    // first", the caret at 1 takes "a" and the caret at 6 takes "de" back to its line start at 4,
    // leaving "bc\n" with carets at 0 and 3. Shift+Right turns 1,2 and 3,4 into 1,3 and 3,5, which
    // touch at 3 and merge into 1,5.
    const Row rows[] = {
        // Edit operations.
        {"insert at two carets",
         "wxyz",
         {{1, 1}, {3, 3}},
         [](TextEditor& e) { e.insertText("ab"); },
         "wabxyabz",
         {{3, 3}, {7, 7}}},
        {"type over two selections", "abcdefgh", {{0, 2}, {4, 6}}, Keys({Char('X')}), "XcdXgh", {{1, 1}, {4, 4}}},
        {"backspace at 0 and 3", "abc", {{0, 0}, {3, 3}}, Keys({Key(12)}), "ab", {{0, 0}, {2, 2}}},
        {"option backspace takes the word", "foo bar", {{7, 7}}, Keys({Key(12, OPT)}), "foo ", {{4, 4}}},
        {"command backspace takes the line start", "ab cd\nef", {{5, 5}}, Keys({Key(12, CMD)}), "\nef", {{0, 0}}},
        {"command backspace, line starts taken first",
         "abc\nde",
         {{1, 1}, {6, 6}},
         Keys({Key(12, CMD)}),
         "bc\n",
         {{0, 0}, {3, 3}}},
        {"command backspace, two carets on one line", "abcd", {{1, 1}, {3, 3}}, Keys({Key(12, CMD)}), "d", {{0, 0}}},
        {"forward delete deletes forwards", "abc", {{1, 1}}, Keys({Key(13)}), "ac", {{1, 1}}},
        {"forward delete at the end", "abc", {{3, 3}}, Keys({Key(13)}), "abc", {{3, 3}}},
        {"forward delete of a selection", "abcd", {{1, 3}}, Keys({Key(13)}), "ad", {{1, 1}}},
        {"option delete stops at the next caret", "foobar", {{0, 0}, {3, 3}}, Keys({Key(13, OPT)}), "", {{0, 0}}},
        {"replace moves carets inside to the start",
         "abcdef",
         {{3, 3}, {6, 6}},
         [](TextEditor& e) { e.replace(1, 3, "X"); },
         "aXef",
         {{1, 1}, {4, 4}}},
        // Movement.
        {"empty text keeps the caret",
         "",
         {{0, 0}},
         Keys({Key(5), Key(6), Key(7), Key(8), Key(5, CMD), Key(6, CMD), Key(7, CMD), Key(8, CMD)}),
         "",
         {{0, 0}}},
        {"select all of nothing", "", {{0, 0}}, Keys({Char('a', CMD)}), "", {{0, 0}}},
        {"carets that meet merge", "abc", {{0, 0}, {1, 1}}, Keys({Key(5)}), "abc", {{0, 0}}},
        {"touching after shift merge forwards", "abcdef", {{1, 2}, {3, 4}}, Keys({Key(6, SHIFT)}), "abcdef", {{1, 5}}},
        {"up from the first line", "abc\ndef", {{2, 2}}, Keys({Key(7)}), "abc\ndef", {{0, 0}}},
        {"down from the last line", "abc\ndef", {{5, 5}}, Keys({Key(8)}), "abc\ndef", {{7, 7}}},
        {"down keeps the column through a short line",
         "abcd\nx\nabcd",
         {{3, 3}},
         Keys({Key(8), Key(8)}),
         "abcd\nx\nabcd",
         {{10, 10}}},
        {"command up and down", "ab\ncd", {{1, 1}, {4, 4}}, Keys({Key(8, CMD)}), "ab\ncd", {{5, 5}}},
        {"command left and right", "ab cd", {{3, 3}}, Keys({Key(5, CMD), Key(6, CMD | SHIFT)}), "ab cd", {{0, 5}}},
        {"escape keeps the last caret", "abcdef", {{0, 1}, {2, 3}, {4, 5}}, Keys({Key(10)}), "abcdef", {{5, 5}}},
        {"escape with one selection", "abcdef", {{0, 2}}, Keys({Key(10)}), "abcdef", {{0, 2}}},
        {"option right, lower then upper", "fooBar", {{0, 0}}, Keys({Key(6, OPT)}), "fooBar", {{3, 3}}},
        {"option right through an acronym", "myURL", {{0, 0}}, Keys({Key(6, OPT), Key(6, OPT)}), "myURL", {{3, 3}}},
        {"option right to the end", "myURL", {{3, 3}}, Keys({Key(6, OPT)}), "myURL", {{5, 5}}},
        {"option left", "foo bar", {{7, 7}}, Keys({Key(5, OPT)}), "foo bar", {{4, 4}}},
        // Mouse.
        {"double click on punctuation", "a.b", {}, Click(12, 10, 2), "a.b", {{1, 2}}},
        {"double click on spaces", "a   b", {}, Click(14, 10, 2), "a   b", {{1, 4}}},
        {"double click at the end", "ab", {}, Click(100, 10, 2), "ab", {{2, 2}}},
        {"triple click takes the visual line", "ab cd\nef", {}, Click(12, 10, 3), "ab cd\nef", {{0, 5}}},
        {"click below the text", "ab\ncd", {}, Click(3, 100, 1), "ab\ncd", {{5, 5}}},
        // Whole characters.
        {"left over e acute", "a" + kE + "b", {{3, 3}}, Keys({Key(5)}), "a" + kE + "b", {{1, 1}}},
        {"right over e acute", "a" + kE + "b", {{1, 1}}, Keys({Key(6)}), "a" + kE + "b", {{3, 3}}},
        {"shift right over the euro", kEuro + "x", {{0, 0}}, Keys({Key(6, SHIFT)}), kEuro + "x", {{0, 3}}},
        {"backspace over the euro", "a" + kEuro, {{4, 4}}, Keys({Key(12)}), "a", {{1, 1}}},
        {"delete over a four-byte character", kClef + "x", {{0, 0}}, Keys({Key(13)}), "x", {{0, 0}}},
        {"left over a four-byte character", "x" + kClef, {{5, 5}}, Keys({Key(5)}), "x" + kClef, {{1, 1}}},
        {"click in the second half of e acute", kE, {}, Click(7, 10, 1), kE, {{2, 2}}},
        {"click in the first half of e acute", kE, {}, Click(3, 10, 1), kE, {{0, 0}}},
        {"a lone FF is one character",
         "a\xFF"
         "b",
         {{2, 2}},
         Keys({Key(12)}),
         "ab",
         {{1, 1}}},
        {"a cut sequence is one character", "a\xC3", {{2, 2}}, Keys({Key(5)}), "a\xC3", {{1, 1}}},
        {"backspace over a cut sequence", "a\xC3", {{2, 2}}, Keys({Key(12)}), "a", {{1, 1}}},
        {"typing a code point inserts its bytes", "ab", {{1, 1}}, Keys({Char(0xE9)}), "a" + kE + "b", {{3, 3}}},
        {"typing a four-byte code point", "", {{0, 0}}, Keys({Char(0x1D11E)}), kClef, {{4, 4}}},
        {"a selection inside a character widens", kEuro, {{1, 2}}, nullptr, kEuro, {{0, 0}}},
        {"replace inside a character takes all of it",
         "a" + kEuro + "b",
         {{5, 5}},
         [](TextEditor& e) { e.replace(2, 1, "X"); },
         "aXb",
         {{3, 3}}},
        {"option backspace keeps characters whole", "x " + kE + kE, {{6, 6}}, Keys({Key(12, OPT)}), "x ", {{2, 2}}},
        // Merging as selections go in.
        {"overlapping selections merge", "abcdef", {{0, 3}, {2, 5}}, nullptr, "abcdef", {{0, 5}}},
        {"touching selections merge", "abcdef", {{0, 2}, {2, 4}}, nullptr, "abcdef", {{0, 4}}},
        {"a backward selection keeps its direction", "abcdef", {{3, 0}}, nullptr, "abcdef", {{3, 0}}},
        {"a caret touching a backward selection", "abcdef", {{4, 2}, {2, 2}}, nullptr, "abcdef", {{2, 4}}},
        {"out of order, out of the text", "abc", {{9, 9}, {0, 0}}, nullptr, "abc", {{0, 0}, {3, 3}}},
    };
    // SCOPED_TRACE tags any failure with the row's name; otherwise every row would fail
    // anonymously inside this one loop.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextEditor e;
        // Prepare installs the fake font, sets the text and selections and lays out, so the
        // operation runs against laid-out text.
        Prepare(e, row.text, row.selections);
        // With a null op, the row checks only the normalising that Prepare already did. That
        // normalising widens selections to character boundaries, clamps, sorts and merges them.
        // For example, in "out of order, out of the text" the 9 is clamped to the length 3 and
        // sorted after 0.
        if (row.op) row.op(e);
        EXPECT_EQ(e.text(), row.expectText);
        // Selections are compared as "anchor,caret" strings, so a failing row prints both lists in
        // readable form.
        EXPECT_EQ(Show(Offsets(e)), Show(row.expectSelections));
        // Every end lies on a character boundary of a sorted, merged list.
        e.layout();
    }
}

TEST(TextModel, ReplaceRefusesWhatChangesNothing)
{
    TextEditor e;
    Prepare(e, "abcd", {{0, 0}});
    // Inserting nothing over an empty range changes nothing.
    EXPECT_FALSE(e.replace(2, 0, ""));
    // Position 5 lies past the end of the four-byte text.
    EXPECT_FALSE(e.replace(5, 1, "x"));
    // Replacing all four bytes with the same four bytes leaves the text unchanged.
    EXPECT_FALSE(e.replace(0, 4, "abcd"));
    // A range starting at 1 and running 9 bytes goes past the end of "abcd", and the call is
    // refused.
    EXPECT_FALSE(e.replace(1, 9, "x"));
    // None of the refused calls may leave an entry on the undo history.
    EXPECT_EQ(e.undoManager()->history().size(), 0u);
    e.clearSelections();
    // With no selection, the edit still goes through and returns true.
    EXPECT_TRUE(e.replace(0, 1, "X"));
    EXPECT_EQ(e.text(), "Xbcd");
    EXPECT_EQ(e.undoManager()->history().size(), 0u); // no selection: nothing to undo
    // A NUL ends what goes in.
    e.setSelections(ToSelections({{4, 4}}));
    // Only "e" goes in, yet the call still reports a change.
    EXPECT_TRUE(e.insertText(std::string("e\0f", 3)));
    EXPECT_EQ(e.text(), "Xbcde");
    // setText cuts at the NUL in the same way, keeping only "g".
    e.setText(std::string("g\0h", 3));
    EXPECT_EQ(e.text(), "g");
}

TEST(TextModel, UndoRestoresTextCaretsAndColours)
{
    TextEditor e;
    Prepare(e, "wxyz", {{1, 1}, {3, 3}});
    // setCharacterColor's third argument is an exclusive end, as the second half of this test
    // shows, so 0,2 colours w and x.
    TextEditor::TextColor red{1, 0, 0, 1, 7};
    e.setCharacterColor(red, 0, 2);
    // Each typed "ab" takes the colour of the character before it. The pair after w becomes red,
    // and the pair after y, at offsets 5 and 6 of the result, gets the plain textColor.
    e.insertText("ab");
    EXPECT_EQ(e.text(), "wabxyabz");
    EXPECT_EQ(e.characterColor(1), red); // typed text takes the colour before it
    EXPECT_EQ(e.characterColor(5), e.textColor());
    // One Cmd+Z removes both insertions together and puts the carets back at 1 and 3; Cmd+Shift+Z
    // then redoes both.
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "wxyz");
    EXPECT_EQ(Show(Offsets(e)), "1,1 3,3");
    EXPECT_EQ(e.characterColor(1), red);
    EXPECT_EQ(e.characterColor(2), e.textColor());
    e.keyDown(Char('z', CMD | SHIFT));
    EXPECT_EQ(e.text(), "wabxyabz");
    EXPECT_EQ(Show(Offsets(e)), "3,3 7,7");

    // A deleted coloured range comes back coloured.
    TextEditor f;
    Prepare(f, "abcdef", {{1, 3}, {4, 5}});
    // Colouring 1 to 3 makes b and c red; the checks on offsets 2 and 3 show that the end is
    // exclusive.
    f.setCharacterColor(red, 1, 3);
    // Backspace deletes both selections at once, "bc" and "e", leaving "adf".
    f.keyDown(Key(12));
    EXPECT_EQ(f.text(), "adf");
    // Undo brings back the bytes, both selections and the red on b and c.
    f.keyDown(Char('z', CMD));
    EXPECT_EQ(f.text(), "abcdef");
    EXPECT_EQ(Show(Offsets(f)), "1,3 4,5");
    EXPECT_EQ(f.characterColor(2), red);
    EXPECT_EQ(f.characterColor(3), f.textColor());
    // Colour ranges are cut to the text.
    f.setCharacterColor(red, 0, u64(1) << 40);
    EXPECT_EQ(f.characterColor(5), red);
    EXPECT_LE(f.layout().colors.size() + f.layout().tailColors.size(), 6u);
}

TEST(TextModel, GroupingMakesSteps)
{
    TextEditor e;
    Prepare(e, "", {{0, 0}});
    // Typing, a plain Backspace, typing again: three steps.
    for (char c : std::string("abc")) e.keyDown(Char(u32(c)));
    e.keyDown(Key(12));
    e.keyDown(Char('d'));
    EXPECT_EQ(e.text(), "abd");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "ab");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "abc");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "");
    // Return is its own step; a caret move closes the typing run.
    e.keyDown(Char('x'));
    // Key(9) enters the line break. So x, Return, y, Left, w builds "x\nwy", with w going in
    // before y because Left moved the caret.
    e.keyDown(Key(9));
    e.keyDown(Char('y'));
    e.keyDown(Key(5));
    e.keyDown(Char('w'));
    EXPECT_EQ(e.text(), "x\nwy");
    // The undos remove w, then y, then the line break, each on its own; x stays because only three
    // undos are sent.
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "x\ny");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "x\n");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "x");
}

// A line command wraps its replacements in a group; the typing group before
// it is closed first, so the two undo separately.
TEST(TextModel, ALineCommandIsItsOwnStep)
{
    TextEditor e;
    Prepare(e, "", {{0, 0}});
    e.keyDown(Char('x'));
    // closeUndoGroup comes first, so the group opened next starts empty and holds only the
    // replace.
    e.closeUndoGroup();
    e.undoManager()->beginGroup();
    // The replace puts "//" in front of the typed x.
    EXPECT_TRUE(e.replace(0, 0, "//"));
    e.undoManager()->endGroup();
    EXPECT_EQ(e.text(), "//x");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "x");
    e.keyDown(Char('z', CMD));
    EXPECT_EQ(e.text(), "");
}

TEST(TextModel, GoalXAndDrags)
{
    TextEditor e;
    Prepare(e, "abc", {{2, 2}});
    // goalX sits one pixel before the caret's character edge. Offset 2 is 20 pixels in, so goalX
    // is 19; the caret rectangle in GeometryFollowsTheSelections likewise starts at 9 for an edge
    // at 10.
    EXPECT_EQ(e.selections()[0].goalX, 19);
    e.keyDown(Key(5, SHIFT));
    EXPECT_EQ(e.selections()[0].goalX, 19); // Shift+Left keeps it
    // Two Shift+Right presses take the caret from 1 to 3, which is 30 pixels in, so goalX becomes
    // 29.
    e.keyDown(Key(6, SHIFT));
    e.keyDown(Key(6, SHIFT));
    EXPECT_EQ(e.selections()[0].goalX, 29); // Shift+Right takes the new caret's

    // A drag below an eighth of the widest advance (10 / 8) changes nothing.
    TextEditor d;
    Prepare(d, "ab\ncd\nef", {});
    d.mouseDown({0, 1, 0, 0, 10});
    // A 1-pixel move is under the 1.25 threshold.
    d.mouseDragged({0, 1, 0, 1, 10});
    EXPECT_EQ(Show(Offsets(d)), "0,0");
    // y 30 falls in the second line (20 to 40), and x 15, midway across 'd', lands after it at
    // offset 5. The anchor stays at 0.
    d.mouseDragged({0, 1, 0, 15, 30});
    EXPECT_EQ(Show(Offsets(d)), "0,5");
    // An Option drag over three lines: one selection per line.
    d.mouseDown({0, 1, 0, 4, 5});
    d.mouseDragged({0, 1, MOD_OPTION, 14, 55});
    EXPECT_EQ(Show(Offsets(d)), "0,1 3,4 6,7");
    // A drag with no caret warns and does nothing.
    TextEditor none;
    Prepare(none, "ab", {});
    testing::internal::CaptureStdout();
    // Prepare gave no selections and no mouseDown came first, so there is no initial caret, and
    // the drag prints exactly this warning on stdout.
    none.mouseDragged({0, 1, 0, 30, 30});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[WARNING] TextEditor Drag failed: initial caret was not set at mouse down\n");
}

TEST(TextModel, GeometryFollowsTheSelections)
{
    TextEditor e;
    Prepare(e, "ab\ncd", {{1, 4}});
    const zv::TextRun& run = e.layout();
    // The selection from 1 to 4 covers b, the line break and c, and each gets a back rectangle.
    // b's rectangle starts one 10-pixel advance in and is one line high.
    ASSERT_EQ(run.backRects.size(), 3u); // b, the line break, c
    EXPECT_EQ(run.backRects[0], (zv::Rect{10, 0, 10, 20}));
    EXPECT_TRUE(run.backRects[1].empty()); // a line break inside the text
    ASSERT_EQ(run.frontRects.size(), 1u);
    // The caret at 4, after c on the second line, gets one 2-pixel front rectangle centred on x 10
    // at y 20.
    EXPECT_EQ(run.frontRects[0], (zv::Rect{9, 20, 2, 20}));
    // Laying out clears needsDisplay, and a caret move sets it again.
    EXPECT_FALSE(e.needsDisplay());
    e.keyDown(Key(6));
    EXPECT_TRUE(e.needsDisplay());
}

// An edit lays out again only the paragraphs it touches and moves the records
// after them: splitting and joining paragraphs, wrapping onto a new line,
// emptying the last one and changing the text's end give exactly a whole
// layout, and so does the undo. The rectangles say they go down the text.
TEST(TextModel, ChangedParagraphsLayOutLikeTheWholeText)
{
    // One edit, applied as replace(position, length, with) to text. Every row changes something,
    // so the replace must report true; for example, "a character across lines" swaps the two-byte
    // é at 3 for the euro.
    struct Edit {
        const char* name;
        std::string text;
        u64 position, length;
        std::string with;
    } edits[] = {
        {"type mid-line", "ab cd\nef gh\nij", 7, 0, "x"},
        {"split a paragraph", "ab cd\nef gh\nij", 2, 0, "\n"},
        {"join two", "ab cd\nef gh\nij", 5, 1, ""},
        {"wrap onto a new line", "ab cd\nef\nij", 8, 0, " klmno pqrs"},
        {"unwrap", "ab cd\nef klmno pqrs\nij", 8, 11, ""},
        {"at the very start", "ab\ncd", 0, 0, "x\n"},
        {"after the last line break", "ab\ncd\n", 6, 0, "e"},
        {"empty the last paragraph", "ab\ncd\ne", 6, 1, ""},
        {"end with a line break", "ab\ncd", 5, 0, "\n"},
        {"a blank line", "ab\n\ncd", 3, 1, ""},
        {"a character across lines", "ab\n\xC3\xA9\xC3\xA9 cd", 3, 2, "\xE2\x82\xAC"},
        {"everything", "ab\ncd", 0, 5, "xy"},
    };
    // Lays out the editor's current text from scratch with a separate TypeSetter set up the same
    // way: UTF-8, with the editor's max size and alignment. Every glyph record, every line and the
    // bounds must then match the editor's incrementally updated run, and rectsInOrder must hold.
    auto same = [](TextEditor& e, const char* when) {
        zv::TypeSetter whole;
        whole.setEncoding(zv::TEXT_ENCODING_UTF8);
        whole.setMaxSize(e.maxSize());
        whole.setHorizontalAlignment(e.horizontalAlignment());
        zv::TypeSetter::Result want = whole.layout(e.text());
        const zv::TextRun& run = e.layout();
        EXPECT_TRUE(run.rectsInOrder);
        ASSERT_EQ(run.glyphs.size(), want.glyphs.size()) << when;
        for (size_t i = 0; i < want.glyphs.size(); i++) {
            const auto &a = want.glyphs[i], &b = run.glyphs[i];
            EXPECT_TRUE(a.index == b.index && a.line == b.line && a.rect == b.rect && a.originY == b.originY &&
                        a.codepoint == b.codepoint)
                << when << ": record " << i;
        }
        ASSERT_EQ(run.lines.size(), want.lines.size()) << when;
        for (size_t i = 0; i < want.lines.size(); i++)
            EXPECT_TRUE(want.lines[i].begin == run.lines[i].begin && want.lines[i].end == run.lines[i].end &&
                        want.lines[i].rect == run.lines[i].rect)
                << when << ": line " << i;
        EXPECT_EQ(run.bounds, want.bounds) << when;
    };
    // Both alignments run, since centred text places each line by its own width; the trace marks
    // the centred runs.
    for (u32 align : {zv::ALIGN_LEFT, zv::ALIGN_CENTER}) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.name) + (align ? " centred" : ""));
            TextEditor e;
            // 80 pixels is eight advances. "ef klmno" is 20 + 5 + 50 = 75 wide, and " pqrs" would
            // bring it to 120, so pqrs wraps. The huge height keeps every line.
            e.setMaxSize({0, 0, 80, 1e9f});
            e.setHorizontalAlignment(align);
            Prepare(e, edit.text, {{0, 0}});
            ASSERT_TRUE(e.replace(edit.position, edit.length, edit.with));
            same(e, "after the edit");
            // Undo goes straight through the undo manager. It must restore the text and again
            // produce a layout equal to a whole one.
            e.undoManager()->undo();
            EXPECT_EQ(e.text(), edit.text);
            same(e, "after undo");
        }
    }
}
